// Fuzz target: device paths to host paths. Whatever the UTF-16 text, a host path that comes
// back lies below the device's fs/ directory, one name per device name, and never climbs out.
//
// Input: a control byte (bit 0: start the path with '\'; bit 1: draw units from a small set of
// separators, dots and letters, so that names like "..", "." and case variants are common),
// then little-endian UTF-16 units.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "device/root.h"
#include "device/utf16.h"
#include "fuzz/fuzz_check.h"
#include "temp_device.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kPathUnits[] = {u'\\', u'\\', u'/', u'/',      u'.',      u'.', u'.', u'a',
                                   u'A',  u'q',  u'Q', u'\u00C4', u'\u00E4', u' ', 0,    0xD800};

void MakeFile(const fs::path& relative) {
    const fs::path file = device::FileSystemRoot() / relative;
    fs::create_directories(file.parent_path());
    if (FILE* stream = std::fopen(file.c_str(), "wb")) std::fclose(stream);
}

// A device in a temporary root, with a few names for the case-blind matching to find.
bool Setup() {
    // Made once and removed at exit, after the last input.
    static auto* device =
        new test_support::TempDevice({.prefix = "quorvel-fuzz", .profile = nullptr});
    std::atexit([] { delete device; });
    if (!device->ok()) return false;
    MakeFile("Program Files/Quorvel/counter.dat");
    MakeFile("Windows/tmail.exe");
    MakeFile("\xC3\x84rger/a.txt");  // "Ärger"
    MakeFile("q/Q/..a");
    return fs::is_directory(device::FileSystemRoot());
}

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

// The names of an absolute device path, or false when it must be refused.
bool SplitNames(const std::u16string& path, std::vector<std::u16string>* names) {
    if (path.empty() || !IsSeparator(path[0])) return false;
    std::u16string name;
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && !IsSeparator(path[at])) {
            name += path[at];
            continue;
        }
        if (name == u"..") return false;
        for (char16_t c : name) {
            if (c == 0) return false;
        }
        if (!name.empty() && name != u".") names->push_back(name);
        name.clear();
    }
    return true;
}

void CheckHostPath(const fs::path& host, const std::vector<std::u16string>& names) {
    const fs::path base = device::FileSystemRoot();
    auto part = host.begin();
    for (const fs::path& baseName : base) {
        FUZZ_CHECK(part != host.end() && *part == baseName);
        ++part;
    }
    size_t index = 0;
    for (; part != host.end(); ++part, ++index) {
        const std::string name = part->string();
        FUZZ_CHECK(name != ".." && name != "." && !name.empty());
        FUZZ_CHECK(index < names.size());
        FUZZ_CHECK(name == device::ToUtf8(names[index]) ||
                   device::EqualIgnoringCase(device::ToUtf16(name), names[index]));
    }
    FUZZ_CHECK(index == names.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    FUZZ_CHECK(ready);
    if (size == 0) return 0;
    const bool absolute = (data[0] & 1) != 0;
    const bool fromSet = (data[0] & 2) != 0;
    std::u16string path;
    if (absolute) path += u'\\';
    for (size_t at = 1; at + 1 < size; at += 2) {
        const auto unit = static_cast<char16_t>(data[at] | (data[at + 1] << 8));
        constexpr size_t kSetSize = sizeof kPathUnits / sizeof(char16_t);
        path += fromSet ? kPathUnits[unit % kSetSize] : unit;
    }
    std::vector<std::u16string> names;
    const bool accepted = SplitNames(path, &names);
    const auto host = device::ToHostPath(path);
    FUZZ_CHECK(host.has_value() == accepted);
    if (host) CheckHostPath(*host, names);
    return 0;
}

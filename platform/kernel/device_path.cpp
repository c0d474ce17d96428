// Device paths and host paths: "\Program Files\Quorvel\counter.dat" is
// <root>/fs/Program Files/Quorvel/counter.dat, each name matched ignoring case.
#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "device/root.h"
#include "device/utf16.h"

namespace device {
namespace {

namespace fs = std::filesystem;

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

// Splits an absolute device path into its names; false for a relative path, NUL or "..".
bool SplitDevicePath(std::u16string_view path, std::vector<std::u16string_view>* names) {
    if (path.empty() || !IsSeparator(path.front())) return false;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        std::u16string_view name = path.substr(start, end - start);
        if (name == u"..") return false;
        if (name.find(u'\0') != std::u16string_view::npos) return false;
        if (!name.empty() && name != u".") names->push_back(name);
        start = end + 1;
    }
    return true;
}

// The existing entry of `dir` whose name equals `name` ignoring case, else `name` as given.
std::string MatchName(const fs::path& dir, std::u16string_view name) {
    std::string exact = ToUtf8(name);
    struct stat info;
    if (lstat((dir / exact).c_str(), &info) == 0) return exact;
    DIR* stream = opendir(dir.c_str());
    if (!stream) return exact;
    std::string found = exact;
    while (const dirent* entry = readdir(stream)) {
        std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        if (EqualIgnoringCase(ToUtf16(candidate), name)) {
            found = candidate;
            break;
        }
    }
    closedir(stream);
    return found;
}

}  // namespace

std::optional<fs::path> ToHostPath(std::u16string_view devicePath) {
    std::vector<std::u16string_view> names;
    if (!SplitDevicePath(devicePath, &names)) return std::nullopt;
    fs::path host = FileSystemRoot();
    for (std::u16string_view name : names) host /= MatchName(host, name);
    return host;
}

std::optional<std::u16string> ToDevicePath(const fs::path& hostPath) {
    fs::path base = FileSystemRoot().lexically_normal();
    fs::path relative = fs::absolute(hostPath).lexically_normal().lexically_relative(base);
    if (relative.empty()) return std::nullopt;
    std::u16string device;
    for (const fs::path& part : relative) {
        std::string name = part.string();
        if (name == "..") return std::nullopt;
        if (name == "." || name.empty()) continue;
        device += u'\\';
        device += ToUtf16(name);
    }
    return device.empty() ? std::u16string(u"\\") : device;
}

}  // namespace device

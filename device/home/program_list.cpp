// The program list: the SMS application first, then the .exe files of \Program Files\ and its
// folders, found through the device's mapping of its file system onto the host.
#include "program_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "device/root.h"
#include "device/utf16.h"

namespace {

constexpr char16_t kProgramFiles[] = u"\\Program Files";

bool IsExe(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".exe";
}

}  // namespace

std::vector<HomeProgram> ListPrograms() {
    std::vector<HomeProgram> programs{{u"Messages", u"\\Windows\\tmail.exe"}};
    std::optional<std::filesystem::path> folder = device::ToHostPath(kProgramFiles);
    if (!folder) return programs;
    std::vector<HomeProgram> found;
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(*folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error) || !IsExe(it->path())) continue;
        std::optional<std::u16string> path = device::ToDevicePath(it->path());
        if (!path) continue;
        found.push_back({device::ToUtf16(it->path().stem().string()), *path});
    }
    std::sort(found.begin(), found.end(),
              [](const HomeProgram& a, const HomeProgram& b) { return a.name < b.name; });
    programs.insert(programs.end(), found.begin(), found.end());
    return programs;
}

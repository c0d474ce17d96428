// Installing host programs into the device file system as symbolic links.
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "device/install.h"
#include "device/root.h"

namespace device {
namespace {

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

bool CheckProgram(const std::filesystem::path& program, std::string* error) {
    struct stat info {};
    if (::stat(program.c_str(), &info) != 0) {
        return Fail(error, program.string() + ": no such file");
    }
    if (!S_ISREG(info.st_mode) || ::access(program.c_str(), X_OK) != 0) {
        return Fail(error, program.string() + ": not an executable file");
    }
    return true;
}

// Replaces an earlier link; refuses to replace anything else.
bool PlaceLink(const std::filesystem::path& target, const std::filesystem::path& link,
               std::string* error) {
    struct stat info {};
    if (::lstat(link.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            return Fail(error, link.string() + " exists and is not an installed program");
        }
        ::unlink(link.c_str());
    }
    std::error_code code;
    std::filesystem::create_symlink(target, link, code);
    if (code) return Fail(error, link.string() + ": " + code.message());
    return true;
}

}  // namespace

std::optional<std::u16string> InstallProgram(const std::filesystem::path& hostProgram,
                                             std::u16string_view deviceDirectory,
                                             std::string_view name, std::string* error) {
    if (!CheckProgram(hostProgram, error)) return std::nullopt;
    const auto directory = ToHostPath(deviceDirectory);
    if (!directory || deviceDirectory.empty() || deviceDirectory.front() != u'\\') {
        Fail(error,
             "the device directory must be an absolute device path, e.g. "
             "'\\Program Files\\Quorvel'");
        return std::nullopt;
    }
    std::error_code code;
    std::filesystem::create_directories(*directory, code);
    if (code) {
        Fail(error, directory->string() + ": " + code.message());
        return std::nullopt;
    }
    const std::filesystem::path fileName =
        name.empty() ? hostProgram.filename() : std::filesystem::path(name);
    if (fileName.empty() || fileName.has_parent_path() || fileName == "." || fileName == "..") {
        Fail(error, "not a file name: " + fileName.string());
        return std::nullopt;
    }
    const std::filesystem::path link = *directory / fileName;
    if (!PlaceLink(std::filesystem::absolute(hostProgram).lexically_normal(), link, error)) {
        return std::nullopt;
    }
    auto devicePath = ToDevicePath(link);
    if (!devicePath) Fail(error, link.string() + " is outside the device file system");
    return devicePath;
}

}  // namespace device

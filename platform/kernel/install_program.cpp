// Installing host programs into the device file system as symbolic links: a rebuilt program is
// what the device runs, without installing it again. Writes through the device never follow
// these links (see file.cpp).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "confined_path.h"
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

// A name CreateProcessW can start a program by: one file name ending in ".exe" (any case).
bool IsProgramName(std::string_view name) {
    constexpr std::string_view kExtension = ".exe";
    if (name.size() <= kExtension.size()) return false;
    if (name.find_first_of(std::string_view("\\/\0", 3)) != std::string_view::npos) return false;
    const std::string_view extension = name.substr(name.size() - kExtension.size());
    for (std::size_t i = 0; i < kExtension.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(extension[i])) != kExtension[i]) return false;
    }
    return true;
}

// Makes the directories of `directory` below fs/ that are missing, each 0700, never through a
// link.
bool MakeDirectories(const std::filesystem::path& directory, std::string* error) {
    const std::filesystem::path base = device::FileSystemRoot();
    std::filesystem::path made = base;
    for (const std::filesystem::path& name : directory.lexically_relative(base)) {
        if (name.empty() || name == ".") continue;
        made /= name;
        const kernel::ConfinedEntry entry = kernel::OpenConfinedParent(made);
        if (!entry.valid() ||
            (::mkdirat(entry.directory(), entry.name(), 0700) != 0 && errno != EEXIST)) {
            return Fail(error, made.string() + ": " + std::strerror(errno));
        }
    }
    return true;
}

// Replaces an earlier link; refuses to replace anything else. Placed without following links,
// so it cannot land outside the device.
bool PlaceLink(const std::filesystem::path& target, const std::filesystem::path& link,
               std::string* error) {
    const kernel::ConfinedEntry entry = kernel::OpenConfinedParent(link);
    if (!entry.valid()) return Fail(error, link.string() + ": " + std::strerror(errno));
    struct stat info {};
    if (::fstatat(entry.directory(), entry.name(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            return Fail(error, link.string() + " exists and is not an installed program");
        }
        ::unlinkat(entry.directory(), entry.name(), 0);
    }
    if (::symlinkat(target.c_str(), entry.directory(), entry.name()) != 0) {
        return Fail(error, link.string() + ": " + std::strerror(errno));
    }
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
    const std::string fileName = name.empty() ? hostProgram.filename().string() : std::string(name);
    if (!IsProgramName(fileName)) {
        Fail(error, "\"" + fileName +
                        "\" cannot be started on the device: a program's name is one file name "
                        "ending in .exe, without \\ or /");
        return std::nullopt;
    }
    if (!MakeDirectories(*directory, error)) return std::nullopt;
    const std::filesystem::path link = *directory / fileName;
    if (!PlaceLink(std::filesystem::absolute(hostProgram).lexically_normal(), link, error)) {
        return std::nullopt;
    }
    auto devicePath = ToDevicePath(link);
    if (!devicePath) Fail(error, link.string() + " is outside the device file system");
    return devicePath;
}

}  // namespace device

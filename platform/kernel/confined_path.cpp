// Walking down from fs/ one name at a time, each directory opened with O_NOFOLLOW, so that the
// walk cannot be led outside by a link (nor by one swapped in while it runs).
#include "confined_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "device/root.h"

namespace kernel {
namespace {

// The names of `host` below fs/; false when it does not lie below fs/.
bool NamesBelowFileSystem(const std::filesystem::path& host, std::vector<std::string>* names) {
    const std::filesystem::path relative =
        host.lexically_normal().lexically_relative(device::FileSystemRoot().lexically_normal());
    if (relative.empty()) return false;
    for (const std::filesystem::path& part : relative) {
        const std::string name = part.string();
        if (name == "..") return false;
        if (name.empty() || name == ".") continue;
        names->push_back(name);
    }
    return !names->empty();
}

// Opens the directory `name` in `directory` without following a link; ELOOP for a link.
int OpenSubdirectory(int directory, const std::string& name) {
    const int fd = ::openat(directory, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || errno != ENOTDIR) return fd;
    struct stat info {};
    if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode)) {
        errno = ELOOP;
    } else {
        errno = ENOTDIR;
    }
    return -1;
}

}  // namespace

ConfinedEntry::~ConfinedEntry() {
    if (directory_ >= 0) ::close(directory_);
}

ConfinedEntry::ConfinedEntry(ConfinedEntry&& other) noexcept
    : directory_(other.directory_), name_(std::move(other.name_)) {
    other.directory_ = -1;
}

ConfinedEntry OpenConfinedParent(const std::filesystem::path& host) {
    std::vector<std::string> names;
    if (!NamesBelowFileSystem(host, &names)) {
        errno = EACCES;
        return {};
    }
    int directory =
        ::open(device::FileSystemRoot().c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    for (std::size_t i = 0; directory >= 0 && i + 1 < names.size(); ++i) {
        const int next = OpenSubdirectory(directory, names[i]);
        const int error = errno;
        ::close(directory);
        directory = next;
        errno = error;
    }
    if (directory < 0) return {};
    return ConfinedEntry(directory, names.back());
}

int OpenConfined(const std::filesystem::path& host, int flags, unsigned mode) {
    const ConfinedEntry entry = OpenConfinedParent(host);
    if (!entry.valid()) return -1;
    return ::openat(entry.directory(), entry.name(), flags | O_NOFOLLOW, mode);
}

}  // namespace kernel

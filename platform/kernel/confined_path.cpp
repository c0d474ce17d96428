// Resolving below fs/ without following links: in one openat2(2) from fs/ with
// RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS where the host kernel has it, else walking down one name
// at a time, each directory opened with O_NOFOLLOW. Either way a link on the way, or one
// swapped in while it runs, cannot lead outside.
#include "confined_path.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <vector>

#include "device/process_wide.h"
#include "device/root.h"

namespace kernel {
namespace {

// fs/ opened once (O_PATH), for resolving beneath it; kept open to the end of the process.
class FileSystemDirectory {
  public:
    FileSystemDirectory() = default;
    FileSystemDirectory(const FileSystemDirectory&) = delete;
    FileSystemDirectory& operator=(const FileSystemDirectory&) = delete;

    // The descriptor, opened on first use; -1 with errno set when fs/ cannot be opened.
    int Get() {
        std::lock_guard guard(lock_);
        if (fd_ < 0) {
            fd_ = ::open(device::FileSystemRoot().c_str(),
                         O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        return fd_;
    }
    // The child's copy of the parent's descriptor names the same directory.
    void AfterFork(FileSystemDirectory& parent) { fd_ = parent.fd_; }
    void OnRootChanged() {
        std::lock_guard guard(lock_);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    std::mutex lock_;
    int fd_ = -1;
};

std::atomic<bool> noOpenat2{false};

// openat2(2) of `relative` beneath fs/, no link followed; -1 with errno ENOSYS when the host
// kernel lacks it or a sandbox refuses it.
int OpenBeneath(const std::string& relative, int flags, unsigned mode) {
    if (noOpenat2.load(std::memory_order_relaxed)) {
        errno = ENOSYS;
        return -1;
    }
    const int directory = device::ProcessWide<FileSystemDirectory>().Get();
    if (directory < 0) return -1;
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags) | O_CLOEXEC;
    how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const auto fd =
        static_cast<int>(::syscall(SYS_openat2, directory, relative.c_str(), &how, sizeof how));
    // A sandbox that filters the call answers EPERM: walk as on a kernel without it (an EPERM
    // of the file itself comes back from the walk as well).
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) {
        noOpenat2.store(true, std::memory_order_relaxed);
        errno = ENOSYS;
    }
    return fd;
}

std::string Joined(const std::vector<std::string>& names, std::size_t count) {
    std::string relative = ".";
    for (std::size_t i = 0; i < count; ++i) relative += "/" + names[i];
    return relative;
}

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
    int directory = OpenBeneath(Joined(names, names.size() - 1), O_PATH | O_DIRECTORY, 0);
    if (directory >= 0) return ConfinedEntry(directory, names.back());
    if (errno != ENOSYS) return {};
    directory =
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
    std::vector<std::string> names;
    if (!NamesBelowFileSystem(host, &names)) {
        errno = EACCES;
        return -1;
    }
    const int fd = OpenBeneath(Joined(names, names.size()), flags | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != ENOSYS) return fd;
    const ConfinedEntry entry = OpenConfinedParent(host);
    if (!entry.valid()) return -1;
    return ::openat(entry.directory(), entry.name(), flags | O_NOFOLLOW, mode);
}

}  // namespace kernel

// Files of the device file system: CreateFileW and the calls on file handles.
//
// Share modes hold across processes through flock(2) on each open file description: an open
// with share mode 0 takes an exclusive lock, any other open a shared one, both without waiting,
// so an exclusive open excludes every other open of the file and fails while another is open.
// The lock goes with the descriptor: it is released on CloseHandle and when the process dies.
//
// Whatever changes the file system (an open for writing or creating, deletion, a new
// directory, a move) reaches its file without following symbolic links (confined_path.h): an
// installed program is a link to a host file, and writing through the device must never
// change it. Such an open fails with ERROR_ACCESS_DENIED; reading follows links.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "confined_path.h"
#include "device/root.h"
#include "errhandlingapi.h"
#include "fileapi.h"
#include "kernel_object.h"
#include "winerror.h"

namespace kernel {
namespace {

class FileObject : public KernelObject {
  public:
    FileObject(int fd, bool canRead, bool canWrite)
        : fd_(fd), canRead_(canRead), canWrite_(canWrite) {}
    ~FileObject() override { close(fd_); }
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;

    int fd() const { return fd_; }
    bool canRead() const { return canRead_; }
    bool canWrite() const { return canWrite_; }

  private:
    int fd_;
    bool canRead_;
    bool canWrite_;
};

// The last error for a failed host call on `hostPath`; a missing name tells a missing file
// from a missing directory by looking at the parent.
DWORD ErrorFor(int error, const std::filesystem::path& hostPath) {
    switch (error) {
        case ENOENT: {
            struct stat info {};
            bool parentIsDirectory =
                stat(hostPath.parent_path().c_str(), &info) == 0 && S_ISDIR(info.st_mode);
            return parentIsDirectory ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        }
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case ELOOP:
            return ERROR_ACCESS_DENIED;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EWOULDBLOCK:
            return ERROR_SHARING_VIOLATION;
        case ENOSPC:
            return ERROR_DISK_FULL;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// The host path of a device path, or nothing with ERROR_INVALID_NAME set.
std::optional<std::filesystem::path> HostPathOf(LPCWSTR fileName) {
    std::optional<std::filesystem::path> host;
    if (fileName) host = device::ToHostPath(fileName);
    if (!host) SetLastError(ERROR_INVALID_NAME);
    return host;
}

int OpenFlags(DWORD access, DWORD disposition) {
    int flags = O_CLOEXEC | O_NOCTTY;
    bool read = (access & GENERIC_READ) != 0;
    bool write = (access & GENERIC_WRITE) != 0;
    flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    if (disposition == CREATE_NEW) flags |= O_CREAT | O_EXCL;
    if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) flags |= O_CREAT;
    return flags;
}

bool ValidDisposition(DWORD disposition) {
    return disposition >= CREATE_NEW && disposition <= TRUNCATE_EXISTING;
}

bool Exists(const std::filesystem::path& host) {
    struct stat info {};
    return stat(host.c_str(), &info) == 0;
}

// True for an open that may change the file system: writing, creating or truncating.
bool ChangesFiles(DWORD access, DWORD disposition) {
    return (access & GENERIC_WRITE) != 0 || disposition != OPEN_EXISTING;
}

// Opens, locks and, where asked, truncates; -1 with the last error set on failure.
int OpenLocked(const std::filesystem::path& host, DWORD access, DWORD share, DWORD disposition) {
    const int flags = OpenFlags(access, disposition);
    int fd = ChangesFiles(access, disposition) ? OpenConfined(host, flags, 0600)
                                               : open(host.c_str(), flags, 0600);
    if (fd < 0) {
        SetLastError(ErrorFor(errno, host));
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    if (flock(fd, (share == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        int error = errno;
        close(fd);
        SetLastError(ErrorFor(error, host));
        return -1;
    }
    bool truncate = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    if (truncate && ftruncate(fd, 0) != 0) {
        int error = errno;
        close(fd);
        SetLastError(ErrorFor(error, host));
        return -1;
    }
    return fd;
}

FileObject* FileOf(HANDLE file) {
    FileObject* object = LookupHandleAs<FileObject>(file);
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

}  // namespace
}  // namespace kernel

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD, HANDLE) {
    if (!kernel::ValidDisposition(creationDisposition)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    bool writes = (desiredAccess & GENERIC_WRITE) != 0;
    if (creationDisposition == TRUNCATE_EXISTING && !writes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::optional<std::filesystem::path> host = kernel::HostPathOf(fileName);
    if (!host) return INVALID_HANDLE_VALUE;
    bool reportsExisting =
        creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
    bool existed = reportsExisting && kernel::Exists(*host);
    int fd = kernel::OpenLocked(*host, desiredAccess, shareMode, creationDisposition);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    bool reads = (desiredAccess & GENERIC_READ) != 0;
    HANDLE handle = kernel::AddHandle(std::make_unique<kernel::FileObject>(fd, reads, writes));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED) {
    if (bytesRead) *bytesRead = 0;
    kernel::FileObject* object = kernel::FileOf(file);
    if (!object) return FALSE;
    if (!object->canRead()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    auto* bytes = static_cast<char*>(buffer);
    DWORD total = 0;
    while (total < bytesToRead) {
        ssize_t got = read(object->fd(), bytes + total, bytesToRead - total);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            SetLastError(ERROR_READ_FAULT);
            return FALSE;
        }
        if (got == 0) break;
        total += static_cast<DWORD>(got);
    }
    if (bytesRead) *bytesRead = total;
    return TRUE;
}

// The whole buffer goes to the host in one write(2): a process ended during the call leaves
// the file with all of it or none of it.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED) {
    if (bytesWritten) *bytesWritten = 0;
    kernel::FileObject* object = kernel::FileOf(file);
    if (!object) return FALSE;
    if (!object->canWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    DWORD total = 0;
    while (total < bytesToWrite) {
        ssize_t put = write(object->fd(), bytes + total, bytesToWrite - total);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            SetLastError(put < 0 && errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
            if (bytesWritten) *bytesWritten = total;
            return FALSE;
        }
        total += static_cast<DWORD>(put);
    }
    if (bytesWritten) *bytesWritten = total;
    return TRUE;
}

// The 64-bit distance: the low part alone is signed; with a high part the two are one number.
static std::int64_t MoveDistance(LONG distance, const LONG* distanceHigh) {
    if (!distanceHigh) return distance;
    std::uint64_t combined = (static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                             static_cast<DWORD>(distance);
    return static_cast<std::int64_t>(combined);
}

DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distanceHigh, DWORD moveMethod) {
    kernel::FileObject* object = kernel::FileOf(file);
    if (!object) return INVALID_SET_FILE_POINTER;
    if (moveMethod > FILE_END) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    struct stat info {};
    off_t current = lseek(object->fd(), 0, SEEK_CUR);
    if (current < 0 || fstat(object->fd(), &info) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    std::int64_t base = moveMethod == FILE_BEGIN     ? 0
                        : moveMethod == FILE_CURRENT ? current
                                                     : info.st_size;
    std::int64_t target = 0;
    if (__builtin_add_overflow(base, MoveDistance(distance, distanceHigh), &target) || target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    if (lseek(object->fd(), target, SEEK_SET) < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    auto position = static_cast<std::uint64_t>(target);
    if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<DWORD>(position >> 32));
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(position & 0xFFFFFFFFu);
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
    kernel::FileObject* object = kernel::FileOf(file);
    if (!object) return INVALID_FILE_SIZE;
    struct stat info {};
    if (fstat(object->fd(), &info) != 0) {
        SetLastError(ERROR_GEN_FAILURE);
        return INVALID_FILE_SIZE;
    }
    auto size = static_cast<std::uint64_t>(info.st_size);
    if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL SetEndOfFile(HANDLE file) {
    kernel::FileObject* object = kernel::FileOf(file);
    if (!object) return FALSE;
    if (!object->canWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    off_t position = lseek(object->fd(), 0, SEEK_CUR);
    if (position < 0 || ftruncate(object->fd(), position) != 0) {
        SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    kernel::FileObject* object = kernel::FileOf(file);
    if (!object) return FALSE;
    if (fsync(object->fd()) != 0) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}

// A file open anywhere on the device cannot be deleted: the deletion takes the exclusive lock
// first. A link is deleted itself.
BOOL DeleteFileW(LPCWSTR fileName) {
    std::optional<std::filesystem::path> host = kernel::HostPathOf(fileName);
    if (!host) return FALSE;
    const kernel::ConfinedEntry entry = kernel::OpenConfinedParent(*host);
    if (!entry.valid()) {
        SetLastError(kernel::ErrorFor(errno, *host));
        return FALSE;
    }
    int fd = openat(entry.directory(), entry.name(),
                    O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && errno == ELOOP) {  // a link: delete the link itself
        if (unlinkat(entry.directory(), entry.name(), 0) == 0) return TRUE;
        SetLastError(kernel::ErrorFor(errno, *host));
        return FALSE;
    }
    if (fd < 0) {
        SetLastError(kernel::ErrorFor(errno, *host));
        return FALSE;
    }
    struct stat info {};
    BOOL result = FALSE;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
    } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        SetLastError(ERROR_SHARING_VIOLATION);
    } else if (unlinkat(entry.directory(), entry.name(), 0) != 0) {
        SetLastError(kernel::ErrorFor(errno, *host));
    } else {
        result = TRUE;
    }
    close(fd);
    return result;
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES) {
    std::optional<std::filesystem::path> host = kernel::HostPathOf(pathName);
    if (!host) return FALSE;
    const kernel::ConfinedEntry entry = kernel::OpenConfinedParent(*host);
    if (entry.valid() && mkdirat(entry.directory(), entry.name(), 0700) == 0) return TRUE;
    SetLastError(errno == EEXIST   ? ERROR_ALREADY_EXISTS
                 : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                   : kernel::ErrorFor(errno, *host));
    return FALSE;
}

// Renames within the device; an existing file at the new name is not replaced.
BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName) {
    std::optional<std::filesystem::path> from = kernel::HostPathOf(existingFileName);
    if (!from) return FALSE;
    std::optional<std::filesystem::path> to = kernel::HostPathOf(newFileName);
    if (!to) return FALSE;
    const kernel::ConfinedEntry source = kernel::OpenConfinedParent(*from);
    if (!source.valid()) {
        SetLastError(kernel::ErrorFor(errno, *from));
        return FALSE;
    }
    const kernel::ConfinedEntry target = kernel::OpenConfinedParent(*to);
    if (!target.valid()) {
        SetLastError(kernel::ErrorFor(errno, *to));
        return FALSE;
    }
    if (renameat2(source.directory(), source.name(), target.directory(), target.name(),
                  RENAME_NOREPLACE) == 0) {
        return TRUE;
    }
    const int error = errno;
    SetLastError(error == EEXIST   ? ERROR_ALREADY_EXISTS
                 : error == ENOENT ? kernel::ErrorFor(error, *from)
                                   : kernel::ErrorFor(error, *to));
    return FALSE;
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
    std::optional<std::filesystem::path> host = kernel::HostPathOf(fileName);
    if (!host) return INVALID_FILE_ATTRIBUTES;
    struct stat info {};
    if (stat(host->c_str(), &info) != 0) {
        SetLastError(kernel::ErrorFor(errno, *host));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    return (info.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

// Window handles come from one counter per device, kept in <run>/window_handles and advanced
// under an exclusive lock on that file, so two processes never hand out the same handle.
#include "window_handles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "device/root.h"

namespace user {
namespace {

class LockedFile {
  public:
    explicit LockedFile(const char* path) : fd_(open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~LockedFile() {
        if (fd_ >= 0) close(fd_);  // closing releases the lock
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// Handles stay below 2^31 so that they survive a trip through a 32-bit LONG.
constexpr std::uint64_t kLastCounter = (std::uint64_t{1} << 29) - 1;

}  // namespace

HWND AllocateWindowHandle() {
    std::string path = (device::RunDirectory() / "window_handles").string();
    LockedFile file(path.c_str());
    if (file.fd() < 0) return nullptr;
    std::uint64_t counter = 0;
    unsigned char bytes[8] = {};
    if (pread(file.fd(), bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof bytes)) {
        std::memcpy(&counter, bytes, sizeof counter);
    }
    if (counter >= kLastCounter) return nullptr;
    ++counter;
    std::memcpy(bytes, &counter, sizeof counter);
    if (pwrite(file.fd(), bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        return nullptr;
    }
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(counter << 2));
}

}  // namespace user

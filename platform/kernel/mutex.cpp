// Named mutexes across the device's processes. A name is hashed to two files in run/mutex:
// a guard, locked exclusively around the check, and a holder file that every handle of the
// name keeps locked shared. Exclusive lock on a fresh open of the holder succeeds only when
// no handle anywhere (this process included) holds it: the name is new. A process that dies
// drops its locks with its descriptors, so it no longer counts.
//
// Ownership (initial owner, WaitForSingleObject, ReleaseMutex) is kept within the process.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

#include "device/root.h"
#include "errhandlingapi.h"
#include "synchapi.h"
#include "waitable.h"
#include "winerror.h"

#ifndef ERROR_NOT_OWNER
#define ERROR_NOT_OWNER 288
#endif

namespace kernel {
namespace {

// FNV-1a over the UTF-16 units: names are case-sensitive, as on the device.
std::string HashName(std::u16string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char16_t unit : name) {
        for (int shift : {0, 8}) {
            hash ^= static_cast<std::uint8_t>(unit >> shift);
            hash *= 0x100000001b3ull;
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

class FileLock {
  public:
    explicit FileLock(int fd) : fd_(fd) {}
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

int OpenLockFile(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

int LockRetrying(int fd, int operation) {
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Opens the holder file of a name and takes its shared lock. Sets `existed`.
int HoldName(std::u16string_view name, bool& existed) {
    std::filesystem::path dir = device::RunDirectory() / "mutex";
    ::mkdir(dir.c_str(), 0700);
    const std::string base = HashName(name);
    FileLock guard(OpenLockFile(dir / (base + ".guard")));
    if (guard.get() < 0 || LockRetrying(guard.get(), LOCK_EX) != 0) return -1;
    FileLock holder(OpenLockFile(dir / (base + ".hold")));
    if (holder.get() < 0) return -1;
    if (LockRetrying(holder.get(), LOCK_EX | LOCK_NB) == 0) {
        existed = false;
        if (LockRetrying(holder.get(), LOCK_SH) != 0) return -1;
    } else {
        if (errno != EWOULDBLOCK) return -1;
        existed = true;
        if (LockRetrying(holder.get(), LOCK_SH) != 0) return -1;
    }
    return holder.release();  // the guard unlocks as it closes
}

// Ownership within this process, shared by every handle of one name.
struct Ownership {
    std::mutex lock;
    std::condition_variable released;
    std::thread::id owner;
    unsigned count = 0;
};

class MutexObject : public Waitable {
  public:
    MutexObject(int holder, std::shared_ptr<Ownership> ownership)
        : holder_(holder), ownership_(std::move(ownership)) {}
    ~MutexObject() override {
        if (holder_ >= 0) ::close(holder_);
    }

    DWORD Wait(DWORD milliseconds) override {
        std::unique_lock guard(ownership_->lock);
        const auto me = std::this_thread::get_id();
        auto free = [&] { return ownership_->count == 0 || ownership_->owner == me; };
        if (milliseconds == INFINITE) {
            ownership_->released.wait(guard, free);
        } else if (!ownership_->released.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                                  free)) {
            return WAIT_TIMEOUT;
        }
        ownership_->owner = me;
        ++ownership_->count;
        return WAIT_OBJECT_0;
    }

    bool Release() {
        std::lock_guard guard(ownership_->lock);
        if (ownership_->count == 0 || ownership_->owner != std::this_thread::get_id()) return false;
        if (--ownership_->count == 0) {
            ownership_->owner = {};
            ownership_->released.notify_one();
        }
        return true;
    }

  private:
    int holder_;  // -1 for an unnamed mutex
    std::shared_ptr<Ownership> ownership_;
};

// Handles of one name in this process share one ownership record.
std::shared_ptr<Ownership> OwnershipOf(std::u16string_view name) {
    static std::mutex lock;
    static auto* byName = new std::unordered_map<std::u16string, std::weak_ptr<Ownership>>;
    if (name.empty()) return std::make_shared<Ownership>();
    std::lock_guard guard(lock);
    auto& slot = (*byName)[std::u16string(name)];
    auto shared = slot.lock();
    if (!shared) slot = shared = std::make_shared<Ownership>();
    return shared;
}

}  // namespace
}  // namespace kernel

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
    using namespace kernel;
    const std::u16string_view text = name ? std::u16string_view(name) : std::u16string_view();
    if (text.size() > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    bool existed = false;
    int holder = -1;
    if (!text.empty()) {
        holder = HoldName(text, existed);
        if (holder < 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
    }
    auto object = std::make_unique<MutexObject>(holder, OwnershipOf(text));
    if (initialOwner && !existed) object->Wait(INFINITE);
    HANDLE handle = AddHandle(std::move(object));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE mutex) {
    auto* object = kernel::LookupHandleAs<kernel::MutexObject>(mutex);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!object->Release()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

// Reading window surfaces and the screen-change counter (device/screen_surfaces.h). The
// counter is one 32-bit word in a shared file mapping; waiting on it is a futex wait on that
// word, which the kernel matches across every process that maps the file.
#include "device/screen_surfaces.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <string>
#include <utility>

#include "device/channel.h"
#include "device/root.h"

namespace device {
namespace {

constexpr std::size_t kCounterFileSize = 4096;

// The mapped counter of the current device root; remapped when the root changes.
std::uint32_t* CounterWord() {
    // Never destroyed: windows still withdraw at exit, after static destructors have run.
    static auto* mappedFor = new std::filesystem::path;
    static void* mapping = nullptr;
    std::filesystem::path file = RunDirectory() / "screen-changes";
    if (mapping != nullptr && *mappedFor == file) return static_cast<std::uint32_t*>(mapping);
    if (mapping != nullptr) munmap(mapping, kCounterFileSize);
    mapping = nullptr;
    std::error_code ignored;
    std::filesystem::create_directories(RunDirectory(), ignored);
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_size < static_cast<off_t>(kCounterFileSize)) {
        if (ftruncate(fd, kCounterFileSize) != 0) {
            close(fd);
            return nullptr;
        }
    }
    void* map = mmap(nullptr, kCounterFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return nullptr;
    mapping = map;
    *mappedFor = file;
    return static_cast<std::uint32_t*>(mapping);
}

long Futex(std::uint32_t* word, int operation, std::uint32_t value, const timespec* timeout) {
    return syscall(SYS_futex, word, operation, value, timeout, nullptr, 0);
}

}  // namespace

std::filesystem::path SurfaceDirectory() {
    return RunDirectory() / "surfaces";
}

std::filesystem::path SurfacePath(HWND window) {
    return SurfaceDirectory() / std::to_string(reinterpret_cast<std::uintptr_t>(window));
}

std::optional<SurfaceMapping> SurfaceMapping::Open(HWND window) {
    int fd = open(SurfacePath(window).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_size < static_cast<off_t>(sizeof(SurfaceFileHeader))) {
        close(fd);
        return std::nullopt;
    }
    auto length = static_cast<std::size_t>(info.st_size);
    void* map = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return std::nullopt;
    SurfaceMapping mapping;
    mapping.base_ = map;
    mapping.length_ = length;
    const auto* header = static_cast<const SurfaceFileHeader*>(map);
    bool sane = header->magic == kSurfaceMagic && header->headerSize >= sizeof(SurfaceFileHeader) &&
                header->width > 0 && header->height > 0 && header->width <= kMaxSurfaceSide &&
                header->height <= kMaxSurfaceSide && header->stride >= header->width * 4 &&
                header->stride % 4 == 0 && header->headerSize % 4 == 0 &&
                header->headerSize + static_cast<std::size_t>(header->stride) *
                                         static_cast<std::size_t>(header->height) <=
                    length;
    if (!sane) return std::nullopt;  // the destructor unmaps
    mapping.width_ = header->width;
    mapping.height_ = header->height;
    mapping.stride_ = header->stride;
    mapping.headerSize_ = header->headerSize;
    return mapping;
}

SurfaceMapping::SurfaceMapping(SurfaceMapping&& other) noexcept {
    *this = std::move(other);
}

SurfaceMapping& SurfaceMapping::operator=(SurfaceMapping&& other) noexcept {
    if (this == &other) return *this;
    if (base_ != nullptr) munmap(base_, length_);
    base_ = std::exchange(other.base_, nullptr);
    length_ = std::exchange(other.length_, 0);
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    headerSize_ = other.headerSize_;
    return *this;
}

SurfaceMapping::~SurfaceMapping() {
    if (base_ != nullptr) munmap(base_, length_);
}

const std::uint32_t* SurfaceMapping::row(int y) const {
    const auto* bytes = static_cast<const std::byte*>(base_) + headerSize_ +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_);
    return reinterpret_cast<const std::uint32_t*>(bytes);
}

void NoteScreenChanged() {
    if (!IsAttached()) return;
    std::uint32_t* word = CounterWord();
    if (word == nullptr) return;
    std::atomic_ref<std::uint32_t>(*word).fetch_add(1, std::memory_order_release);
    Futex(word, FUTEX_WAKE, INT_MAX, nullptr);
}

std::uint32_t ScreenChangeCount() {
    std::uint32_t* word = CounterWord();
    return word == nullptr ? 0 : std::atomic_ref<std::uint32_t>(*word).load();
}

bool WaitForScreenChange(std::uint32_t seen, int timeoutMs) {
    std::uint32_t* word = CounterWord();
    if (word == nullptr) return false;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    for (;;) {
        if (std::atomic_ref<std::uint32_t>(*word).load() != seen) return true;
        timespec left{};
        if (timeoutMs >= 0) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            long long ns =
                (deadline.tv_sec - now.tv_sec) * 1000000000LL + (deadline.tv_nsec - now.tv_nsec);
            if (ns <= 0) return false;
            left.tv_sec = static_cast<time_t>(ns / 1000000000LL);
            left.tv_nsec = static_cast<long>(ns % 1000000000LL);
        }
        long result = Futex(word, FUTEX_WAIT, seen, timeoutMs >= 0 ? &left : nullptr);
        if (result != 0 && errno != EAGAIN && errno != EINTR && errno != ETIMEDOUT) return false;
    }
}

}  // namespace device

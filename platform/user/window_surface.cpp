// Window surfaces: one shared file per top-level window, created at its first paint and made
// anew (written under a temporary name, then renamed into place) whenever the window's size
// changes. A new surface is opaque white.
#include "window_surface.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <unordered_map>

#include "device/channel.h"
#include "device/private_files.h"
#include "device/screen_surfaces.h"
#include "user_state.h"

namespace user {
namespace {

// Owns one mapping; `header` and `pixels` point into it. There is no destructor, so copying shares
// the mapping and exactly one copy may go to Release.
struct OwnedSurface {
    void* base = nullptr;
    std::size_t length = 0;
    device::SurfaceFileHeader* header = nullptr;
    device::SurfaceView pixels;
};

std::unordered_map<HWND, OwnedSurface>& Surfaces() {
    // Allocated once and never destroyed, so the map stays usable while static objects are torn
    // down at exit.
    static auto* surfaces = new std::unordered_map<HWND, OwnedSurface>;
    return *surfaces;
}

void Release(OwnedSurface& surface) {
    if (surface.base != nullptr) munmap(surface.base, surface.length);
    // Clearing the fields makes a second Release harmless and leaves no pointers into the unmapped
    // memory.
    surface = OwnedSurface{};
}

// Maps `length` bytes: a new shared file renamed to `path`, or private memory when detached.
void* MapNew(HWND window, std::size_t length) {
    if (!device::IsAttached()) {
        void* map =
            mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return map == MAP_FAILED ? nullptr : map;
    }
    device::MakePrivateDirectories(device::SurfaceDirectory());
    std::filesystem::path path = device::SurfacePath(window);
    std::filesystem::path temporary = path;
    temporary += ".new";
    // O_TRUNC empties a temporary left by an earlier attempt; ftruncate then extends the file with
    // zero bytes to its full length.
    int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    void* map = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(length)) == 0) {
        map = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    // The mapping stays valid after the descriptor is closed.
    close(fd);
    // `map` is still MAP_FAILED when ftruncate failed, so both failures remove the temporary here.
    if (map == MAP_FAILED) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return nullptr;
    }
    return map;
}

// Call only once the header and pixels are filled, because the rename exposes the file to readers.
// Detached surfaces have no file to rename.
void Publish(HWND window) {
    if (!device::IsAttached()) return;
    std::filesystem::path path = device::SurfacePath(window);
    std::filesystem::path temporary = path;
    temporary += ".new";
    std::error_code ignored;
    std::filesystem::rename(temporary, path, ignored);
}

std::optional<device::SurfaceView> Create(HWND window, int width, int height) {
    // Four bytes per pixel with no row padding: 100 by 50 gives a stride of 400 and 20000 bytes of
    // pixels after the header.
    const int stride = width * 4;
    const std::size_t length = sizeof(device::SurfaceFileHeader) +
                               static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    void* base = MapNew(window, length);
    if (base == nullptr) return std::nullopt;
    OwnedSurface surface;
    surface.base = base;
    surface.length = length;
    surface.header = new (base) device::SurfaceFileHeader{};
    surface.header->width = width;
    surface.header->height = height;
    surface.header->stride = stride;
    auto* pixels = reinterpret_cast<std::uint32_t*>(static_cast<std::byte*>(base) +
                                                    sizeof(device::SurfaceFileHeader));
    std::fill_n(pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                0xFFFFFFFFu);
    surface.pixels = device::SurfaceView{pixels, width, height, stride};
    Publish(window);
    OwnedSurface& slot = Surfaces()[window];
    // The old mapping goes away only now, so a failed MapNew leaves it usable. Views handed out
    // earlier for this window become invalid here. For a window without a surface the slot is
    // empty and Release does nothing.
    Release(slot);
    slot = surface;
    return slot.pixels;
}

}  // namespace

// Size changes take effect here, at the next request, so callers should ask again for each paint
// rather than keep a view. A side longer than kMaxSurfaceSide is cut to that limit.
std::optional<device::SurfaceView> SurfaceOf(HWND topLevel) {
    Window* window = FindLocal(topLevel);
    if (window == nullptr || window->IsChild()) return std::nullopt;
    int width =
        std::clamp<LONG>(window->rect.right - window->rect.left, 0, device::kMaxSurfaceSide);
    int height =
        std::clamp<LONG>(window->rect.bottom - window->rect.top, 0, device::kMaxSurfaceSide);
    // A window without area has no surface, and one left from an earlier size is dropped.
    if (width == 0 || height == 0) {
        DropSurface(topLevel);
        return std::nullopt;
    }
    auto found = Surfaces().find(topLevel);
    // Only the size is compared, so a window that merely moved keeps its pixels.
    if (found != Surfaces().end() && found->second.pixels.width == width &&
        found->second.pixels.height == height) {
        return found->second.pixels;
    }
    return Create(topLevel, width, height);
}

void SurfacePainted(HWND topLevel) {
    auto found = Surfaces().find(topLevel);
    if (found == Surfaces().end()) return;
    // Call after drawing: the release increment makes the pixel writes before it visible to a
    // reader that loads the new generation with acquire order.
    std::atomic_ref<std::uint32_t>(found->second.header->generation)
        .fetch_add(1, std::memory_order_release);
    device::NoteScreenChanged();
}

void DropSurface(HWND topLevel) {
    auto found = Surfaces().find(topLevel);
    if (found == Surfaces().end()) return;
    // Erasing the entry would not unmap its memory, so the surface is released first.
    Release(found->second);
    Surfaces().erase(found);
    if (device::IsAttached()) {
        std::error_code ignored;
        std::filesystem::remove(device::SurfacePath(topLevel), ignored);
        device::NoteScreenChanged();
    }
}

}  // namespace user

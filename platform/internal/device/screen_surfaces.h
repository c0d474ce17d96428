// The pixels of the device's top-level windows, shared between the process that paints a window
// and the display that composes the screen, and the device's screen-change counter. Each
// top-level window of an attached process paints into a file <run>/surfaces/<handle> (mode
// 0600) that both map: a SurfaceFileHeader, then `height` rows of `stride` bytes of cairo ARGB32
// pixels. A window that changes size gets a new file renamed over the old one, so a reader's
// mapping never shrinks under it. Device-side interface, not the program's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "windef.h"

namespace device {

constexpr std::uint32_t kSurfaceMagic = 0x46525351;  // "QSRF"
constexpr int kMaxSurfaceSide = 4096;

struct SurfaceFileHeader {
    std::uint32_t magic = kSurfaceMagic;
    std::uint32_t headerSize = sizeof(SurfaceFileHeader);
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;
    std::uint32_t generation = 0;  // counts the paints that reached the pixels
};

std::filesystem::path SurfaceDirectory();  // <run>/surfaces
std::filesystem::path SurfacePath(HWND window);

// A read-only view of a window's surface as its owner last laid it out.
class SurfaceMapping {
  public:
    // Nothing when the window has no surface or the file is not a well-formed one.
    static std::optional<SurfaceMapping> Open(HWND window);
    SurfaceMapping(SurfaceMapping&& other) noexcept;
    SurfaceMapping& operator=(SurfaceMapping&& other) noexcept;
    SurfaceMapping(const SurfaceMapping&) = delete;
    SurfaceMapping& operator=(const SurfaceMapping&) = delete;
    ~SurfaceMapping();

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    const std::uint32_t* row(int y) const;

  private:
    SurfaceMapping() = default;
    void* base_ = nullptr;
    std::size_t length_ = 0;
    int width_ = 0, height_ = 0, stride_ = 0;
    std::size_t headerSize_ = 0;
};

// The device's screen-change counter, <run>/screen-changes: every process bumps it when one of
// its windows painted, appeared, moved or went; a viewer waits on it instead of polling.
void NoteScreenChanged();
std::uint32_t ScreenChangeCount();
// Blocks until the counter differs from `seen` or `timeoutMs` passes (negative: no limit).
// True when it changed.
bool WaitForScreenChange(std::uint32_t seen, int timeoutMs);

}  // namespace device

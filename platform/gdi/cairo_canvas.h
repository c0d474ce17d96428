// A cairo surface and context over a device context's pixels, made when text is first drawn.
#pragma once

#include <cairo.h>

#include "pixels.h"

namespace device::gdi {

class CairoCanvas {
  public:
    CairoCanvas() = default;
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;
    ~CairoCanvas() { Drop(); }

    // The cairo context over `pixels`, made on first use; null when cairo cannot wrap them.
    cairo_t* Context(const Pixels& pixels);
    void Flush();
    void MarkDirty();
    void Drop();

  private:
    cairo_surface_t* surface_ = nullptr;
    cairo_t* context_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
};

}  // namespace device::gdi

// The cairo surface and context over a device context's pixels.
#include "cairo_canvas.h"

namespace device::gdi {

// The cached context is matched by pixel address alone, so a new size or stride at the same
// address needs Drop first, as DeviceContext::Retarget does.
cairo_t* CairoCanvas::Context(const Pixels& pixels) {
    if (context_ != nullptr && pixels_ == pixels.data) return context_;
    Drop();
    surface_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data),
                                                   CAIRO_FORMAT_ARGB32, pixels.width, pixels.height,
                                                   pixels.stride);
    // On failure cairo returns an error surface rather than null, so it still has to be released.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        Drop();
        return nullptr;
    }
    context_ = cairo_create(surface_);
    pixels_ = pixels.data;
    return context_;
}

void CairoCanvas::Flush() {
    if (surface_ != nullptr) cairo_surface_flush(surface_);
}

void CairoCanvas::MarkDirty() {
    if (surface_ != nullptr) cairo_surface_mark_dirty(surface_);
}

void CairoCanvas::Drop() {
    // The context refers to the surface and goes first; the cleared pointers make a second Drop
    // harmless.
    if (context_ != nullptr) cairo_destroy(context_);
    if (surface_ != nullptr) {
        cairo_surface_finish(surface_);
        cairo_surface_destroy(surface_);
    }
    context_ = nullptr;
    surface_ = nullptr;
    pixels_ = nullptr;
}

}  // namespace device::gdi

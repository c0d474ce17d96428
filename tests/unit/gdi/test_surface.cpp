// Writing a test surface as a PNG through cairo.
#include <cairo.h>

#include "gdi_fixture.h"

void TestSurface::WritePng(const std::string& path) const {
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels_.data())),
        CAIRO_FORMAT_ARGB32, width_, height_, width_ * 4);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

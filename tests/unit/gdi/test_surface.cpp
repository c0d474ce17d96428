// Writing a test surface as a PNG through cairo, each pixel four pixels wide for looking at.
#include <cairo.h>

#include "gdi_fixture.h"

void TestSurface::WritePng(const std::string& path) const {
    constexpr int kScale = 4;
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels_.data())),
        CAIRO_FORMAT_ARGB32, width_, height_, width_ * 4);
    cairo_surface_t* scaled =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_ * kScale, height_ * kScale);
    cairo_t* cairo = cairo_create(scaled);
    cairo_scale(cairo, kScale, kScale);
    cairo_set_source_surface(cairo, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    cairo_surface_write_to_png(scaled, path.c_str());
    cairo_surface_destroy(scaled);
    cairo_surface_destroy(source);
}

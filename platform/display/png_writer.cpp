// PNG files of the composed screen, written by cairo.
#include <cairo.h>

#include "device/display.h"

namespace device {

bool WritePng(const ScreenImage& image, const std::filesystem::path& file, std::string* error) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, image.width);
    if (stride != image.width * 4) {
        *error = "unexpected row layout";
        return false;
    }
    // cairo only reads the pixels here, though its signature takes them writable.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels.data()));
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        data, CAIRO_FORMAT_RGB24, image.width, image.height, stride);
    cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        *error =
            std::string("cannot write ") + file.string() + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace device

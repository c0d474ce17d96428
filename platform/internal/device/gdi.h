// The drawing library's device-side interface: device contexts over pixel memory that the window
// manager owns (window surfaces), the screen's context, the live-object count, font descriptions
// for the window tree, and pictures decoded from resource and file data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "windef.h"

namespace device {

// Pixels a device context draws into: cairo's ARGB32 layout (premultiplied, native-endian
// 0xAARRGGBB words), `stride` in bytes. The memory belongs to the caller and outlives the DC.
struct SurfaceView {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// A device context drawing into `surface`: logical (0, 0) is `origin` in surface coordinates,
// and every drawing is clipped to `clip`, non-overlapping rectangles in surface coordinates (an
// empty list: nothing is visible). Text colour black, background white and opaque, the stock
// SYSTEM_FONT, WHITE_BRUSH and BLACK_PEN selected, as a new context of the platform has.
HDC CreateSurfaceDC(const SurfaceView& surface, POINT origin, std::span<const RECT> clip);

// Ends such a context (what ReleaseDC and EndPaint come down to). FALSE for anything else.
BOOL DeleteSurfaceDC(HDC dc);

// The screen's context, GetDC(NULL): GetDeviceCaps from the profile; drawing into it lands in a
// scratch surface of the screen's size that nobody shows. Ended with DeleteSurfaceDC.
HDC CreateScreenDC();

// Every live GDI object and device context of this process (stock objects not counted).
int LiveGdiObjects();

// What a font stands for, for the window tree description (`devicectl windows`). FALSE if
// `font` is no font.
struct FontDescription {
    std::u16string face;  // the face asked for, e.g. u"Nina"
    int height = 0;       // character height in pixels (positive)
    int weight = 400;
    bool italic = false;
    bool underline = false;
};
BOOL DescribeFont(HFONT font, FontDescription* description);

// Pictures from resource data (the resource loaders hand these their bytes):
// a packed DIB (BITMAPINFOHEADER, colour table, bits: the RT_BITMAP resource form);
HBITMAP CreateBitmapFromPackedDib(std::span<const std::byte> dib);
// a whole .bmp file (BITMAPFILEHEADER first);
HBITMAP CreateBitmapFromBmpFile(std::span<const std::byte> file);
// one icon image (the RT_ICON resource form: a DIB of twice the height, colour then AND mask,
// or PNG data);
HICON CreateIconFromIconImage(std::span<const std::byte> image);
// a whole .ico file, the image nearest to cx x cy.
HICON CreateIconFromIcoFile(std::span<const std::byte> file, int cx, int cy);
// All return NULL (and set the last error to ERROR_INVALID_DATA) for damaged data.

}  // namespace device

// Contexts, objects, filling, lines and block transfers, probed pixel by pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "device/root.h"
#include "gdi_fixture.h"

namespace {

// The tests draw through GDI calls into small pixel surfaces and read the result back, so an edge
// that is off by one shows as a wrong colour at a named point. TestSurface supplies a context with
// its pixels, and ExpectFilled compares a whole surface with one rectangle. Objects a test creates
// are selected out of their context before they are deleted, since deletion fails while they are
// in use. Colours are COLORREF values except where raw 0xAARRGGBB pixels are read.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Expects `surface` to hold `inside` colour exactly within `rect` and `outside` elsewhere.
void ExpectFilled(const TestSurface& surface, const RECT& rect, COLORREF inside,
                  COLORREF outside = kWhite) {
    // The right and bottom edges are exclusive, so a rectangle of four zeros means that the whole
    // surface must keep the outside colour.
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            bool in = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            // A failed ASSERT leaves this function alone; the calling test goes on with its next
            // statement.
            ASSERT_EQ(surface.At(x, y), in ? inside : outside) << "at " << x << "," << y;
        }
    }
}

using DrawingTest = GdiTest;

TEST_F(DrawingTest, NewContextsHaveThePlatformDefaults) {
    TestSurface surface(4, 4);
    HDC screen = device::CreateScreenDC();
    HDC memory = CreateCompatibleDC(surface.dc());
    for (HDC dc : {surface.dc(), screen, memory}) {
        EXPECT_EQ(GetTextColor(dc), kBlack);
        EXPECT_EQ(GetBkColor(dc), kWhite);
        EXPECT_EQ(GetBkMode(dc), OPAQUE);
        // Handles are compared, not properties, so a new context must hold the stock objects
        // themselves and not equal copies.
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    }
    // A new memory context holds a 1 x 1 monochrome bitmap, so bitmaps made compatible with
    // it are monochrome; made compatible with the surface they have colour.
    BITMAP held{};
    // GetObjectW returns the number of bytes it filled in, so a match with the structure's size
    // shows that every field of held may be read.
    ASSERT_EQ(GetObjectW(GetCurrentObject(memory, OBJ_BITMAP), sizeof held, &held),
              static_cast<int>(sizeof held));
    EXPECT_EQ(held.bmWidth, 1);
    EXPECT_EQ(held.bmBitsPixel, 1);
    HBITMAP mono = CreateCompatibleBitmap(memory, 3, 3);
    HBITMAP colour = CreateCompatibleBitmap(surface.dc(), 3, 3);
    ASSERT_EQ(GetObjectW(mono, sizeof held, &held), static_cast<int>(sizeof held));
    EXPECT_EQ(held.bmBitsPixel, 1);
    ASSERT_EQ(GetObjectW(colour, sizeof held, &held), static_cast<int>(sizeof held));
    EXPECT_EQ(held.bmBitsPixel, 32);
    EXPECT_EQ(held.bmWidth, 3);
    EXPECT_TRUE(DeleteObject(mono));
    EXPECT_TRUE(DeleteObject(colour));
    EXPECT_TRUE(DeleteDC(memory));
    // A context from CreateScreenDC is given back with DeleteSurfaceDC; DeleteDC refuses it.
    EXPECT_TRUE(device::DeleteSurfaceDC(screen));
}

struct FillCase {
    const char* name;
    RECT rect;
    RECT filled;  // surface pixels that must turn red
};

TEST_F(DrawingTest, FillRectLeavesOutTheRightAndBottomEdges) {
    // Inverted rectangles draw nothing rather than being put in order first. Rectangles reaching
    // past the surface are cut to it: {-3, -2, 2, 3} leaves {0, 0, 2, 3}.
    const FillCase cases[] = {
        {"ordinary", {2, 3, 6, 7}, {2, 3, 6, 7}},
        {"one pixel", {5, 5, 6, 6}, {5, 5, 6, 6}},
        {"empty width", {4, 4, 4, 8}, {0, 0, 0, 0}},
        {"empty height", {1, 2, 9, 2}, {0, 0, 0, 0}},
        {"inverted horizontally", {6, 3, 2, 7}, {0, 0, 0, 0}},
        {"inverted vertically", {2, 7, 6, 3}, {0, 0, 0, 0}},
        {"beyond the surface", {-3, -2, 2, 3}, {0, 0, 2, 3}},
        {"all over", {-100, -100, 100, 100}, {0, 0, 10, 8}},
    };
    HBRUSH red = CreateSolidBrush(kRed);
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh surface for each case keeps an earlier fill from hiding a missing one.
        TestSurface surface(10, 8);
        // The result is 1 even for the empty and inverted cases, so it does not tell whether a
        // pixel changed.
        EXPECT_EQ(FillRect(surface.dc(), &c.rect, red), 1);
        ExpectFilled(surface, c.filled, kRed);
    }
    EXPECT_TRUE(DeleteObject(red));
}

TEST_F(DrawingTest, ASurfaceContextMapsItsOriginAndKeepsToItsClip) {
    std::vector<std::uint32_t> pixels(20 * 12, 0xFFFFFFFFu);
    // The view draws straight into the vector, which must outlive both contexts made from it. The
    // product 20 * 4 is one row's length in bytes.
    device::SurfaceView view{pixels.data(), 20, 12, 20 * 4};
    const RECT clip[] = {{8, 4, 12, 6}, {14, 4, 16, 10}};
    // Logical (0, 0) falls on surface (10, 5), while the clip rectangles are given in surface
    // coordinates and are not moved by that origin.
    HDC dc = device::CreateSurfaceDC(view, POINT{10, 5}, clip);
    ASSERT_NE(dc, nullptr);
    RECT everything{-50, -50, 50, 50};
    EXPECT_EQ(FillRect(dc, &everything, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            bool visible = (x >= 8 && x < 12 && y >= 4 && y < 6) || (x >= 14 && x < 16 && y >= 4);
            bool black = pixels[static_cast<std::size_t>(y * 20 + x)] == 0xFF000000u;
            // The bound y < 10 closes the second clip rectangle, whose lower edge is left out of
            // visible; the first one ends at 6 and is unaffected.
            ASSERT_EQ(black, visible && y < 10) << x << "," << y;
        }
    }
    // Logical (2, 0) is surface (12, 5), which the clip leaves out; (-1, 0) is (9, 5).
    EXPECT_EQ(GetPixel(dc, 2, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, -1, 0), kBlack);
    EXPECT_TRUE(device::DeleteSurfaceDC(dc));
    // An empty clip shows nothing.
    HDC hidden = device::CreateSurfaceDC(view, POINT{0, 0}, {});
    RECT first{0, 0, 1, 1};
    EXPECT_EQ(FillRect(hidden, &first, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))), 1);
    // Pixel (0, 0) lay outside the earlier clip too, so it is still white unless this fill reached
    // it.
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
    EXPECT_TRUE(device::DeleteSurfaceDC(hidden));
    // The handle is no longer valid after the first deletion, so a second one must report failure.
    EXPECT_FALSE(device::DeleteSurfaceDC(hidden));
}

TEST_F(DrawingTest, SelectObjectGivesBackWhatItReplaced) {
    TestSurface surface(4, 4);
    // A memory context is used because a bitmap, unlike a brush or pen, can be selected into no
    // other kind.
    HDC memory = CreateCompatibleDC(surface.dc());
    HGDIOBJ made[] = {CreateSolidBrush(kRed), CreatePen(PS_SOLID, 1, kRed),
                      CreateCompatibleBitmap(surface.dc(), 2, 2)};
    for (HGDIOBJ object : made) {
        // The object's own type picks the slot to look at, so one loop serves brush, pen and
        // bitmap.
        UINT type = GetObjectType(object);
        HGDIOBJ original = GetCurrentObject(memory, type);
        ASSERT_NE(original, nullptr);
        EXPECT_EQ(SelectObject(memory, object), original);
        EXPECT_EQ(GetCurrentObject(memory, type), object);
        // The refusal must leave the object intact, because the next line still expects to get it
        // back from the context.
        EXPECT_FALSE(DeleteObject(object)) << "deleted while selected";
        EXPECT_EQ(SelectObject(memory, original), object);
        EXPECT_TRUE(DeleteObject(object));
        EXPECT_EQ(SelectObject(memory, object), nullptr) << "a deleted object was selected";
    }
    // A bitmap goes into one memory context at a time, and never into a window's context.
    HBITMAP bitmap = CreateCompatibleBitmap(surface.dc(), 2, 2);
    HDC other = CreateCompatibleDC(nullptr);
    HGDIOBJ stock = SelectObject(memory, bitmap);
    EXPECT_EQ(SelectObject(other, bitmap), nullptr);
    EXPECT_EQ(SelectObject(surface.dc(), bitmap), nullptr);
    // Putting the stock bitmap back frees the other one, which is what lets the second context
    // accept it.
    SelectObject(memory, stock);
    EXPECT_NE(SelectObject(other, bitmap), nullptr);
    EXPECT_TRUE(DeleteDC(other));  // deleting the context lets go of its bitmap
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(memory));
    // Stock objects survive DeleteObject.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
}

TEST_F(DrawingTest, TheLiveCountFollowsEveryObjectAndContext) {
    TestSurface surface(4, 4);
    int base = device::LiveGdiObjects();
    EXPECT_EQ(base, 1);  // the surface's context
    GetStockObject(WHITE_BRUSH);
    GetStockObject(SYSTEM_FONT);
    EXPECT_EQ(device::LiveGdiObjects(), base) << "stock objects are not counted";
    // Makers are stored as functions so that the count can be checked after each creation, and
    // std::function turns the different handle types into HGDIOBJ.
    std::vector<std::function<HGDIOBJ()>> makers = {
        [] { return CreateSolidBrush(kRed); },
        [] { return CreatePen(PS_SOLID, 2, kRed); },
        [&] { return CreateCompatibleBitmap(surface.dc(), 5, 5); },
        [] { return CreateBitmap(3, 3, 1, 1, nullptr); },
    };
    std::vector<HGDIOBJ> made;
    for (auto& make : makers) {
        made.push_back(make());
        EXPECT_EQ(device::LiveGdiObjects(), base + static_cast<int>(made.size()));
    }
    HDC memory = CreateCompatibleDC(surface.dc());
    HDC screen = device::CreateScreenDC();
    EXPECT_EQ(device::LiveGdiObjects(), base + static_cast<int>(made.size()) + 2);
    // None of these was selected into a context, so they can be deleted while both contexts still
    // exist.
    for (HGDIOBJ object : made) EXPECT_TRUE(DeleteObject(object));
    EXPECT_TRUE(DeleteDC(memory));
    // The refused call must not lower the count or spoil the handle; the next line still has to
    // delete the context.
    EXPECT_FALSE(DeleteDC(screen)) << "the screen's context is released, not deleted";
    EXPECT_TRUE(device::DeleteSurfaceDC(screen));
    EXPECT_EQ(device::LiveGdiObjects(), base);
}

TEST_F(DrawingTest, RectangleAndLinesDrawWithThePenAndTheBrush) {
    TestSurface surface(10, 8);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ oldBrush = SelectObject(surface.dc(), red);
    // The rectangle covers columns 1 to 5 and rows 1 to 4. The default black pen takes the
    // outermost pixels, and the brush fills columns 2 to 4 of rows 2 and 3.
    EXPECT_TRUE(Rectangle(surface.dc(), 1, 1, 6, 5));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            bool frame =
                (x >= 1 && x <= 5 && y >= 1 && y <= 4) && (x == 1 || x == 5 || y == 1 || y == 4);
            bool inside = x >= 2 && x <= 4 && y >= 2 && y <= 3;
            COLORREF expected = frame ? kBlack : inside ? kRed : kWhite;
            ASSERT_EQ(surface.At(x, y), expected) << x << "," << y;
        }
    }
    // Lines leave out their last point.
    TestSurface lines(10, 8);
    POINT previous{};
    EXPECT_TRUE(MoveToEx(lines.dc(), 0, 7, nullptr));
    EXPECT_TRUE(LineTo(lines.dc(), 6, 7));
    // LineTo moves the current position to its end point although that pixel stays undrawn, so the
    // position given back here is (6, 7).
    EXPECT_TRUE(MoveToEx(lines.dc(), 0, 0, &previous));
    EXPECT_EQ(previous.x, 6);
    EXPECT_TRUE(LineTo(lines.dc(), 4, 4));
    for (int x = 0; x < 10; ++x) EXPECT_EQ(lines.At(x, 7), x < 6 ? kBlack : kWhite) << x;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lines.At(i, i), i < 4 ? kBlack : kWhite) << i;
    EXPECT_EQ(SelectObject(surface.dc(), oldBrush), red);
    EXPECT_TRUE(DeleteObject(red));
}

struct RopCase {
    const char* name;
    DWORD rop;
    COLORREF expected;
};

TEST_F(DrawingTest, BitBltCombinesSourcePatternAndDestination) {
    // The three colours differ in every channel, so mixed-up operands show. For SRCAND the red
    // channel is 0xF0 & 0xCC = 0xC0; for MERGECOPY, source and pattern, it is 0xF0 & 0x3C = 0x30.
    constexpr COLORREF kSource = RGB(0xF0, 0x0F, 0x55);
    constexpr COLORREF kDest = RGB(0xCC, 0xAA, 0x33);
    constexpr COLORREF kPattern = RGB(0x3C, 0x99, 0xF0);
    const RopCase cases[] = {
        {"SRCCOPY", SRCCOPY, kSource},
        {"SRCAND", SRCAND, RGB(0xC0, 0x0A, 0x11)},
        {"SRCPAINT", SRCPAINT, RGB(0xFC, 0xAF, 0x77)},
        {"SRCINVERT", SRCINVERT, RGB(0x3C, 0xA5, 0x66)},
        {"NOTSRCCOPY", NOTSRCCOPY, RGB(0x0F, 0xF0, 0xAA)},
        {"DSTINVERT", DSTINVERT, RGB(0x33, 0x55, 0xCC)},
        {"PATCOPY", PATCOPY, kPattern},
        {"PATINVERT", PATINVERT, RGB(0xF0, 0x33, 0xC3)},
        {"MERGECOPY", MERGECOPY, RGB(0x30, 0x09, 0x50)},
        {"BLACKNESS", BLACKNESS, kBlack},
        {"WHITENESS", WHITENESS, kWhite},
    };
    TestSurface screen(8, 8);
    HDC memory = CreateCompatibleDC(screen.dc());
    HBITMAP bitmap = CreateCompatibleBitmap(screen.dc(), 4, 4);
    HGDIOBJ stock = SelectObject(memory, bitmap);
    HBRUSH source = CreateSolidBrush(kSource);
    RECT whole{0, 0, 4, 4};
    FillRect(memory, &whole, source);
    HBRUSH pattern = CreateSolidBrush(kPattern);
    for (const RopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each operation needs an untouched destination, because several of them combine with the
        // colour already there.
        TestSurface dest(8, 8, kDest);
        HGDIOBJ oldBrush = SelectObject(dest.dc(), pattern);
        // The source's last column and row lie outside the bitmap: only 3 x 3 arrive.
        EXPECT_TRUE(BitBlt(dest.dc(), 2, 3, 3, 4, memory, 1, 1, c.rop));
        // These five operations do not read the source, so its bounds do not limit them and all
        // four rows change. For the others, source rows 1 to 3 exist and row 4 does not, so the
        // filled part ends at 6 instead of 7.
        bool sourced = c.rop != DSTINVERT && c.rop != PATCOPY && c.rop != PATINVERT &&
                       c.rop != BLACKNESS && c.rop != WHITENESS;
        ExpectFilled(dest, {2, 3, 5, sourced ? 6 : 7}, c.expected, kDest);
        SelectObject(dest.dc(), oldBrush);
    }
    // The bitmap has to leave the memory context before it can be deleted.
    EXPECT_EQ(SelectObject(memory, stock), bitmap);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(source));
    EXPECT_TRUE(DeleteObject(pattern));
    EXPECT_TRUE(DeleteDC(memory));
}

TEST_F(DrawingTest, MonochromeBitmapsTakeTheContextsColours) {
    // A monochrome source gives the destination's text colour for its black bits and the
    // background colour for its white ones: row 0 of this bitmap is 1 0 1 0.
    const BYTE rows[] = {0xA0, 0x00, 0x50, 0x00};
    // Each row takes two bytes because rows are padded to 16 bits, and the leftmost pixel is the
    // highest bit: 0x50 begins 0 1 0 1, the reverse of row 0.
    HBITMAP mono = CreateBitmap(4, 2, 1, 1, rows);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ stock = SelectObject(memory, mono);
    TestSurface dest(4, 2);
    // The colours are set on the destination, not on the memory context, since the destination's
    // colours are used when one bit widens to colour.
    SetTextColor(dest.dc(), kRed);
    SetBkColor(dest.dc(), RGB(0, 0, 255));
    EXPECT_TRUE(BitBlt(dest.dc(), 0, 0, 4, 2, memory, 0, 0, SRCCOPY));
    COLORREF blue = RGB(0, 0, 255);
    const COLORREF expected[2][4] = {{blue, kRed, blue, kRed}, {kRed, blue, kRed, blue}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dest.At(x, y), expected[y][x]) << x << "," << y;
    }
    // Back to monochrome: the source's background colour turns white, the rest black.
    SetBkColor(dest.dc(), kRed);
    // Now the coloured context is the source, so its background decides. Pixel (1, 0) is red and
    // matches, while (0, 0) is blue and does not.
    EXPECT_TRUE(BitBlt(memory, 0, 0, 4, 2, dest.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(memory, 1, 0), kWhite);
    EXPECT_EQ(GetPixel(memory, 0, 0), kBlack);
    SelectObject(memory, stock);
    EXPECT_TRUE(DeleteObject(mono));
    EXPECT_TRUE(DeleteDC(memory));
}

TEST_F(DrawingTest, ClipRectanglesAndTheViewportOriginShapeWhatIsDrawn) {
    TestSurface surface(12, 10);
    HDC dc = surface.dc();
    POINT previous{};
    EXPECT_TRUE(SetViewportOrgEx(dc, 2, 1, &previous));
    EXPECT_EQ(previous.x, 0);
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 8, 6), SIMPLEREGION);  // surface 2..10 x 1..7
    EXPECT_EQ(ExcludeClipRect(dc, 2, 2, 4, 4), COMPLEXREGION);   // a hole at surface 4..6 x 3..5
    RECT box{};
    // The box comes back in logical coordinates, 0 to 8 rather than surface 2 to 10, and the hole
    // inside does not shrink it.
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 8);
    EXPECT_EQ(box.bottom, 6);
    RECT everything{-100, -100, 100, 100};
    FillRect(dc, &everything, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            bool inside = x >= 2 && x < 10 && y >= 1 && y < 7;
            bool hole = x >= 4 && x < 6 && y >= 3 && y < 5;
            ASSERT_EQ(surface.At(x, y), inside && !hole ? kBlack : kWhite) << x << "," << y;
        }
    }
    // The new rectangle does not meet the current clip, so nothing stays visible. Logical (1, 1),
    // surface (3, 2), was painted black above and yet can no longer be read.
    EXPECT_EQ(IntersectClipRect(dc, 50, 50, 60, 60), NULLREGION);
    EXPECT_EQ(GetPixel(dc, 1, 1), CLR_INVALID);
}

TEST_F(DrawingTest, RestoreDCBringsBackWhatSaveDCKept) {
    TestSurface surface(6, 6);
    HDC dc = surface.dc();
    HBRUSH red = CreateSolidBrush(kRed);
    EXPECT_EQ(SaveDC(dc), 1);
    SelectObject(dc, red);
    SetTextColor(dc, kRed);
    SetBkMode(dc, TRANSPARENT);
    // The origin is moved before the clip is set, so the logical clip 0..2 lands on surface 1..3.
    SetViewportOrgEx(dc, 1, 1, nullptr);
    IntersectClipRect(dc, 0, 0, 2, 2);
    EXPECT_EQ(SaveDC(dc), 2);
    // This is changed after the second save, so it alone must be undone by the next restore; the
    // red text colour belongs to the saved state and stays.
    SetBkColor(dc, kRed);
    EXPECT_TRUE(RestoreDC(dc, -1));  // back to the second state
    EXPECT_EQ(GetBkColor(dc), kWhite);
    EXPECT_EQ(GetTextColor(dc), kRed);
    RECT all{0, 0, 6, 6};
    // The fill asks for the whole surface, so ink from 1 to 3 shows that both clip and origin came
    // back.
    FillRect(dc, &all, red);
    EXPECT_EQ(surface.InkBounds().left, 1);
    EXPECT_EQ(surface.InkBounds().right, 3);
    // A positive number names a saved level, while -1 above meant the latest one. Restoring a
    // level also uses it up.
    EXPECT_TRUE(RestoreDC(dc, 1));
    EXPECT_FALSE(RestoreDC(dc, 1)) << "nothing is saved any more";
    // The stock brush is back in the context, which is what allows the red one to be deleted at
    // the end.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetTextColor(dc), kBlack);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    RECT box{};
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 6);
    EXPECT_TRUE(DeleteObject(red));
}

TEST_F(DrawingTest, FramesInversionsAndFocusRectangles) {
    TestSurface surface(8, 6);
    HBRUSH red = CreateSolidBrush(kRed);
    // The frame lies inside the rectangle and is one pixel thick: columns 1 and 5, rows 1 and 4.
    RECT frame{1, 1, 6, 5};
    EXPECT_EQ(FrameRect(surface.dc(), &frame, red), 1);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool edge =
                x >= 1 && x < 6 && y >= 1 && y < 5 && (x == 1 || x == 5 || y == 1 || y == 4);
            ASSERT_EQ(surface.At(x, y), edge ? kRed : kWhite) << x << "," << y;
        }
    }
    RECT all{0, 0, 8, 6};
    // Each channel is flipped, so white turns black and the red corner (255, 0, 0) becomes (0,
    // 255, 255).
    EXPECT_TRUE(InvertRect(surface.dc(), &all));
    EXPECT_EQ(surface.At(0, 0), kBlack);
    EXPECT_EQ(surface.At(1, 1), RGB(0, 255, 255));
    // A focus rectangle inverts every other pixel of its frame; a second one takes it away.
    TestSurface focus(8, 6);
    EXPECT_TRUE(DrawFocusRect(focus.dc(), &frame));
    EXPECT_EQ(focus.At(1, 1), kBlack);
    EXPECT_EQ(focus.At(2, 1), kWhite);
    EXPECT_EQ(focus.At(3, 1), kBlack);
    EXPECT_EQ(focus.At(3, 3), kWhite);
    EXPECT_TRUE(DrawFocusRect(focus.dc(), &frame));
    // A surface without ink reports a right edge of 0, so this shows that the second drawing
    // restored each inverted pixel.
    EXPECT_EQ(focus.InkBounds().right, 0);
    EXPECT_TRUE(DeleteObject(red));
}

struct CapsCase {
    const char* profile;
    int dpi;
    int width;
    int height;
};

TEST_F(DrawingTest, DeviceCapsComeFromTheProfile) {
    // Density and size vary separately: 131 dpi keeps the 240 x 320 screen, while 192 dpi comes
    // here with 480 x 640.
    const CapsCase cases[] = {
        {"smartphone5", 96, 240, 320},
        {"smartphone5-131", 131, 240, 320},
        {"pocketpc5-192", 192, 480, 640},
    };
    for (const CapsCase& c : cases) {
        SCOPED_TRACE(c.profile);
        // The profile is chosen before the contexts are created, so that they take their values
        // from it.
        UseProfile(c.profile);
        HDC screen = device::CreateScreenDC();
        HDC memory = CreateCompatibleDC(screen);
        // The memory context reports the resolution and size of the screen it was made from; its
        // colour depth differs and is checked apart.
        for (HDC dc : {screen, memory}) {
            EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpi);
            EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpi);
            EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width);
            EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height);
        }
        EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
        EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 1);  // it holds its monochrome bitmap
        // Drawing into the screen's context lands in its own pixels.
        RECT corner{c.width - 1, c.height - 1, c.width, c.height};
        FillRect(screen, &corner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EXPECT_EQ(GetPixel(screen, c.width - 1, c.height - 1), kBlack);
        // Column c.width is one past the last, so reading it fails instead of wrapping or
        // clamping.
        EXPECT_EQ(GetPixel(screen, c.width, c.height - 1), CLR_INVALID);
        EXPECT_TRUE(DeleteDC(memory));
        EXPECT_TRUE(device::DeleteSurfaceDC(screen));
    }
}

TEST_F(DrawingTest, TheScreensColourDepthComesFromTheProfileFile) {
    // The path is kept in a local object, so it does not depend on what UseRoot does with the
    // current root.
    const std::filesystem::path root = device::Root();
    // Appending keeps the profile's other settings. The temporary stream closes at the end of this
    // statement, so the line is in the file before UseRoot is called.
    std::ofstream(device::ProfilePath(), std::ios::app) << "colorDepth=24\n";
    device::UseRoot(root);
    HDC screen = device::CreateScreenDC();
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 24);
    EXPECT_TRUE(device::DeleteSurfaceDC(screen));
}

}  // namespace

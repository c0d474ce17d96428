// Fixture of the drawing tests: a temporary device of a chosen profile, surfaces to draw into,
// and the check that every case deletes whatever GDI object it made.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/gdi.h"
#include "temp_device_test.h"
#include "windows.h"

// Pixel memory with a device context over all of it.
class TestSurface {
  public:
    TestSurface(int width, int height, COLORREF fill = RGB(255, 255, 255))
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height)) {
        std::uint32_t pixel =
            0xFF000000u | (GetRValue(fill) << 16) | (GetGValue(fill) << 8) | GetBValue(fill);
        std::fill(pixels_.begin(), pixels_.end(), pixel);
        RECT all{0, 0, width, height};
        dc_ = device::CreateSurfaceDC(View(), POINT{0, 0}, std::span<const RECT>(&all, 1));
    }
    ~TestSurface() {
        if (dc_ != nullptr) device::DeleteSurfaceDC(dc_);
    }
    TestSurface(const TestSurface&) = delete;
    TestSurface& operator=(const TestSurface&) = delete;

    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }
    device::SurfaceView View() { return {pixels_.data(), width_, height_, width_ * 4}; }
    // The colour at surface (x, y), read from the memory itself.
    COLORREF At(int x, int y) const {
        std::uint32_t pixel = pixels_[static_cast<std::size_t>(y * width_ + x)];
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
    // The smallest rectangle holding every pixel that differs from `ground`; empty if none.
    RECT InkBounds(COLORREF ground = RGB(255, 255, 255)) const {
        RECT bounds{width_, height_, 0, 0};
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (At(x, y) == ground) continue;
                bounds = {std::min<LONG>(bounds.left, x), std::min<LONG>(bounds.top, y),
                          std::max<LONG>(bounds.right, x + 1),
                          std::max<LONG>(bounds.bottom, y + 1)};
            }
        }
        if (bounds.right == 0) return RECT{0, 0, 0, 0};
        return bounds;
    }
    // Writes the surface as a PNG (for looking at a drawing).
    void WritePng(const std::string& path) const;
    // Writes it as <name>.png into $QUORVEL_GDI_PNG_DIR when that is set.
    void Keep(const std::string& name) const {
        if (const char* dir = getenv("QUORVEL_GDI_PNG_DIR"))
            WritePng(std::string(dir) + "/" + name + ".png");
    }

  private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
    HDC dc_ = nullptr;
};

// Each case on a device of its own, by default of the default profile; at the end of every
// case no GDI object made by it may be left.
class GdiTest : public test_support::TempDeviceTest {
  protected:
    GdiTest() : TempDeviceTest({.prefix = "quorvel-gdi"}) {}

    void TearDown() override {
        EXPECT_EQ(device::LiveGdiObjects(), 0) << "a GDI object or context was not deleted";
        TempDeviceTest::TearDown();
    }

    // Moves the case to a fresh device of the named profile ("smartphone5-192", ...).
    void UseProfile(const std::string& profile) { ASSERT_TRUE(device().UseProfile(profile)); }
};

// The pictures of quorvel.res as the device draws them: every folder bitmap decodes and shows
// the colours of what it pictures on the white ground of the window, the separator shades from
// blue to near white, and the program icon is a blue tile whose corners let the ground through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <string>

#include "device/gdi.h"
#include "res_reader.h"
#include "resources/resource_ids.h"
#include "temp_device_test.h"
#include "windows.h"

namespace {

using namespace res_reader;

struct Rgb {
    int r, g, b;
};

bool Near(COLORREF c, Rgb want) {
    return std::abs(GetRValue(c) - want.r) + std::abs(GetGValue(c) - want.g) +
               std::abs(GetBValue(c) - want.b) <=
           24;
}

// The share of a picture's pixels close to `colour`, from 0 to 1.
double Share(HDC dc, int size, Rgb colour) {
    int hits = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) hits += Near(GetPixel(dc, x, y), colour) ? 1 : 0;
    }
    return static_cast<double>(hits) / (size * size);
}

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kTrayBlue{48, 110, 200};
constexpr Rgb kFolderYellow{250, 205, 60};
constexpr Rgb kPencil{240, 150, 30};
constexpr Rgb kArrowGreen{30, 170, 50};
constexpr Rgb kBinLight{205, 212, 220};
constexpr Rgb kRed{255, 0, 0};

class PicturesTest : public test_support::TempDeviceTest {
  protected:
    void SetUp() override {
        TempDeviceTest::SetUp();
        std::string error;
        resources_ = ReadResFile(QUORVEL_RES_FILE, &error);
        ASSERT_TRUE(error.empty()) << error;
        screen_ = GetDC(nullptr);
        ASSERT_NE(screen_, nullptr);
        dc_ = CreateCompatibleDC(screen_);
        ASSERT_NE(dc_, nullptr);
    }
    void TearDown() override {
        if (dc_ != nullptr) DeleteDC(dc_);
        if (screen_ != nullptr) ReleaseDC(nullptr, screen_);
        TempDeviceTest::TearDown();
    }
    std::span<const std::byte> Data(std::uint16_t type, std::uint16_t id) {
        auto it = resources_.find({Number(type), Number(id)});
        if (it == resources_.end()) return {};
        return std::as_bytes(std::span(it->second));
    }

    ResourceMap resources_;
    HDC screen_ = nullptr;
    HDC dc_ = nullptr;
};

// Which of the telling colours a picture holds: the blue tray of the Inbox, the yellow folder
// of Draft and Sent Items, the green arrow of the Outbox, the pencil of Inbox and Draft, the
// light grey bin of Deleted Items. A colour a picture holds covers at least `atLeast` of it;
// one it does not hold is all but absent (but for the grey, which the Outbox's tray shares).
struct FolderPicture {
    std::uint16_t id;
    bool blue, yellow, green, pencil, bin;
};

constexpr FolderPicture kFolderPictures[] = {
    {IDB_INBOX_LARGE, true, false, false, true, false},
    {IDB_INBOX_SMALL, true, false, false, true, false},
    {IDB_DRAFTS_LARGE, false, true, false, true, false},
    {IDB_DRAFTS_SMALL, false, true, false, true, false},
    {IDB_OUTBOX_LARGE, false, false, true, false, false},
    {IDB_OUTBOX_SMALL, false, false, true, false, false},
    {IDB_DELETED_LARGE, false, false, false, false, true},
    {IDB_DELETED_SMALL, false, false, false, false, true},
    {IDB_SENT_LARGE, false, true, false, false, false},
    {IDB_SENT_SMALL, false, true, false, false, false},
};

TEST_F(PicturesTest, FolderBitmapsShowWhatTheyPicture) {
    for (const FolderPicture& p : kFolderPictures) {
        SCOPED_TRACE("bitmap " + std::to_string(p.id));
        HBITMAP bitmap = device::CreateBitmapFromPackedDib(Data(2, p.id));
        ASSERT_NE(bitmap, nullptr);
        BITMAP info{};
        ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
        const int size = p.id % 2 == 0 ? 16 : 24;  // the even numbers are the small set
        EXPECT_EQ(info.bmWidth, size);
        EXPECT_EQ(info.bmHeight, size);
        HGDIOBJ old = SelectObject(dc_, bitmap);
        struct {
            const char* name;
            Rgb colour;
            bool held;
            double atLeast;
        } const telling[] = {
            {"blue tray", kTrayBlue, p.blue, 0.08},
            {"yellow folder", kFolderYellow, p.yellow, 0.1},
            {"green arrow", kArrowGreen, p.green, 0.04},
            {"pencil", kPencil, p.pencil, 0.01},
            {"bin", kBinLight, p.bin, 0.03},
        };
        for (const auto& t : telling) {
            double share = Share(dc_, size, t.colour);
            if (t.held) {
                EXPECT_GE(share, t.atLeast) << t.name;
            } else if (t.colour.r != kBinLight.r) {  // the Outbox's tray is of the bin's grey
                EXPECT_LT(share, 0.005) << t.name;
            }
        }
        EXPECT_GE(Share(dc_, size, kWhite), 0.05);  // the ground around the drawing
        SelectObject(dc_, old);
        DeleteObject(bitmap);
    }
}

TEST_F(PicturesTest, SeparatorShadesFromBlueToNearWhite) {
    HBITMAP bitmap = device::CreateBitmapFromPackedDib(Data(2, IDB_SEPARATOR));
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(dc_, bitmap);
    EXPECT_EQ(GetPixel(dc_, 0, 0), RGB(48, 128, 216));
    EXPECT_EQ(GetPixel(dc_, 81, 0), RGB(149, 190, 232));  // half way
    EXPECT_EQ(GetPixel(dc_, 161, 0), RGB(248, 252, 248));
    SelectObject(dc_, old);
    DeleteObject(bitmap);
}

TEST_F(PicturesTest, ProgramIconIsABlueTileWithSeeThroughCorners) {
    auto group = Data(14, IDI_PROGRAM);
    ASSERT_EQ(group.size(), 6u + 2 * 14);
    for (int i = 0; i < 2; ++i) {
        const std::byte* entry = group.data() + 6 + 14 * i;
        int size = std::to_integer<int>(entry[0]);
        auto imageId = static_cast<std::uint16_t>(std::to_integer<int>(entry[12]) |
                                                  (std::to_integer<int>(entry[13]) << 8));
        SCOPED_TRACE("icon " + std::to_string(size));
        HICON icon = device::CreateIconFromIconImage(Data(3, imageId));
        ASSERT_NE(icon, nullptr);

        HBITMAP canvas = CreateCompatibleBitmap(screen_, size, size);
        HGDIOBJ old = SelectObject(dc_, canvas);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT all{0, 0, size, size};
        FillRect(dc_, &all, red);
        ASSERT_TRUE(DrawIconEx(dc_, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL));
        for (POINT corner :
             {POINT{0, 0}, POINT{size - 1, 0}, POINT{0, size - 1}, POINT{size - 1, size - 1}}) {
            EXPECT_TRUE(Near(GetPixel(dc_, corner.x, corner.y), kRed)) << corner.x << corner.y;
        }
        EXPECT_GE(Share(dc_, size, kTrayBlue), 0.3);
        EXPECT_GE(Share(dc_, size, kWhite), 0.1);  // the speech bubble
        EXPECT_LT(Share(dc_, size, kRed), 0.1);

        SelectObject(dc_, old);
        DeleteObject(red);
        DeleteObject(canvas);
        DestroyIcon(icon);
    }
}

}  // namespace

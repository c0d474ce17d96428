// Dialog units: a DS_SETFONT template's font is its point size at the profile's dots per inch,
// and every position and size is converted from that font's base units (the average width of
// the 52 Latin letters, the character height): x * base / 4, y * base / 8, rounded. Checked at
// 96, 131 and 192 dpi on the controls of one template.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "dialog_fixture.h"
#include "wingdi.h"

namespace {

struct Density {
    const char* profile;
    int dpi;
};

// Cases print by name in the test list.
void PrintTo(const Density& c, std::ostream* out) {
    *out << c.profile;
}

class DialogUnitsTest : public DialogTest, public ::testing::WithParamInterface<Density> {
  protected:
    void SetUp() override { StartDevice(GetParam().profile); }
};

struct Units {
    int x, y;
};

// The base units of System at 10 points, measured here on the screen's context.
Units MeasuredBaseUnits(int dpi) {
    LOGFONTW description{};
    description.lfHeight = -static_cast<LONG>(std::lround(10.0 * dpi / 72));
    description.lfWeight = FW_NORMAL;
    std::u16string(u"System").copy(description.lfFaceName, 6);
    HFONT font = CreateFontIndirectW(&description);
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return Units{static_cast<int>(std::lround(extent.cx / 52.0)), metrics.tmHeight};
}

int Scale(int units, int base, int divisor) {
    return static_cast<int>(std::lround(static_cast<double>(units) * base / divisor));
}

TEST_P(DialogUnitsTest, ControlsArePlacedByTheFontsBaseUnits) {
    Units base = MeasuredBaseUnits(GetParam().dpi);
    ASSERT_GT(base.x, 0);
    ASSERT_GT(base.y, 0);
    HWND dialog =
        Keep(CreateDialogIndirectParamW(nullptr, TemplatePointer(100), nullptr, PassiveProc, 0));
    ASSERT_NE(dialog, nullptr);

    RECT probe{4, 8, 117, 111};
    ASSERT_TRUE(MapDialogRect(dialog, &probe));
    EXPECT_EQ(probe.left, base.x);
    EXPECT_EQ(probe.top, base.y);

    RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, Scale(117, base.x, 4));
    EXPECT_EQ(client.bottom, Scale(111, base.y, 8));

    struct Placed {
        int id, x, y, cx, cy;
    };
    for (Placed want : {Placed{1022, 6, 5, 61, 10}, Placed{1003, 6, 16, 90, 10},
                        Placed{1008, 7, 43, 30, 10}, Placed{1037, 41, 44, 40, 10}}) {
        SCOPED_TRACE(want.id);
        HWND control = GetDlgItem(dialog, want.id);
        ASSERT_NE(control, nullptr);
        RECT rect{}, owner{};
        GetWindowRect(control, &rect);
        GetWindowRect(dialog, &owner);
        EXPECT_EQ(rect.left - owner.left - 1, Scale(want.x, base.x, 4));  // inside the border
        EXPECT_EQ(rect.top - owner.top - 1, Scale(want.y, base.y, 8));
        EXPECT_EQ(rect.right - rect.left, Scale(want.cx, base.x, 4));
        EXPECT_EQ(rect.bottom - rect.top, Scale(want.cy, base.y, 8));
    }
}

TEST_P(DialogUnitsTest, FontFollowsTheDensity) {
    Units here = MeasuredBaseUnits(GetParam().dpi);
    Units at96 = MeasuredBaseUnits(96);
    // The character height grows with the dots per inch (within rounding of the font sizes).
    double expected = at96.y * GetParam().dpi / 96.0;
    EXPECT_NEAR(here.y, expected, 2.0 + expected * 0.1);
    HWND dialog =
        Keep(CreateDialogIndirectParamW(nullptr, TemplatePointer(100), nullptr, PassiveProc, 0));
    ASSERT_NE(dialog, nullptr);
    auto font = reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, 1022, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), font);
    LOGFONTW described{};
    ASSERT_GT(GetObjectW(font, sizeof described, &described), 0);
    EXPECT_EQ(described.lfHeight, -std::lround(10.0 * GetParam().dpi / 72));
}

INSTANTIATE_TEST_SUITE_P(Densities, DialogUnitsTest,
                         ::testing::Values(Density{"smartphone5", 96},
                                           Density{"smartphone5-131", 131},
                                           Density{"smartphone5-192", 192}),
                         [](const auto& info) { return std::to_string(info.param.dpi); });

}  // namespace

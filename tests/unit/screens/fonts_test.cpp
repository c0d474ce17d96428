// Screen metrics read from the device's screen, and the four screen fonts at each density:
// their LOGFONTW as made, their creation into the AppContext and their deletion.
#include "screens/fonts.h"

#include "device/gdi.h"
#include "screens_fixture.h"
#include "store/app_context.h"

namespace {

struct Density {
    const char* profile;
    int dpi, lineUnit, iconUnit;
    LONG title, normal, small;  // lfHeight of each font
};

constexpr Density kDensities[] = {
    {"smartphone5", 96, 16, 32, -14, -13, -10},
    {"smartphone5-131", 131, 22, 44, -20, -18, -14},
    {"smartphone5-192", 192, 32, 64, -29, -26, -21},  // the text fits its row of 32
};

void PrintTo(const Density& d, std::ostream* out) {
    *out << d.profile;
}

class DensityTest : public ScreensTest, public ::testing::WithParamInterface<Density> {
  protected:
    void TearDown() override {
        DeleteFonts();
        ScreensTest::TearDown();
    }
};

TEST_P(DensityTest, MetricsComeFromTheScreen) {
    const Density& d = GetParam();
    UseDevice(d.profile);
    InitScreenMetrics();
    EXPECT_EQ(screenMetrics.horizontalDpi, d.dpi);
    EXPECT_EQ(screenMetrics.verticalDpi, d.dpi);
    EXPECT_EQ(screenMetrics.lineUnit, d.lineUnit);
    EXPECT_EQ(screenMetrics.iconUnit, d.iconUnit);
}

// What a font was made from.
LOGFONTW Logfont(HFONT font) {
    LOGFONTW logfont{};
    EXPECT_EQ(GetObjectW(font, sizeof logfont, &logfont), static_cast<int>(sizeof logfont));
    return logfont;
}

// Zero except height, weight, underline and the face.
void ExpectScreenFont(HFONT font, LONG height, LONG weight, BYTE underline) {
    ASSERT_NE(font, nullptr);
    LOGFONTW f = Logfont(font);
    EXPECT_EQ(f.lfHeight, height);
    EXPECT_EQ(f.lfWeight, weight);
    EXPECT_EQ(f.lfUnderline, underline);
    EXPECT_EQ(std::u16string(f.lfFaceName), u"Nina");
    EXPECT_EQ(f.lfWidth, 0);
    EXPECT_EQ(f.lfEscapement, 0);
    EXPECT_EQ(f.lfOrientation, 0);
    EXPECT_EQ(f.lfItalic, 0);
    EXPECT_EQ(f.lfStrikeOut, 0);
    EXPECT_EQ(f.lfCharSet, 0);
    EXPECT_EQ(f.lfOutPrecision, 0);
    EXPECT_EQ(f.lfClipPrecision, 0);
    EXPECT_EQ(f.lfQuality, 0);
    EXPECT_EQ(f.lfPitchAndFamily, 0);
}

TEST_P(DensityTest, FontsHaveTheirHeightsAndFaces) {
    const Density& d = GetParam();
    UseDevice(d.profile);
    InitScreenMetrics();
    CreateFonts();
    ExpectScreenFont(appContext.titleFont, d.title, 600, 0);
    ExpectScreenFont(appContext.normalFont, d.normal, 400, 0);
    ExpectScreenFont(appContext.underlinedFont, d.normal, 400, 1);
    ExpectScreenFont(appContext.smallFont, d.small, 400, 0);
}

TEST_P(DensityTest, DeletingTheFontsLeavesNoneAlive) {
    UseDevice(GetParam().profile);
    InitScreenMetrics();
    int before = device::LiveGdiObjects();
    CreateFonts();
    EXPECT_EQ(device::LiveGdiObjects(), before + 4);
    DeleteFonts();
    EXPECT_EQ(device::LiveGdiObjects(), before);
    EXPECT_EQ(appContext.titleFont, nullptr);
    EXPECT_EQ(appContext.normalFont, nullptr);
    EXPECT_EQ(appContext.underlinedFont, nullptr);
    EXPECT_EQ(appContext.smallFont, nullptr);
    DeleteFonts();  // nothing left to delete: no harm
    EXPECT_EQ(device::LiveGdiObjects(), before);
}

INSTANTIATE_TEST_SUITE_P(Screens, DensityTest, ::testing::ValuesIn(kDensities),
                         [](const auto& info) { return std::to_string(info.param.dpi); });

// Below 93 dpi the line-unit factor is 0, which asks for the platform's default height.
TEST_F(ScreensTest, FontHeightIsZeroBelowNinetyThreeDpi) {
    UseDevice("smartphone5");
    UseDpi(92);
    EXPECT_EQ(screenMetrics.lineUnit, 15);
    EXPECT_EQ(FontHeight(10), 0);
}

// A dpi already known is not read again: the units follow it, not the screen.
TEST_F(ScreensTest, KnownDpiIsNotReadAgain) {
    UseDevice("smartphone5");
    screenMetrics = ScreenMetrics{131, 131, 0, 0};
    InitScreenMetrics();
    EXPECT_EQ(screenMetrics.horizontalDpi, 131);
    EXPECT_EQ(screenMetrics.lineUnit, 22);
    EXPECT_EQ(screenMetrics.iconUnit, 44);
}

}  // namespace

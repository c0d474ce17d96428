// The layouts of the main window, the Time change and the About dialog: every control's
// rectangle at 96, 131 and 192 dpi, with and without the usage bar's row, upright and wide.
#include "screens/layouts.h"

#include "accounting/counter_record.h"
#include "resources/resource_ids.h"
#include "screens_fixture.h"

namespace {

// These 25 ids are what MakeDialog creates for the main window. The ten places in a table such as
// kBarAt96 and the fifteen from FolderRows add up to the same 25, so an id added here needs a
// place in both the bar and no-bar tables.
const std::initializer_list<int> kMainWindowControls = {
    1024, 1039, 1010, 1011, 1021, 1012, 1013, 1014, 1025, 1040, 1015, 1016, 1017,
    1018, 1019, 1041, 1042, 1038, 1043, 1044, 1045, 1046, 1047, 1048, 1049};

// The five folder rows from `firstY`, each `step` below the one above, with both icons.
std::vector<Place> FolderRows(int firstY, int step, int iconX, int rowX, int rowWidth,
                              int rowHeight) {
    // The three arrays are read with one index: entry i is a row, its small icon and its large
    // icon. The ids don't run in numeric order, since 1038 is the third row's small icon, so
    // sorting them would pair icons with the wrong rows.
    const int rows[] = {1015, 1016, 1017, 1018, 1019};
    const int small[] = {1041, 1042, 1038, 1043, 1044};
    const int large[] = {1045, 1046, 1047, 1048, 1049};
    std::vector<Place> places;
    for (int i = 0; i < 5; ++i) {
        int y = firstY + i * step;
        // Both icons share one corner, and their sizes stay 16 and 24 pixels at every dpi; only
        // positions scale.
        places.push_back({small[i], iconX, y, 16, 16});
        places.push_back({large[i], iconX, y, 24, 24});
        places.push_back({rows[i], rowX, y, rowWidth, rowHeight});
    }
    return places;
}

// The first table is taken by value, so the shared constants stay unchanged and kNoBarAt96 can
// serve two cases.
std::vector<Place> Join(std::vector<Place> a, const std::vector<Place>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The allowance chooses between the layouts: 500 gives the bar its row, while 0 and -5 both leave
// it out.
struct MainCase {
    const char* name;
    int dpi, clientWidth, allowance;
    std::vector<Place> places;
};

// GoogleTest finds this by overload and prints the case's name in place of its raw bytes.
void PrintTo(const MainCase& c, std::ostream* out) {
    *out << c.name;
}

class MainWindowLayoutTest : public ScreensTest, public ::testing::WithParamInterface<MainCase> {};

TEST_P(MainWindowLayoutTest, ControlsLandWhereTheUnitsPutThem) {
    const MainCase& c = GetParam();
    UseDevice("smartphone5");
    UseDpi(c.dpi);
    // The allowance has to be in the record before LayoutMainWindow runs, because no argument
    // carries it.
    counterRecord.monthlyAllowance = c.allowance;
    // The height stays 268 even at 192 dpi, where the last row is expected at 315 + 4 * 43 = 487.
    // Vertical positions follow the units and are not cut to the client area.
    MakeDialog(c.clientWidth, 268, kMainWindowControls);
    LayoutMainWindow(dialog_);
    ExpectPlaces(c.places);
}

// L = 16: the bar at 63 is 12 high and has a gap of L/3 = 5 on both sides, so the next row starts
// at 63 + 12 + 5 = 80.
const std::vector<Place> kBarAt96 = {
    {1024, 16, 5, 224, 16}, {1039, 5, 23, 160, 1},   {1010, 5, 25, 235, 16},
    {1011, 5, 42, 235, 16}, {1021, 8, 63, 224, 12},  {1012, 5, 80, 235, 16},
    {1013, 5, 97, 235, 12}, {1014, 5, 110, 235, 12}, {1025, 16, 134, 224, 16},
    {1040, 5, 152, 160, 1},
};

// Without the bar, the rows below it move up; the bar stays where it was (never moved: 1 x 1).
const std::vector<Place> kNoBarAt96 = {
    {1024, 16, 5, 224, 16}, {1039, 5, 23, 160, 1},  {1010, 5, 25, 235, 16},
    {1011, 5, 42, 235, 16}, {1021, 0, 0, 1, 1},     {1012, 5, 59, 235, 16},
    {1013, 5, 76, 235, 12}, {1014, 5, 89, 235, 12}, {1025, 16, 113, 224, 16},
    {1040, 5, 131, 160, 1},
};

// L = 22: L/3 7, L/6 3, L/10 2, L/2 11, 3L/4 16, 4L/5 17, 5L/4 27; large icons (S = 24).
const std::vector<Place> kBarAt131 = {
    {1024, 22, 7, 218, 22},  {1039, 7, 32, 160, 1},   {1010, 7, 35, 233, 22},
    {1011, 7, 59, 233, 22},  {1021, 11, 88, 218, 16}, {1012, 7, 111, 233, 22},
    {1013, 7, 135, 233, 17}, {1014, 7, 154, 233, 17}, {1025, 22, 187, 218, 22},
    {1040, 7, 212, 160, 1},
};

// L = 32: L/3 10, L/6 5, L/10 3, L/2 16, 3L/4 24, 4L/5 25, 5L/4 40.
const std::vector<Place> kBarAt192 = {
    {1024, 32, 10, 448, 32},  {1039, 10, 47, 160, 1},   {1010, 10, 51, 470, 32},
    {1011, 10, 86, 470, 32},  {1021, 16, 128, 448, 24}, {1012, 10, 162, 470, 32},
    {1013, 10, 197, 470, 25}, {1014, 10, 225, 470, 25}, {1025, 32, 274, 448, 32},
    {1040, 10, 311, 160, 1},
};

// Below the missing bar everything stands 41 higher than in kBarAt192: the bar's 24 and its two
// gaps of 10 go, and one plain gap of 3 takes their place.
const std::vector<Place> kNoBarAt192 = {
    {1024, 32, 10, 448, 32},  {1039, 10, 47, 160, 1},   {1010, 10, 51, 470, 32},
    {1011, 10, 86, 470, 32},  {1021, 0, 0, 1, 1},       {1012, 10, 121, 470, 32},
    {1013, 10, 156, 470, 25}, {1014, 10, 184, 470, 25}, {1025, 32, 233, 448, 32},
    {1040, 10, 270, 160, 1},
};

// A folder row starts after the icon and a gap of L/6, and ends at the right edge. At 96 dpi that
// is 5 + 16 + 2 = 23 with width 240 - 23 = 217; at 192 dpi the 24-pixel icon counts, giving 10 +
// 24 + 5 = 39 and 441. The step is the row's height plus L/10.
INSTANTIATE_TEST_SUITE_P(
    Densities, MainWindowLayoutTest,
    ::testing::Values(
        MainCase{"bar96", 96, 240, 500, Join(kBarAt96, FolderRows(154, 21, 5, 23, 217, 20))},
        MainCase{"noBar96", 96, 240, 0, Join(kNoBarAt96, FolderRows(133, 21, 5, 23, 217, 20))},
        MainCase{"negativeAllowance96", 96, 240, -5,
                 Join(kNoBarAt96, FolderRows(133, 21, 5, 23, 217, 20))},
        MainCase{"bar131", 131, 240, 500, Join(kBarAt131, FolderRows(215, 29, 7, 34, 206, 27))},
        MainCase{"bar192", 192, 480, 500, Join(kBarAt192, FolderRows(315, 43, 10, 39, 441, 40))},
        MainCase{"noBar192", 192, 480, 0, Join(kNoBarAt192, FolderRows(274, 43, 10, 39, 441, 40))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreensTest, LargeIconsReplaceTheSmallOnes) {
    UseDevice("smartphone5");
    MakeDialog(240, 268, kMainWindowControls);
    // Hidden first, so that finding them shown afterwards can only be the work of
    // SwitchToLargeIcons.
    for (int id : {1045, 1046, 1047, 1048, 1049}) ShowWindow(GetDlgItem(dialog_, id), SW_HIDE);
    SwitchToLargeIcons(dialog_);
    auto shown = [&](int id) {
        // The control's own style bit is read because IsWindowVisible would also depend on whether
        // the parent dialog is visible.
        return (GetWindowLongW(GetDlgItem(dialog_, id), GWL_STYLE) & WS_VISIBLE) != 0;
    };
    for (int id : {1041, 1042, 1038, 1043, 1044}) EXPECT_FALSE(shown(id)) << id;
    for (int id : {1045, 1046, 1047, 1048, 1049}) EXPECT_TRUE(shown(id)) << id;
}

// Used by both the Time change and the About suites. The client size is given apart from the
// screen's size in profileLines, so a case can vary one without the other.
struct DialogCase {
    const char* name;
    std::string profileLines;  // a wide screen is given by the profile
    int dpi, clientWidth, clientHeight;
    std::vector<Place> places;
};

void PrintTo(const DialogCase& c, std::ostream* out) {
    *out << c.name;
}

class TimeChangeLayoutTest : public ScreensTest,
                             public ::testing::WithParamInterface<DialogCase> {};

TEST_P(TimeChangeLayoutTest, ControlsLandWhereTheUnitsPutThem) {
    const DialogCase& c = GetParam();
    UseDevice("smartphone5", c.profileLines);
    UseDpi(c.dpi);
    MakeDialog(c.clientWidth, c.clientHeight, {1058, 1059, 1056, 1060, 1057, 1035, 1036});
    LayoutTimeChangeDialog(dialog_);
    ExpectPlaces(c.places);
}

// L = 16, I = 32: the text 1036 starts at 5 + 32 + 5 = 42 and keeps a margin of 5 on the right, so
// its width is 240 - 42 - 5 = 193. The full-width rows get 240 - 2 * 5 = 230.
const std::vector<Place> kTimeChangeUpright96 = {
    {1035, 5, 5, 32, 32},    {1036, 42, 3, 193, 40},  {1058, 5, 48, 230, 48},
    {1059, 5, 101, 230, 16}, {1056, 5, 118, 230, 20}, {1060, 5, 139, 230, 16},
    {1057, 5, 156, 230, 20},
};

// Only the widths follow a wider client area.
const std::vector<Place> kTimeChangeWide96 = {
    {1035, 5, 5, 32, 32},    {1036, 42, 3, 273, 40},  {1058, 5, 48, 310, 48},
    {1059, 5, 101, 310, 16}, {1056, 5, 118, 310, 20}, {1060, 5, 139, 310, 16},
    {1057, 5, 156, 310, 20},
};

// L = 32, I = 64: L/3 10, L/5 6, 5L/2 80, L/10 3.
const std::vector<Place> kTimeChangeUpright192 = {
    {1035, 10, 10, 64, 64},   {1036, 84, 6, 386, 80},   {1058, 10, 96, 460, 96},
    {1059, 10, 202, 460, 32}, {1056, 10, 237, 460, 36}, {1060, 10, 279, 460, 32},
    {1057, 10, 314, 460, 36},
};

// Each setting is a line of its own with its newline, as the text is added to the device's
// profile.
const char kWideScreen[] = "screenWidth=320\nscreenHeight=240\n";

INSTANTIATE_TEST_SUITE_P(
    Screens, TimeChangeLayoutTest,
    ::testing::Values(DialogCase{"upright96", "", 96, 240, 268, kTimeChangeUpright96},
                      DialogCase{"wide96", kWideScreen, 96, 320, 188, kTimeChangeWide96},
                      DialogCase{"upright192", "", 192, 480, 536, kTimeChangeUpright192}),
    [](const auto& info) { return std::string(info.param.name); });

class AboutLayoutTest : public ScreensTest, public ::testing::WithParamInterface<DialogCase> {};

// upright96 and wide96 have the same client area of 240 x 268 and differ only in the screen, so
// the move of 1029 from 228 to 270 shows that the layout goes by the screen. Upright, 268 - 38 - 2
// = 228 leaves L/7 = 2 below the text; wide, 268 + 2 = 270.
TEST_P(AboutLayoutTest, ControlsLandWhereTheUnitsPutThem) {
    const DialogCase& c = GetParam();
    UseDevice("smartphone5", c.profileLines);
    UseDpi(c.dpi);
    MakeDialog(c.clientWidth, c.clientHeight, {1036, 1035, 1029});
    LayoutAboutDialog(dialog_);
    ExpectPlaces(c.places);
}

// A wide screen puts the disclaimer just below the client area. L = 32, I = 64: 2L/7 9,
// L/7 4, 12L/5 76, L/5 6, 2L/5 12.
INSTANTIATE_TEST_SUITE_P(
    Screens, AboutLayoutTest,
    ::testing::Values(
        DialogCase{"upright96",
                   "",
                   96,
                   240,
                   268,
                   {{1035, 5, 5, 32, 32}, {1036, 37, 4, 203, 32}, {1029, 3, 228, 234, 38}}},
        DialogCase{"wide96",
                   kWideScreen,
                   96,
                   240,
                   268,
                   {{1035, 5, 5, 32, 32}, {1036, 37, 4, 203, 32}, {1029, 3, 270, 234, 38}}},
        DialogCase{"upright192",
                   "",
                   192,
                   480,
                   536,
                   {{1035, 10, 10, 64, 64}, {1036, 74, 9, 406, 64}, {1029, 6, 456, 468, 76}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

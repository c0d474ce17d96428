// The three dialogs as the screen shows them, at 96 and 192 dots per inch, upright and wide:
// the screen is composed while each is open and the controls that carry the look (the icon,
// the texts, the spinner) must show something there. With QUORVEL_SHOTS_DIR set, every screen
// is also written there as <case>.png to be looked at.
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "aygshell.h"
#include "device/display.h"
#include "dialogs_fixture.h"
#include "resources/resource_ids.h"
#include "screens/about_dialog.h"
#include "screens/options_dialog.h"
#include "screens/time_change_dialog.h"

namespace dialogs_test {
namespace {

// One picture to take: the device to start, the dialog to open on it, the controls to examine and
// the key that ends it.
struct LookCase {
    const char* name;
    const char* profile;
    // Added to the profile by StartDevice; an empty text adds nothing.
    const char* profileLines;
    UINT dialog;
    DLGPROC proc;
    bool mainWindowOpen;     // the screen fonts exist
    std::vector<int> drawn;  // controls whose place must not be one plain colour
    // Must be a key this dialog closes on: About stays open on VK_TSOFT2, so its cases use
    // VK_TSOFT1.
    UINT closingKey;
};

// GoogleTest finds this by the argument's namespace and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const LookCase& c, std::ostream* out) {
    *out << c.name;
}

// How many colours the screen shows inside `rect` (screen coordinates).
std::size_t ColoursIn(const device::ScreenImage& screen, const RECT& rect) {
    // A set keeps each pixel value once, so its size is the number of different colours.
    std::set<std::uint32_t> colours;
    // The rectangle is cut to the screen, with right and bottom exclusive: on a screen 240 high, a
    // control from 230 to 250 is read in rows 230 to 239. One wholly outside gives 0.
    for (int y = std::max(0, static_cast<int>(rect.top)); y < rect.bottom && y < screen.height;
         ++y) {
        for (int x = std::max(0, static_cast<int>(rect.left)); x < rect.right && x < screen.width;
             ++x)
            colours.insert(screen.at(x, y));
    }
    return colours.size();
}

class DialogLookTest : public ScreenDialogTest, public ::testing::WithParamInterface<LookCase> {};

// Opens the dialog on the case's own device, paints it, composes the screen and counts the colours
// in the place of each listed control.
TEST_P(DialogLookTest, ShowsItsControls) {
    const LookCase& c = GetParam();
    TearDown();
    StartDevice(c.profile, c.profileLines);
    if (c.mainWindowOpen) OpenMainWindowStandIn();
    // Needs the new device, whose clock it freezes. The fixed time keeps anything a dialog shows
    // of the clock the same on each run.
    StartFrom(MidPeriodRecord(), At(2007, 2, 10, 12, 34, 56));
    Play({Check([&c] {
              HWND dialog = CurrentDialog();
              // Paint messages wait until the queue has nothing else, and this check runs from a
              // posted message. UpdateWindow paints at once; it does not reach the children, so
              // each gets its own call before the screen is composed.
              UpdateWindow(dialog);
              for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
                   child = GetWindow(child, GW_HWNDNEXT))
                  UpdateWindow(child);
              UpdateWindow(SHFindMenuBar(dialog));
              device::ScreenImage screen = device::ComposeScreen();
              for (int id : c.drawn) {
                  // GetWindowRect gives screen coordinates, as ColoursIn expects. If the control
                  // is missing, the rectangle stays empty, the count is 0 and the check fails.
                  RECT rect{};
                  GetWindowRect(GetDlgItem(dialog, id), &rect);
                  // One colour means bare background; a second shows that something was drawn,
                  // though not that it is the right thing.
                  EXPECT_GE(ColoursIn(screen, rect), 2u) << "control " << id;
              }
              // EXPECT does not end the check, so the picture is written even when a control
              // failed above.
              if (const char* folder = std::getenv("QUORVEL_SHOTS_DIR")) {
                  std::filesystem::create_directories(folder);
                  std::string error;
                  EXPECT_TRUE(device::WritePng(
                      screen, std::filesystem::path(folder) / (std::string(c.name) + ".png"),
                      &error))
                      << error;
              }
          }),
          Key(c.closingKey)});
    EXPECT_EQ(RunDialog(c.dialog, c.proc), 0);
}

// Replaces the screen size in the profile, giving a screen wider than it is high.
const char kWide[] = "screenWidth=320\nscreenHeight=240\n";
const std::vector<int> kOptionsDrawn = {IDC_BILLING_DATE_LABEL, IDC_BILLING_DAY, IDC_ALLOWANCE,
                                        IDC_MESSAGES_LABEL};
const std::vector<int> kTimeChangeDrawn = {IDC_PROGRAM_ICON, IDC_HEADING, IDC_EXPLANATION,
                                           IDC_DATE_PICKER, IDC_TIME_PICKER};
// The wide About case lists only the icon and heading instead, since the disclaimer falls below
// the client area there.
const std::vector<int> kAboutDrawn = {IDC_PROGRAM_ICON, IDC_HEADING, IDC_DISCLAIMER};

INSTANTIATE_TEST_SUITE_P(
    Screens, DialogLookTest,
    ::testing::Values(LookCase{"options96", "smartphone5", "", IDD_OPTIONS, OptionsDialogProc, true,
                               kOptionsDrawn, VK_TSOFT2},
                      LookCase{"options192", "smartphone5-192", "", IDD_OPTIONS, OptionsDialogProc,
                               true, kOptionsDrawn, VK_TSOFT2},
                      LookCase{"time_change96", "smartphone5", "", IDD_TIME_CHANGE,
                               TimeChangeDialogProc, true, kTimeChangeDrawn, VK_TSOFT2},
                      LookCase{"time_change96_system_font", "smartphone5", "", IDD_TIME_CHANGE,
                               TimeChangeDialogProc, false, kTimeChangeDrawn, VK_TSOFT2},
                      LookCase{"time_change96_wide", "smartphone5", kWide, IDD_TIME_CHANGE,
                               TimeChangeDialogProc, true, kTimeChangeDrawn, VK_TSOFT2},
                      LookCase{"time_change192", "smartphone5-192", "", IDD_TIME_CHANGE,
                               TimeChangeDialogProc, true, kTimeChangeDrawn, VK_TSOFT2},
                      LookCase{"about96", "smartphone5", "", IDD_ABOUT, AboutDialogProc, true,
                               kAboutDrawn, VK_TSOFT1},
                      LookCase{"about96_wide",
                               "smartphone5",
                               kWide,
                               IDD_ABOUT,
                               AboutDialogProc,
                               true,
                               {IDC_PROGRAM_ICON, IDC_HEADING},
                               VK_TSOFT1},
                      LookCase{"about192", "smartphone5-192", "", IDD_ABOUT, AboutDialogProc, true,
                               kAboutDrawn, VK_TSOFT1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dialogs_test

// The About dialog: exactly the icon, the product line and the disclaimer, the single soft key
// "OK", the fonts it borrows, its layout upright and wide, and OK refreshing the main window
// before it closes.
#include "screens/about_dialog.h"

#include <string>

#include "aygshell.h"
#include "dialogs_fixture.h"
#include "resources/resource_ids.h"
#include "store/app_context.h"

namespace dialogs_test {
namespace {

// Drives the real About dialog procedure with a script. Play only posts the first step, and the
// steps run in the message loop of the dialog that RunDialog opens, so Play has to come first in
// each test.
class AboutDialogTest : public ScreenDialogTest {
  protected:
    void SetUp() override {
        ScreenDialogTest::SetUp();
        OpenMainWindowStandIn();
    }
};

TEST_F(AboutDialogTest, ShowsTheIconTheProductLineAndTheDisclaimerWithOneSoftKey) {
    Play({Check([] {
              HWND dialog = CurrentDialog();
              EXPECT_EQ(TextOf(dialog), u"About");
              std::vector<int> visible;
              // The walk follows the Z order, so the expected list fixes the order of the controls
              // as well as which ones are visible.
              for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
                   child = GetWindow(child, GW_HWNDNEXT)) {
                  if (IsWindowVisible(child)) visible.push_back(GetDlgCtrlID(child));
              }
              EXPECT_EQ(visible, (std::vector<int>{IDC_HEADING, IDC_PROGRAM_ICON, IDC_DISCLAIMER}));
              EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_HEADING)), u"Smartphone Quorvel v1.0b");
              EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_DISCLAIMER)),
                        u"The author disclaims any and all liability for consequences resulting "
                        u"from the use of this application.");
              EXPECT_NE(SendDlgItemMessageW(dialog, IDC_PROGRAM_ICON, STM_GETICON, 0, 0), 0);
              HWND bar = SHFindMenuBar(dialog);
              // A failed ASSERT leaves only this lambda. RunStep posted the key step before
              // calling the check, so the dialog is still closed.
              ASSERT_NE(bar, nullptr);
              auto menu = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETMENU, 0, 0));
              ASSERT_EQ(GetMenuItemCount(menu), 1);
              WCHAR key[16] = {};
              GetMenuStringW(menu, 0, key, 16, MF_BYPOSITION);
              EXPECT_EQ(std::u16string(key), u"OK");
              // Handles are compared, so a font that merely looks the same would fail.
              auto font = [dialog](int id) {
                  return reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, id, WM_GETFONT, 0, 0));
              };
              EXPECT_EQ(font(IDC_HEADING), appContext.normalFont);
              EXPECT_EQ(font(IDC_DISCLAIMER), appContext.smallFont);
          }),
          Key(VK_TSOFT1)});
    // EndForgottenDialog also ends a dialog with 0, but it records a failure, so a dialog left
    // open cannot pass here.
    EXPECT_EQ(RunDialog(IDD_ABOUT, AboutDialogProc), 0);
}

TEST_F(AboutDialogTest, OkRefreshesTheMainWindowThenCloses) {
    Play({Key(VK_TBACK), Key(VK_TSOFT2), Check([] {
              EXPECT_TRUE(IsWindow(CurrentDialog()));  // neither closes it
              EXPECT_EQ(SeenRefreshes().count, 0);
          }),
          Key(VK_TSOFT1)});
    EXPECT_EQ(RunDialog(IDD_ABOUT, AboutDialogProc), 0);
    // CurrentDialog keeps the old handle after the close, so this asks whether that window is
    // really gone.
    EXPECT_FALSE(IsWindow(CurrentDialog()));
    EXPECT_EQ(SeenRefreshes().count, 1);
    // MonthRowProc noted this when the row's text was set, which proves the refresh came before
    // the dialog was destroyed.
    EXPECT_TRUE(SeenRefreshes().dialogStillOpen);
    EXPECT_EQ(GetActiveWindow(), mainWindow_);
}

class AboutLayoutTest : public ScreenDialogTest,
                        public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(AboutLayoutTest, ControlsStandWhereTheUnitsPutThem) {
    const LayoutCase& c = GetParam();
    TearDown();
    StartDevice(c.profile, c.profileLines);
    OpenMainWindowStandIn();
    Play({Check([this, &c] {
              // PlaceOf looks the control up in the current dialog, so the places can be read only
              // while it is open.
              for (const auto& [id, place] : c.places) EXPECT_EQ(PlaceOf(id), place) << id;
          }),
          Key(VK_TSOFT1)});
    RunDialog(IDD_ABOUT, AboutDialogProc);
}

// A wide screen puts the disclaimer just below the client area (320 x 188 there).
INSTANTIATE_TEST_SUITE_P(
    About, AboutLayoutTest,
    ::testing::Values(
        LayoutCase{
            "upright96",
            "smartphone5",
            "",
            {{1035, "(5, 5, 32 x 32)"}, {1036, "(37, 4, 203 x 32)"}, {1029, "(3, 228, 234 x 38)"}}},
        LayoutCase{
            "wide96",
            "smartphone5",
            "screenWidth=320\nscreenHeight=240\n",
            {{1035, "(5, 5, 32 x 32)"}, {1036, "(37, 4, 283 x 32)"}, {1029, "(3, 190, 314 x 38)"}}},
        // L = 32, I = 64: 2L/7 9, L/7 4, 12L/5 76, L/5 6, 2L/5 12; 480 x 536.
        LayoutCase{"upright192",
                   "smartphone5-192",
                   "",
                   {{1035, "(10, 10, 64 x 64)"},
                    {1036, "(74, 9, 406 x 64)"},
                    {1029, "(6, 456, 468 x 76)"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dialogs_test

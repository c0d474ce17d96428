// The Time change dialog over the program's own main window, the hooks installed as start-up
// installs them: a billing check on a clock set back while the main window is open opens the
// dialog; Cancel resets the totals and the main window shows the zeroed figures at once.
#include <string>

#include "accounting/billing_period.h"
#include "dialogs_fixture.h"
#include "resources/resource_ids.h"
#include "screens/main_window.h"
#include "screens/screen_hook_setup.h"
#include "store/app_context.h"

namespace dialogs_test {
namespace {

std::u16string MainText(int id) {
    return TextOf(GetDlgItem(appContext.mainWindow, id));
}

TEST_F(ScreenDialogTest, CancelOverTheOpenMainWindowShowsTheZeroedFigures) {
    InstallScreenHooks();
    StartFrom(MidPeriodRecord(), At(2007, 3, 20, 9, 0, 0));
    HWND timeChange = nullptr;
    Play({Check([this] {
              EXPECT_EQ(MainText(IDC_MONTH), u"Month: 40 / 500");
              EXPECT_EQ(MainText(IDC_LAST_MONTH), u"Last Month: 30");
              // The clock set back into February; the next check point (a moved message,
              // say) finds it before the period. The steps after run in the dialog it opens.
              device_->FreezeClock(At(2007, 2, 10, 12, 0, 0));
              CheckBillingPeriod();
          }),
          Check([&timeChange] {
              timeChange = appContext.timeChangeDialog;
              ASSERT_NE(timeChange, nullptr);
              EXPECT_EQ(GetForegroundWindow(), timeChange);
              EXPECT_EQ(GetWindow(timeChange, GW_OWNER), nullptr);
          }),
          Key(VK_TSOFT2), Check([&timeChange] {
              EXPECT_FALSE(IsWindow(timeChange));
              EXPECT_EQ(MainText(IDC_DAY), u"Day: 0");
              EXPECT_EQ(MainText(IDC_MONTH), u"Month: 0 / 500");
              EXPECT_EQ(MainText(IDC_LAST_MONTH), u"Last Month: 0");
              EXPECT_EQ(MainText(IDC_LIFETIME), u"Lifetime: 100");
              EXPECT_EQ(GetActiveWindow(), appContext.mainWindow);  // back in front
          }),
          Key(VK_TSOFT1)});  // Done
    EXPECT_EQ(RunDialog(IDD_MAIN, MainWindowProc), 0);
    EXPECT_EQ(appContext.timeChangeDialog, nullptr);
    EXPECT_EQ(appContext.mainWindow, nullptr);
    ExpectRecordEverywhere(ResetOn(MidPeriodRecord(), 2007, 2, 10));
}

}  // namespace
}  // namespace dialogs_test

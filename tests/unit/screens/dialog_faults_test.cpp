// Each dialog ends at once, never shown, when the shell cannot make it full screen or cannot
// make its soft-key bar; the Time change dialog then records no handle and changes nothing.
#include <cstring>
#include <string>

#include "accounting/billing_period.h"
#include "accounting/screen_hooks.h"
#include "aygshell.h"
#include "device/shell.h"
#include "dialogs_fixture.h"
#include "resources/resource_ids.h"
#include "screens/about_dialog.h"
#include "screens/options_dialog.h"
#include "screens/time_change_dialog.h"
#include "store/app_context.h"

namespace dialogs_test {
namespace {

struct FaultCase {
    const char* name;
    UINT dialog;
    DLGPROC proc;
    device::ShellCall fault;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class DialogFaultTest : public ScreenDialogTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DialogFaultTest, EndsAtOnceWithNothingShown) {
    const FaultCase& c = GetParam();
    OpenMainWindowStandIn();
    StartFrom(MidPeriodRecord(), At(2007, 2, 10, 12, 0, 0));
    device::FailNextShellCall(c.fault);
    EXPECT_EQ(RunDialog(c.dialog, c.proc), 0);
    EXPECT_FALSE(DialogWasShown());
    EXPECT_FALSE(IsWindow(CurrentDialog()));
    EXPECT_EQ(SHFindMenuBar(CurrentDialog()), nullptr);
    EXPECT_EQ(appContext.timeChangeDialog, nullptr);
    EXPECT_EQ(SeenRefreshes().count, 0);
    CounterRecord want = MidPeriodRecord();
    EXPECT_EQ(DescribeRecord(counterRecord), DescribeRecord(want));
    EXPECT_EQ(GetActiveWindow(), mainWindow_);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, DialogFaultTest,
    ::testing::Values(
        FaultCase{"options_full_screen", IDD_OPTIONS, OptionsDialogProc,
                  device::ShellCall::InitDialog},
        FaultCase{"options_bar", IDD_OPTIONS, OptionsDialogProc, device::ShellCall::CreateMenuBar},
        FaultCase{"time_change_full_screen", IDD_TIME_CHANGE, TimeChangeDialogProc,
                  device::ShellCall::InitDialog},
        FaultCase{"time_change_bar", IDD_TIME_CHANGE, TimeChangeDialogProc,
                  device::ShellCall::CreateMenuBar},
        FaultCase{"about_full_screen", IDD_ABOUT, AboutDialogProc, device::ShellCall::InitDialog},
        FaultCase{"about_bar", IDD_ABOUT, AboutDialogProc, device::ShellCall::CreateMenuBar}),
    [](const auto& info) { return std::string(info.param.name); });

// Through the billing check: the failed dialog leaves the record as it was, and the next
// check on the early clock opens it again.
TEST_F(ScreenDialogTest, AFailedTimeChangeDialogOpensAgainOnTheNextEarlyCheck) {
    StartFrom(MidPeriodRecord(), At(2007, 2, 10, 12, 0, 0));
    static int opened = 0;
    opened = 0;
    SetScreenHooks(ScreenHooks{TimeChangeDialogOpen, BringTimeChangeDialogToFront,
                               [] {
                                   ++opened;
                                   OpenTimeChangeDialog();
                               },
                               nullptr, nullptr});
    device::FailNextShellCall(device::ShellCall::InitDialog);
    CheckBillingPeriod();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(appContext.timeChangeDialog, nullptr);
    CounterRecord want = MidPeriodRecord();
    EXPECT_EQ(DescribeRecord(counterRecord), DescribeRecord(want));
    Play({Check([] { EXPECT_NE(appContext.timeChangeDialog, nullptr); }), Key(VK_TSOFT2)});
    CheckBillingPeriod();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(counterRecord.periodTotal, 0);  // the second one was cancelled
}

}  // namespace
}  // namespace dialogs_test

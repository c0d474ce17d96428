// The Time change dialog, opened by the billing check on a clock set back before the current
// period: Update inside the period, still early and two periods on; Cancel with and without the
// main window; the picked date and time combined; a second early check; its layout upright and
// wide; its fonts with and without the main window.
#include "screens/time_change_dialog.h"

#include <cstring>
#include <string>

#include "accounting/billing_period.h"
#include "accounting/screen_hooks.h"
#include "commctrl.h"
#include "dialogs_fixture.h"
#include "resources/resource_ids.h"
#include "screens/main_window.h"
#include "store/app_context.h"

namespace dialogs_test {
namespace {

// Runs the billing check on a clock that lies before the stored period and plays a script into the
// dialog the check opens. The check reaches the dialog through the screen hooks, and one of them
// is wrapped here to count openings. Control returns to the test only when the dialog has closed,
// so what happens while it is open is tested inside the script's steps. The clock, the record in
// memory and in the file, and the refreshes seen are compared afterwards. The font and layout
// tests use the same open dialog to read its controls.
int opened = 0;

// The count goes up before the dialog opens, because the call returns only after it closes; a step
// inside the dialog can then already read 1.
void CountedOpen() {
    ++opened;
    OpenTimeChangeDialog();
}

bool MainWindowOpenForTest() {
    return appContext.mainWindow != nullptr;
}

// The hooks as start-up installs them, the opening counted.
void InstallHooks() {
    opened = 0;
    SetScreenHooks(ScreenHooks{TimeChangeDialogOpen, BringTimeChangeDialogToFront, CountedOpen,
                               MainWindowOpenForTest, RefreshMainWindow});
}

// Puts a value into a picker as the user would leave it.
void Pick(int id, const SYSTEMTIME& value) {
    // The message carries a pointer to a writable SYSTEMTIME, so the const value is copied first.
    // The copy may be local because the message is sent and handled before the call returns.
    SYSTEMTIME copy = value;
    EXPECT_TRUE(SendDlgItemMessageW(appContext.timeChangeDialog, id, DTM_SETSYSTEMTIME, GDT_VALID,
                                    reinterpret_cast<LPARAM>(&copy)));
}

SYSTEMTIME Now() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now;
}

// Early: the stored date is 20 March 2007 with billing day 15, the clock 10 February.
const SYSTEMTIME kEarlyClock = At(2007, 2, 10, 12, 0, 0);

class TimeChangeDialogTest : public ScreenDialogTest {
  protected:
    void SetUp() override {
        ScreenDialogTest::SetUp();
        InstallHooks();
        StartFrom(MidPeriodRecord(), kEarlyClock);
    }

    // The billing check on the early clock, with `script` played into the dialog it opens.
    void CheckWith(std::vector<Step> script) {
        // The script has to be waiting before the check starts, since the check does not return
        // while the dialog is open.
        Play(std::move(script));
        CheckBillingPeriod();
        // One opening is expected even when the clock set by Update is still early: the repeated
        // check must settle the record without asking again.
        EXPECT_EQ(opened, 1);
        // The handle must be cleared on closing, or a later check would take the dialog for still
        // open.
        EXPECT_EQ(appContext.timeChangeDialog, nullptr);
        EXPECT_FALSE(timeUpdateInProgress);
    }
};

// Describes the dialog just after opening: in front, with the date picker focused, and with no
// clock update marked as under way.
Step ExpectOpenState() {
    return Check([] {
        HWND dialog = appContext.timeChangeDialog;
        // Stops this step early, as the lines below need a real window.
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(timeUpdateInProgress);
        EXPECT_EQ(GetForegroundWindow(), dialog);
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_DATE_PICKER));
        WCHAR title[32] = {};
        GetWindowTextW(dialog, title, 32);
        EXPECT_EQ(std::u16string(title), u"Update Time");
    });
}

// Both pickers receive a full date and time, with misleading values in the halves that should be
// ignored, so that mixing them up gives a visibly wrong clock.
struct UpdateCase {
    const char* name;
    SYSTEMTIME date;   // left in the date picker
    SYSTEMTIME time;   // left in the time picker
    SYSTEMTIME clock;  // the clock afterwards
    bool reset;        // the totals were reset
};

void PrintTo(const UpdateCase& c, std::ostream* out) {
    *out << c.name;
}

class TimeChangeUpdateTest : public TimeChangeDialogTest,
                             public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(TimeChangeUpdateTest, SetsTheClockAndChecksThePeriodAgain) {
    const UpdateCase& c = GetParam();
    // The case is captured by reference, which works because the parameter outlives the modal run
    // inside CheckWith.
    CheckWith({ExpectOpenState(), Check([&c] {
                   Pick(IDC_DATE_PICKER, c.date);
                   Pick(IDC_TIME_PICKER, c.time);
               }),
               Key(VK_TSOFT1)});
    EXPECT_EQ(DescribeTime(Now()), DescribeTime(c.clock));
    CounterRecord want = MidPeriodRecord();
    // With billing day 15 the stored period began on 15 March. 25 March falls inside it and keeps
    // the totals; 1 March comes before it and 20 May after its end, so both reset them.
    if (c.reset) want = ResetOn(want, c.clock.wYear, c.clock.wMonth, c.clock.wDay);
    // The stored date follows the new clock even when the totals are kept, so it is set after the
    // optional reset.
    want.year = c.clock.wYear;
    want.month = c.clock.wMonth;
    want.day = c.clock.wDay;
    ExpectRecordEverywhere(want);
    EXPECT_EQ(SeenRefreshes().count, 0);
}

// The date picker's time part and the time picker's date part play no part.
INSTANTIATE_TEST_SUITE_P(
    TimeChange, TimeChangeUpdateTest,
    ::testing::Values(UpdateCase{"inside_the_period", At(2007, 3, 25, 23, 59, 58, 700),
                                 At(1999, 12, 31, 8, 30, 15, 400), At(2007, 3, 25, 8, 30, 15),
                                 false},
                      UpdateCase{"still_early", At(2007, 3, 1, 6, 0, 0), At(2030, 1, 1, 21, 5, 9),
                                 At(2007, 3, 1, 21, 5, 9), true},
                      UpdateCase{"two_periods_on", At(2007, 5, 20, 0, 0, 0),
                                 At(2007, 2, 10, 0, 0, 1), At(2007, 5, 20, 0, 0, 1), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeChangeDialogTest, ApplyPickedTimeTakesTheDateFromOnePickerAndTheTimeFromTheOther) {
    CheckWith({Check([] {
                   Pick(IDC_DATE_PICKER, At(2008, 2, 29, 23, 59, 59, 999));
                   Pick(IDC_TIME_PICKER, At(1999, 12, 31, 0, 0, 1, 500));
                   // Called directly, without pressing Update, to separate setting the clock from
                   // checking the period again: the clock moves, yet the total stays 40.
                   ApplyPickedTime(appContext.timeChangeDialog);
                   // 29 February exists in 2008 but not in 1999, so taking the year from the time
                   // picker would not even give a valid date.
                   EXPECT_EQ(DescribeTime(Now()), DescribeTime(At(2008, 2, 29, 0, 0, 1)));
                   EXPECT_EQ(counterRecord.periodTotal, 40);  // the clock only
               }),
               Key(VK_TSOFT2)});
}

// Digits typed into the time picker land in its first field, the hour.
TEST_F(TimeChangeDialogTest, TheTimePickerShowsHoursMinutesAndSeconds) {
    CheckWith({Check([] {
                   HWND picker = GetDlgItem(appContext.timeChangeDialog, IDC_TIME_PICKER);
                   SetFocus(picker);
                   SendMessageW(picker, WM_CHAR, u'0', 1);
                   SendMessageW(picker, WM_CHAR, u'8', 1);
               }),
               Key(VK_TSOFT1)});
    // The picker started from the clock's 12:00:00, so typing 08 changes the hour alone; the date
    // stays 10 February.
    EXPECT_EQ(DescribeTime(Now()), DescribeTime(At(2007, 2, 10, 8, 0, 0)));
}

TEST_F(TimeChangeDialogTest, CancelWithoutTheMainWindowResetsAndSavesOnly) {
    CheckWith({Key(VK_TSOFT2)});
    EXPECT_EQ(DescribeTime(Now()), DescribeTime(kEarlyClock));  // the clock unchanged
    // Cancel accepts the early clock as it is, and the new period is counted from 10 February.
    ExpectRecordEverywhere(ResetOn(MidPeriodRecord(), 2007, 2, 10));
    EXPECT_EQ(SeenRefreshes().count, 0);
    // The same day finds nothing more to do.
    CheckBillingPeriod();
    // The stored date now matches the clock, so the second check has no reason to ask and the
    // count stays at 1.
    EXPECT_EQ(opened, 1);
}

TEST_F(TimeChangeDialogTest, CancelWithTheMainWindowOpenShowsTheZeroedFigures) {
    // Must come before the check, because the main window's presence is looked up while the dialog
    // is being handled.
    OpenMainWindowStandIn();
    CheckWith({Key(VK_TSOFT2)});
    EXPECT_EQ(counterRecord.periodTotal, 0);
    EXPECT_EQ(RecordInFile().periodTotal, 0);
    EXPECT_EQ(SeenRefreshes().count, 1);
    // The refresh saw a total of 0, so it came after the reset and not before it.
    EXPECT_EQ(SeenRefreshes().periodTotal, 0);
}

TEST_F(TimeChangeDialogTest, ASecondEarlyCheckBringsTheOpenDialogToTheFront) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"TimeChangeOther";
    RegisterClassW(&wc);
    // A second visible window is needed to push the dialog behind something; otherwise it would be
    // in front already and the test would show nothing.
    HWND other = CreateWindowExW(0, u"TimeChangeOther", u"other", WS_POPUP | WS_VISIBLE, 0, 26, 240,
                                 268, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    CheckWith({Check([other] {
                   SetForegroundWindow(other);
                   ASSERT_EQ(GetForegroundWindow(), other);
                   // This check runs inside the dialog's own message loop, while the first check
                   // is still waiting. It must raise the open dialog and return, not open a second
                   // one on top.
                   CheckBillingPeriod();
                   EXPECT_EQ(GetForegroundWindow(), appContext.timeChangeDialog);
                   EXPECT_EQ(opened, 1);
                   CounterRecord want = MidPeriodRecord();
                   // While the question is still unanswered, the nested check may not reset or
                   // redate the record.
                   EXPECT_EQ(DescribeRecord(counterRecord), DescribeRecord(want));
               }),
               Key(VK_TSOFT2)});
    // The fixture does not know this window, so the test destroys it itself.
    DestroyWindow(other);
}

// Other commands and Back leave the dialog open: it closes through Update or Cancel only.
TEST_F(TimeChangeDialogTest, BackAndOtherCommandsDoNotCloseIt) {
    CheckWith({Key(VK_TBACK), Check([] {
                   // The standard OK and Cancel ids are sent directly, as a dialog manager might
                   // do for Enter or Escape. SendMessageW returns after handling, so the effect
                   // can be checked on the next lines.
                   SendMessageW(appContext.timeChangeDialog, WM_COMMAND, IDOK, 0);
                   SendMessageW(appContext.timeChangeDialog, WM_COMMAND, IDCANCEL, 0);
                   EXPECT_NE(appContext.timeChangeDialog, nullptr);
                   EXPECT_TRUE(IsWindow(appContext.timeChangeDialog));
                   EXPECT_EQ(counterRecord.periodTotal, 40);
               }),
               Key(VK_TSOFT2)});
}

// Opening clears the flag that a re-run of the check would act on.
TEST_F(TimeChangeDialogTest, OpeningClearsTheTimeUpdateFlag) {
    // Set before the dialog exists, so the false seen by the first step can only come from its
    // opening.
    timeUpdateInProgress = true;
    Play({Check([] {
              EXPECT_FALSE(timeUpdateInProgress);
              EXPECT_EQ(appContext.timeChangeDialog, CurrentDialog());
          }),
          Key(VK_TSOFT2)});
    // The procedure is run directly here, without the billing check or the hooks, so setting and
    // clearing the handle in `appContext` is left to the dialog itself.
    EXPECT_EQ(RunDialog(IDD_TIME_CHANGE, TimeChangeDialogProc), 0);
    EXPECT_EQ(appContext.timeChangeDialog, nullptr);
}

// A null result means that the control was given no font and draws with the system font.
HFONT FontOf(int id) {
    return reinterpret_cast<HFONT>(
        SendDlgItemMessageW(appContext.timeChangeDialog, id, WM_GETFONT, 0, 0));
}

// The fonts belong to `appContext`, and the comparison is by handle, so the dialog must use them
// directly and not make copies.
TEST_F(TimeChangeDialogTest, WithTheMainWindowOpenItBorrowsTheScreenFonts) {
    OpenMainWindowStandIn();
    CheckWith({Check([] {
                   EXPECT_EQ(FontOf(IDC_HEADING), appContext.titleFont);
                   for (int id : {IDC_EXPLANATION, IDC_DATE_LABEL, IDC_TIME_LABEL, IDC_DATE_PICKER,
                                  IDC_TIME_PICKER})
                       EXPECT_EQ(FontOf(id), appContext.normalFont) << id;
               }),
               Key(VK_TSOFT2)});
}

// Without the main window the controls are expected to get no font at all, hence null for every
// one of them.
TEST_F(TimeChangeDialogTest, WithTheMainWindowClosedItsTextsKeepTheSystemFont) {
    CheckWith({Check([] {
                   for (int id : {IDC_HEADING, IDC_EXPLANATION, IDC_DATE_LABEL, IDC_TIME_LABEL,
                                  IDC_DATE_PICKER, IDC_TIME_PICKER})
                       EXPECT_EQ(FontOf(id), nullptr) << id;
               }),
               Key(VK_TSOFT2)});
}

// Derives from the general fixture, not the one above, because the layout needs neither the hooks
// nor the billing check.
class TimeChangeLayoutTest : public ScreenDialogTest,
                             public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(TimeChangeLayoutTest, ControlsStandWhereTheUnitsPutThem) {
    const LayoutCase& c = GetParam();
    // The set-up has already started a device with the default profile. It is taken down by hand
    // so that the case's own profile can be started; the framework's usual tear-down then ends the
    // second device.
    TearDown();
    StartDevice(c.profile, c.profileLines);
    StartFrom(MidPeriodRecord(), kEarlyClock);
    Play({Check([this, &c] {
              // Places are compared as text in client coordinates, so a failure shows both
              // rectangles, and the id printed after them names the control.
              for (const auto& [id, place] : c.places) EXPECT_EQ(PlaceOf(id), place) << id;
          }),
          Key(VK_TSOFT2)});
    RunDialog(IDD_TIME_CHANGE, TimeChangeDialogProc);
}

// Widening the screen changes only the widths. At 320 wide with a margin of 5 on each side the
// full-width controls get 310, and the heading, which starts at 42 beside the icon, gets 273 and
// so ends at 315. At 192 dots per inch the margin is 10: 480 less 20 leaves 460, and the heading
// runs from 84 to 470.
INSTANTIATE_TEST_SUITE_P(
    TimeChange, TimeChangeLayoutTest,
    ::testing::Values(LayoutCase{"upright96",
                                 "smartphone5",
                                 "",
                                 {{1035, "(5, 5, 32 x 32)"},
                                  {1036, "(42, 3, 193 x 40)"},
                                  {1058, "(5, 48, 230 x 48)"},
                                  {1059, "(5, 101, 230 x 16)"},
                                  {1056, "(5, 118, 230 x 20)"},
                                  {1060, "(5, 139, 230 x 16)"},
                                  {1057, "(5, 156, 230 x 20)"}}},
                      LayoutCase{"wide96",
                                 "smartphone5",
                                 "screenWidth=320\nscreenHeight=240\n",
                                 {{1035, "(5, 5, 32 x 32)"},
                                  {1036, "(42, 3, 273 x 40)"},
                                  {1058, "(5, 48, 310 x 48)"},
                                  {1059, "(5, 101, 310 x 16)"},
                                  {1056, "(5, 118, 310 x 20)"},
                                  {1060, "(5, 139, 310 x 16)"},
                                  {1057, "(5, 156, 310 x 20)"}}},
                      // L = 32, I = 64: L/3 10, L/5 6, 5L/2 80, L/10 3; a client area 480 wide.
                      LayoutCase{"upright192",
                                 "smartphone5-192",
                                 "",
                                 {{1035, "(10, 10, 64 x 64)"},
                                  {1036, "(84, 6, 386 x 80)"},
                                  {1058, "(10, 96, 460 x 96)"},
                                  {1059, "(10, 202, 460 x 32)"},
                                  {1056, "(10, 237, 460 x 36)"},
                                  {1060, "(10, 279, 460 x 32)"},
                                  {1057, "(10, 314, 460 x 36)"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dialogs_test

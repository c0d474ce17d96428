// The Options dialog driven by the phone's keys: OK and Cancel, a changed billing day confirmed
// and refused, the spinner moved away and back, the allowance edited, emptied, typed past its
// length and past 32 bits, a record whose billing day has no row, and the fonts it sets.
#include "screens/options_dialog.h"

#include <climits>
#include <cstring>
#include <string>

#include "commctrl.h"
#include "dialogs_fixture.h"
#include "resources/resource_ids.h"
#include "store/app_context.h"

namespace dialogs_test {
namespace {

// Replaces the allowance as the user would: the edit focused, its text selected, typed over.
std::vector<Step> TypeAllowance(const std::u16string& digits) {
    // The steps are only collected here and run later, while the dialog is modal, so each lambda
    // looks up the dialog and the focused window at the moment it plays. A handle taken now would
    // belong to no open dialog.
    std::vector<Step> steps;
    steps.push_back(Check([] {
        HWND edit = GetDlgItem(CurrentDialog(), IDC_ALLOWANCE);
        SetFocus(edit);
        // The range 0 to -1 selects the whole text, so the first character typed replaces the old
        // allowance instead of being added to it.
        SendMessageW(edit, EM_SETSEL, 0, -1);
    }));
    if (digits.empty()) {
        // With no digit to type, nothing would replace the selection; one Backspace character
        // deletes it and leaves the edit empty.
        steps.push_back(Check([] { SendMessageW(GetFocus(), WM_CHAR, VK_BACK, 1); }));
    }
    for (char16_t digit : digits) {
        // The digit is captured by value because the loop variable is gone by the time the step
        // plays.
        steps.push_back(Check([digit] { SendMessageW(GetFocus(), WM_CHAR, digit, 1); }));
    }
    return steps;
}

class OptionsDialogTest : public ScreenDialogTest {
  protected:
    void SetUp() override {
        ScreenDialogTest::SetUp();
        OpenMainWindowStandIn();
        // The confirmed day changes expect totals reset on 22 March 2007, which is this clock's
        // date; change the two together.
        StartFrom(MidPeriodRecord(), At(2007, 3, 22, 10, 0, 0));
    }

    // The script is handed over before the dialog runs, because the modal call returns only once
    // the dialog has closed. A script must therefore end with a key that closes it. The result is
    // the dialog's own, and these tests expect 0 after OK and after Cancel alike.
    INT_PTR Run(std::vector<Step> script) {
        Play(std::move(script));
        return RunDialog(IDD_OPTIONS, OptionsDialogProc);
    }

    // A check that the message box in front carries the billing-day warning.
    static Step ExpectWarning(bool* seen) {
        // The step keeps the pointer and writes through it while the dialog runs, so the flag must
        // outlive the run. It lets the test tell that the step was really played.
        return Check([seen] {
            HWND box = GetActiveWindow();
            // A failed assertion leaves just this lambda, so `*seen` stays false and the caller's
            // own check of the flag fails as well.
            ASSERT_NE(box, CurrentDialog());
            EXPECT_EQ(TextOf(box), u"Quorvel");
            bool found = false;
            // The message is the text of one of the box's child windows, so all direct children
            // are searched rather than relying on a control id.
            for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                if (TextOf(child) ==
                    u"Changing billing date will reset the counter. Are you sure you want to "
                    u"continue?")
                    found = true;
            }
            EXPECT_TRUE(found);
            *seen = true;
        });
    }
};

// `first` is taken by value, so the case's own list can be extended and returned while `second` is
// copied in after it; the steps play in that order.
std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST_F(OptionsDialogTest, OpensWithTheStoredDayTheAllowanceTheTitleAndTheFonts) {
    EXPECT_EQ(Run({Check([] {
                       HWND dialog = CurrentDialog();
                       EXPECT_EQ(TextOf(dialog), u"Options");
                       HWND list = GetDlgItem(dialog, IDC_BILLING_DAY);
                       EXPECT_EQ(GetFocus(), list);
                       EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 31);
                       // Rows count from 0, so stored day 15 is row 14, and row 30 below reads 31.
                       EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 14);
                       WCHAR row[8] = {};
                       SendMessageW(list, LB_GETTEXT, 30, reinterpret_cast<LPARAM>(row));
                       EXPECT_EQ(std::u16string(row), u"31");
                       EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_ALLOWANCE)), u"500");
                       HWND spinner = GetDlgItem(dialog, IDC_BILLING_DAY_UPDOWN);
                       ASSERT_NE(spinner, nullptr);
                       // The up-down control must have the list as its buddy, since it is the
                       // list's selection that the arrow keys are expected to move.
                       EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spinner, UDM_GETBUDDY, 0, 0)),
                                 list);
                       // The low 16 bits of a window style belong to the control's class; the mask
                       // drops the general window bits, such as visible or child, from the
                       // comparison.
                       EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(spinner, GWL_STYLE)) & 0xFFFFu,
                                 0x267u);
                       // Font handles are compared, not font properties, so the controls must use
                       // the very fonts held in `appContext`.
                       auto font = [dialog](int id) {
                           return reinterpret_cast<HFONT>(
                               SendDlgItemMessageW(dialog, id, WM_GETFONT, 0, 0));
                       };
                       EXPECT_EQ(font(IDC_BILLING_DATE_LABEL), appContext.titleFont);
                       EXPECT_EQ(font(IDC_ALLOWANCE_LABEL), appContext.titleFont);
                       for (int id : {IDC_MESSAGES_LABEL, IDC_BILLING_DAY, IDC_ALLOWANCE})
                           EXPECT_EQ(font(id), appContext.normalFont) << id;
                   }),
                   Key(VK_TSOFT2)}),
              0);
}

// One way of leaving through OK and the record it should produce. The script includes the key that
// presses OK, but not the answer to a warning, which the test adds when `warned` is set.
struct OkCase {
    const char* name;
    std::vector<Step> script;
    bool warned;  // the billing-day warning was shown
    int32_t billingDay, allowance;
    bool totalsReset;
};

// GoogleTest finds this function by its name and prints the case's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const OkCase& c, std::ostream* out) {
    *out << c.name;
}

class OptionsOkTest : public OptionsDialogTest, public ::testing::WithParamInterface<OkCase> {};

// Set by the warning step and shared by the tests below, so each test that reads it clears it
// first.
bool warned = false;

TEST_P(OptionsOkTest, StoresSavesRefreshesAndCloses) {
    const OkCase& c = GetParam();
    warned = false;
    // The parameter is const, so the script is copied before the warning steps are appended.
    std::vector<Step> script = c.script;
    if (c.warned) {
        script.push_back(ExpectWarning(&warned));
        script.push_back(Key(VK_TSOFT1));  // OK in the warning
    }
    EXPECT_EQ(Run(script), 0);
    // The handle of the finished dialog is still at hand here, but it must no longer name a
    // window.
    EXPECT_FALSE(IsWindow(CurrentDialog()));
    EXPECT_EQ(warned, c.warned);
    CounterRecord want =
        c.totalsReset ? ResetOn(MidPeriodRecord(), 2007, 3, 22) : MidPeriodRecord();
    // OK is expected to store 0 in `reserved` in every case, and the day and allowance are laid
    // over the record after any reset.
    want.reserved = 0;
    want.billingDay = c.billingDay;
    want.monthlyAllowance = c.allowance;
    ExpectRecordEverywhere(want);
    EXPECT_EQ(SeenRefreshes().count, 1);
    EXPECT_TRUE(SeenRefreshes().dialogStillOpen);  // refreshed before the dialog ends
    // The refresh must already have seen the final total, so the record has to be updated before
    // the main window is told.
    EXPECT_EQ(SeenRefreshes().periodTotal, want.periodTotal);
}

// Six characters more than the 19 the edit accepts.
const std::u16string kNines(25, u'9');

// In the away-and-back case the row goes 14, 15, 16, 15, 14, so the day equals the stored one at
// OK and no warning is due. The confirmed case focuses the list again first, because Right would
// otherwise go to the edit. 4294967296 is 2 to the power 32: cut to 32 bits it would become 0, so
// INT32_MAX shows that the value is limited instead.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionsOkTest,
    ::testing::Values(
        OkCase{"unchanged", {Key(VK_TSOFT1)}, false, 15, 500, false},
        OkCase{"new_allowance", Then(TypeAllowance(u"250"), {Key(VK_TSOFT1)}), false, 15, 250,
               false},
        OkCase{"empty_allowance", Then(TypeAllowance(u""), {Key(VK_TSOFT1)}), false, 15, 0, false},
        OkCase{"spinner_away_and_back",
               {Key(VK_RIGHT), Key(VK_RIGHT), Key(VK_LEFT), Key(VK_LEFT), Key(VK_TSOFT1)},
               false,
               15,
               500,
               false},
        OkCase{"new_day_confirmed",
               Then(TypeAllowance(u"300"),
                    {Check([] { SetFocus(GetDlgItem(CurrentDialog(), IDC_BILLING_DAY)); }),
                     Key(VK_RIGHT), Key(VK_TSOFT1)}),
               true, 16, 300, true},
        OkCase{"new_day_wrapping_to_31", {Key(VK_LEFT), Key(VK_TSOFT1)}, true, 14, 500, true},
        // Beyond its 19 characters the edit takes no more; 19 nines saturate at LONG's limit.
        OkCase{"long_number",
               Then(TypeAllowance(kNines), {Check([] {
                                                // Checked before OK closes the dialog: 25 nines were
                                                // sent and 19 were kept.
                                                EXPECT_EQ(GetWindowTextLengthW(GetDlgItem(
                                                              CurrentDialog(), IDC_ALLOWANCE)),
                                                          19);
                                            }),
                                            Key(VK_TSOFT1)}),
               false, 15, INT32_MAX, false},
        OkCase{"beyond_32_bits", Then(TypeAllowance(u"4294967296"), {Key(VK_TSOFT1)}), false, 15,
               INT32_MAX, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The right soft key is pressed twice with different effects: the first press answers the warning,
// the second cancels the dialog that is active again behind it.
TEST_F(OptionsDialogTest, ARefusedDayChangeKeepsTheDialogOpenAndTheRecordUntouched) {
    warned = false;
    EXPECT_EQ(Run({Key(VK_RIGHT), Key(VK_TSOFT1), ExpectWarning(&warned),
                   Key(VK_TSOFT2),  // Cancel in the warning
                   Check([] {
                       HWND dialog = CurrentDialog();
                       EXPECT_TRUE(IsWindow(dialog));
                       EXPECT_EQ(GetActiveWindow(), dialog);
                       // The user's choice is still there.
                       EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_BILLING_DAY, LB_GETCURSEL, 0, 0),
                                 15);
                   }),
                   Key(VK_TSOFT2)}),  // then Cancel the dialog
              0);
    EXPECT_TRUE(warned);
    // Nothing is overlaid on the expected record, not even `reserved`, because a refused OK must
    // not write at all.
    CounterRecord want = MidPeriodRecord();
    ExpectRecordEverywhere(want);
    EXPECT_EQ(SeenRefreshes().count, 0);
}

TEST_F(OptionsDialogTest, CancelDiscardsAChangedDayAndAllowance) {
    // The typed 77 must reach neither the record nor the main window once Cancel is pressed.
    std::vector<Step> script = TypeAllowance(u"77");
    script.push_back(Key(VK_TSOFT2));
    EXPECT_EQ(Run(script), 0);
    CounterRecord want = MidPeriodRecord();
    ExpectRecordEverywhere(want);
    EXPECT_EQ(SeenRefreshes().count, 0);
}

// A damaged record's billing day has no row: OK keeps that day rather than storing 0, and
// asks nothing.
class NoRowTest : public OptionsDialogTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(NoRowTest, OkKeepsTheStoredBillingDay) {
    const int32_t day = GetParam();
    CounterRecord damaged = MidPeriodRecord();
    damaged.billingDay = day;
    // Only the record in memory gets the odd day, so the file can hold that day at the end only if
    // OK saved it.
    counterRecord = damaged;
    EXPECT_EQ(Run({Check([] {
                       EXPECT_EQ(SendDlgItemMessageW(CurrentDialog(), IDC_BILLING_DAY, LB_GETCURSEL,
                                                     0, 0),
                                 LB_ERR);
                   }),
                   Key(VK_TSOFT1)}),
              0);
    EXPECT_EQ(counterRecord.billingDay, day);
    EXPECT_EQ(RecordInFile().billingDay, day);
    // 40 is the period total of the starting record; a reset would have made it 0.
    EXPECT_EQ(counterRecord.periodTotal, 40);  // no reset
    EXPECT_EQ(counterRecord.reserved, 0);
    EXPECT_EQ(SeenRefreshes().count, 1);
}

// 0 and 32 lie just outside the valid days 1 to 31. The extremes cover the step from day to row,
// where INT32_MIN minus 1 would overflow.
INSTANTIATE_TEST_SUITE_P(Options, NoRowTest, ::testing::Values(0, 32, 40, INT32_MIN, INT32_MAX));

// Back outside the edit takes the shell's default, which leaves a modal dialog in front.
TEST_F(OptionsDialogTest, BackOnTheSpinnerClosesNothing) {
    EXPECT_EQ(Run({Key(VK_TBACK), Check([] {
                       EXPECT_TRUE(IsWindow(CurrentDialog()));
                       EXPECT_EQ(GetForegroundWindow(), CurrentDialog());
                       EXPECT_EQ(GetFocus(), GetDlgItem(CurrentDialog(), IDC_BILLING_DAY));
                   }),
                   Key(VK_TSOFT1)}),
              0);
    // The single refresh comes from the final OK, so Back caused none.
    EXPECT_EQ(SeenRefreshes().count, 1);
}

TEST_F(OptionsDialogTest, BackInTheAllowanceDeletesACharacterAndClosesNothing) {
    EXPECT_EQ(Run({Check([] {
                       HWND edit = GetDlgItem(CurrentDialog(), IDC_ALLOWANCE);
                       SetFocus(edit);
                       // Equal ends put the caret after the third character with nothing selected,
                       // so Back removes the last 0 of 500 and leaves 50.
                       SendMessageW(edit, EM_SETSEL, 3, 3);
                   }),
                   Key(VK_TBACK), Check([] {
                       EXPECT_TRUE(IsWindow(CurrentDialog()));
                       EXPECT_EQ(TextOf(GetDlgItem(CurrentDialog(), IDC_ALLOWANCE)), u"50");
                   }),
                   Key(VK_TSOFT1)}),
              0);
    // OK stores the shortened text, which shows that Back edited the value and did not cancel the
    // edit.
    EXPECT_EQ(counterRecord.monthlyAllowance, 50);
}

}  // namespace
}  // namespace dialogs_test

// Test support for the program's dialogs: each case on a temporary device of its own with the
// program's resources embedded, the counter file in its place and the clock standing still. A
// script of keys and checks is played into the dialog's modal loop by a hidden driver window:
// keys go to the focused window as the device's keys do, and each step runs once the one
// before has been taken, inside whichever loop (the dialog's, a message box's, one a check
// opened) is running at that moment.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accounting/counter_record.h"
#include "program_dialog.h"
#include "system_time.h"
#include "temp_device.h"
#include "windows.h"

namespace dialogs_test {

// What the stand-in main window saw of RefreshMainWindow: each rewrite of its month row.
struct Refreshes {
    int count = 0;
    int32_t periodTotal = -1;      // of the record at the last refresh
    bool dialogStillOpen = false;  // the dialog had not ended yet at the last refresh
};
Refreshes& SeenRefreshes();

// One entry of a script: a key pressed, or a check run at that point.
struct Step {
    UINT key = 0;
    std::function<void()> check;
};
inline Step Key(UINT key) {
    return Step{key, nullptr};
}
inline Step Check(std::function<void()> check) {
    return Step{0, std::move(check)};
}

class ScreenDialogTest : public ::testing::Test {
  public:
    // What counter.dat holds now.
    static CounterRecord RecordInFile();

  protected:
    void SetUp() override { StartDevice("smartphone5"); }
    void TearDown() override;

    // A fresh device of `profile` (and `extraProfileLines` appended to its profile file), this
    // process attached as the program, its screen metrics computed from the screen.
    void StartDevice(const char* profile, const std::string& extraProfileLines = "");

    // Stands in for the open main window: its handle in the AppContext, the four fonts, and a
    // month row that counts the program's refreshes of it in SeenRefreshes.
    void OpenMainWindowStandIn();

    // Plays `script` into the next modal loop that runs.
    void Play(std::vector<Step> script);

    // Runs dialog template `id` modal with `proc`, owned by the stand-in main window if there
    // is one. Records the dialog and whether it was ever visible.
    INT_PTR RunDialog(UINT id, DLGPROC proc);

    // The record and the clock a case starts from; saved so that the file holds them.
    void StartFrom(const CounterRecord& record, const SYSTEMTIME& now);

    // A control's rectangle in the dialog's client area, as "(x, y, w x h)".
    std::string PlaceOf(int id) const;

    std::optional<test_support::TempDevice> device_;
    HWND mainWindow_ = nullptr;
    screens_test::GdiObjectCount gdiObjects_;
};

// Where a dialog's controls stand: id and "(x, y, w x h)" in its client area, on a device of
// `profile` with `profileLines` added (a wide screen is given so).
struct LayoutCase {
    const char* name;
    const char* profile;
    const char* profileLines;
    std::vector<std::pair<int, std::string>> places;
};
inline void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

using screens_test::TextOf;

// The dialog RunDialog is running (or ran last), and whether it was ever visible.
HWND CurrentDialog();
bool DialogWasShown();

// A record in the middle of a period: stored date 20 March 2007, billing day 15, allowance
// 500, period 40, last period 30, lifetime 100, 5 on the stored day, `reserved` 7.
CounterRecord MidPeriodRecord();

// The record with its totals reset on (year, month, day), as ResetTotals leaves it.
CounterRecord ResetOn(CounterRecord record, int year, int month, int day);

// Every word of a record, for comparisons that show what differs.
std::string DescribeRecord(const CounterRecord& record);

// The record in memory and the one in counter.dat are both `want`.
void ExpectRecordEverywhere(const CounterRecord& want);

std::string DescribeTime(const SYSTEMTIME& time);
std::string DescribeDate(const CounterRecord& record);

}  // namespace dialogs_test

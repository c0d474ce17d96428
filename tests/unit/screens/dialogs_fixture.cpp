// The dialogs' test device, the script driver and the stand-in main window.
#include "dialogs_fixture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "accounting/billing_period.h"
#include "accounting/counter_file.h"
#include "commctrl.h"
#include "device/channel.h"
#include "device/root.h"
#include "device/user.h"
#include "program_dialog.h"
#include "resources/resource_ids.h"
#include "screens/fonts.h"
#include "store/app_context.h"

namespace dialogs_test {
namespace {

// The driver plays one step at a time, `started` counting those begun. A key is queued as input
// with a note behind it; when the note is retrieved the key has been taken, and the next step is
// posted. Posted messages keep their order, so whatever the key made the shell post (a soft key's
// command) runs first, and the next step runs inside the loop that command opened, a message box's
// among them.
constexpr UINT kStep = WM_APP;          // posted: run step wParam of play lParam
constexpr UINT kKeyTaken = WM_APP + 1;  // input: the key before it has been taken

std::vector<Step> script;
std::size_t started = 0;
LPARAM play = 0;  // steps of an earlier play left in the queue are ignored
HWND driver = nullptr;
HWND currentDialog = nullptr;
bool dialogShown = false;
DLGPROC realProc = nullptr;

void QueueKey(UINT key) {
    EXPECT_TRUE(screens_test::PressKey(key)) << key;
}

// A dialog the script left open is ended, so that a faulty case fails instead of hanging.
void EndForgottenDialog() {
    HWND open = currentDialog != nullptr && IsWindow(currentDialog) ? currentDialog
                                                                    : appContext.timeChangeDialog;
    if (open != nullptr && IsWindow(open)) {
        ADD_FAILURE() << "the script ended with the dialog still open";
        HWND front = GetActiveWindow();
        if (front != open && front != nullptr) EndDialog(front, IDCANCEL);  // a message box
        EndDialog(open, 0);
    }
}

// The next step is posted before a check runs: a check that runs a loop of its own (a billing
// check opening the Time change dialog) has the steps after it run inside that loop.
void RunStep(std::size_t index) {
    if (index != started) return;  // a step of an earlier play
    started = index + 1;
    if (index >= script.size()) {
        EndForgottenDialog();
        return;
    }
    const Step& step = script[index];
    if (step.check) {
        PostMessageW(driver, kStep, index + 1, play);
        step.check();
        return;
    }
    QueueKey(step.key);
    device::QueueInputMessage(driver, kKeyTaken, index + 1, play);
}

LRESULT CALLBACK DriverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kStep:
            if (lParam == play) RunStep(wParam);
            return 0;
        case kKeyTaken:
            PostMessageW(window, kStep, wParam, lParam);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The stand-in main window's month row: RefreshMainWindow rewrites it once per refresh.
LRESULT CALLBACK MonthRowProc(HWND row, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) {
        Refreshes& seen = SeenRefreshes();
        ++seen.count;
        seen.periodTotal = counterRecord.periodTotal;
        seen.dialogStillOpen = currentDialog != nullptr && IsWindow(currentDialog);
    }
    return DefWindowProcW(row, message, wParam, lParam);
}

INT_PTR CALLBACK RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) currentDialog = dialog;
    if (IsWindowVisible(dialog)) dialogShown = true;
    INT_PTR result = realProc(dialog, message, wParam, lParam);
    if (IsWindowVisible(dialog)) dialogShown = true;
    return result;
}

}  // namespace

Refreshes& SeenRefreshes() {
    static Refreshes seen;
    return seen;
}

HWND CurrentDialog() {
    return currentDialog;
}

bool DialogWasShown() {
    return dialogShown;
}

void ScreenDialogTest::StartDevice(const char* profile, const std::string& extraProfileLines) {
    device_.emplace(test_support::DeviceSetup{"quorvel-dialogs", profile, nullptr});
    ASSERT_TRUE(device_->ok()) << device_->error();
    if (!extraProfileLines.empty()) {
        ASSERT_TRUE(device_->AddToProfile(extraProfileLines));
    }
    ASSERT_TRUE(device::AttachProcess(u"\\Program Files\\Quorvel\\Quorvel.exe"));
    screens_test::StartProgramState(ICC_WIN95_CLASSES | ICC_DATE_CLASSES);
    gdiObjects_.Start();
    timeUpdateInProgress = false;
    SeenRefreshes() = Refreshes{};
    script.clear();
    currentDialog = nullptr;
    dialogShown = false;

    WNDCLASSW wc{};
    wc.lpfnWndProc = DriverProc;
    wc.lpszClassName = u"DialogsTestDriver";
    RegisterClassW(&wc);  // fails harmlessly when an earlier case registered it
    wc.lpfnWndProc = MonthRowProc;
    wc.lpszClassName = u"DialogsTestMonthRow";
    RegisterClassW(&wc);
    driver = CreateWindowExW(0, u"DialogsTestDriver", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(driver, nullptr);
}

void ScreenDialogTest::TearDown() {
    if (mainWindow_ != nullptr) {
        DestroyWindow(mainWindow_);
        DeleteFonts();
    }
    DestroyWindow(driver);
    screens_test::DrainMessages();
    gdiObjects_.ExpectNoneLeft();
    screens_test::EndProgramState();
    counterRecord = CounterRecord{};
    timeUpdateInProgress = false;
    if (device::IsAttached()) device::DetachProcess();
    device_.reset();
}

void ScreenDialogTest::OpenMainWindowStandIn() {
    mainWindow_ = CreateWindowExW(0, u"DialogsTestDriver", u"Quorvel", WS_POPUP | WS_VISIBLE, 0, 0,
                                  240, 320, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mainWindow_, nullptr);
    HWND monthRow =
        CreateWindowExW(0, u"DialogsTestMonthRow", u"", WS_CHILD, 0, 0, 1, 1, mainWindow_,
                        reinterpret_cast<HMENU>(INT_PTR{IDC_MONTH}), nullptr, nullptr);
    ASSERT_NE(monthRow, nullptr);
    appContext.mainWindow = mainWindow_;
    CreateFonts();
}

void ScreenDialogTest::Play(std::vector<Step> steps) {
    script = std::move(steps);
    started = 0;
    ++play;
    PostMessageW(driver, kStep, 0, play);
}

INT_PTR ScreenDialogTest::RunDialog(UINT id, DLGPROC proc) {
    realProc = proc;
    return screens_test::RunDialogTemplate(id, mainWindow_, RecordingProc);
}

void ScreenDialogTest::StartFrom(const CounterRecord& record, const SYSTEMTIME& now) {
    device_->FreezeClock(now);
    counterRecord = record;
    SaveCounter();
}

CounterRecord ScreenDialogTest::RecordInFile() {
    CounterRecord record{};
    auto host = device::ToHostPath(counterPath);
    EXPECT_TRUE(host.has_value());
    std::ifstream file(*host, std::ios::binary);
    file.read(reinterpret_cast<char*>(&record), sizeof record);
    EXPECT_EQ(file.gcount(), static_cast<std::streamsize>(sizeof record));
    return record;
}

std::string ScreenDialogTest::PlaceOf(int id) const {
    return screens_test::PlaceOf(GetDlgItem(currentDialog, id));
}

CounterRecord MidPeriodRecord() {
    CounterRecord record{};
    record.year = 2007;
    record.month = 3;
    record.day = 20;
    record.dayTotals[19] = 5;
    record.periodTotal = 40;
    record.lastPeriodTotal = 30;
    record.lifetimeTotal = 100;
    record.reserved = 7;
    record.billingDay = 15;
    record.monthlyAllowance = 500;
    return record;
}

CounterRecord ResetOn(CounterRecord record, int year, int month, int day) {
    record.year = year;
    record.month = month;
    record.day = day;
    std::fill(std::begin(record.dayTotals), std::end(record.dayTotals), 0);
    record.periodTotal = 0;
    record.lastPeriodTotal = 0;
    return record;
}

std::string DescribeRecord(const CounterRecord& record) {
    std::string text = DescribeDate(record) + " days";
    for (int32_t total : record.dayTotals) text += " " + std::to_string(total);
    for (int32_t word : {record.periodTotal, record.lastPeriodTotal, record.lifetimeTotal,
                         record.reserved, record.billingDay, record.monthlyAllowance})
        text += " | " + std::to_string(word);
    return text;
}

void ExpectRecordEverywhere(const CounterRecord& want) {
    EXPECT_EQ(DescribeRecord(counterRecord), DescribeRecord(want)) << "in memory";
    EXPECT_EQ(DescribeRecord(ScreenDialogTest::RecordInFile()), DescribeRecord(want))
        << "in counter.dat";
}

std::string DescribeTime(const SYSTEMTIME& time) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", time.wYear, time.wMonth,
                  time.wDay, time.wHour, time.wMinute, time.wSecond, time.wMilliseconds);
    return text;
}

std::string DescribeDate(const CounterRecord& record) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", record.year, record.month, record.day);
    return text;
}

}  // namespace dialogs_test

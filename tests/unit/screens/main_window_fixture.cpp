// The main window's test fixture: a device per case, the window run modal while a timer of a
// window of the fixture's own hands out the script's steps.
#include "main_window_fixture.h"

#include "accounting/counter_record.h"
#include "commctrl.h"
#include "device/user.h"
#include "program_dialog.h"
#include "resources/resource_ids.h"
#include "screens/main_window.h"
#include "store/app_context.h"
#include "store/folder_table.h"
#include "store/start_messaging.h"
#include "store/store_session.h"

namespace main_window_test {
namespace {

constexpr UINT_PTR kStepTimer = 1;

std::deque<Step>& Steps() {
    static std::deque<Step> steps;
    return steps;
}

bool outOfSteps = false;
bool inStep = false;  // a step that runs a loop of its own gets no step nested in it
bool turnPosted = false;

// The window still open with nothing left to do: the case failed; end what is open.
void EndLeftOpen() {
    if (outOfSteps) return;
    outOfSteps = true;
    ADD_FAILURE() << "the main window is still open";
    if (PopupOpen()) device::QueueInputMessage(nullptr, WM_KEYDOWN, VK_LEFT, 1);
    HWND active = GetActiveWindow();
    if (active != nullptr && active != appContext.mainWindow) PostMessageW(active, WM_CLOSE, 0, 0);
    if (appContext.mainWindow != nullptr) PostMessageW(appContext.mainWindow, WM_CLOSE, 0, 0);
}

constexpr UINT kRunStep = WM_APP + 1;
// Idle turns of the loop a step may wait for its condition, or the window for its closing.
constexpr int kPatience = 20000;
int waited = 0;

// A tick posts the step's turn rather than running it: what the keys of the step before
// posted (the shell's soft-key requests) is then handled first, in the order it was posted.
LRESULT CALLBACK DriverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kStepTimer) {
        if (!inStep && !turnPosted) {
            turnPosted = true;
            PostMessageW(window, kRunStep, 0, 0);
        }
        return 0;
    }
    if (message != kRunStep) return DefWindowProcW(window, message, wParam, lParam);
    turnPosted = false;
    if (Steps().empty()) {
        if (appContext.mainWindow != nullptr && ++waited > kPatience) EndLeftOpen();
        return 0;
    }
    Step& next = Steps().front();
    if (next.ready && !next.ready()) {
        if (++waited > kPatience) {
            ADD_FAILURE() << "a step's condition never came; " << Steps().size() << " steps left";
            Steps().clear();
            EndLeftOpen();
        }
        return 0;
    }
    waited = 0;
    std::function<void()> act = std::move(next.act);
    Steps().pop_front();
    inStep = true;
    act();
    inStep = false;
    return 0;
}

}  // namespace

void MainWindowTest::UseDevice(const char* profile) {
    device_.emplace(test_support::DeviceSetup{"quorvel-main-window", profile,
                                              u"\\Program Files\\Quorvel\\Quorvel.exe"});
    ASSERT_TRUE(device_->ok()) << device_->error();
    device_->FreezeClock(SYSTEMTIME{2026, 6, 2, 9, 10, 0, 0, 0});
    // Every control class the program's screens use.
    screens_test::StartProgramState(ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS | ICC_DATE_CLASSES);
    SetDefaults(&counterRecord);
    folderTable = FolderTable{};
    WNDCLASSW wc{};
    wc.lpfnWndProc = DriverProc;
    wc.lpszClassName = u"MainWindowTestDriver";
    RegisterClassW(&wc);  // fails harmlessly when an earlier case registered it
    gdiObjects_.Start();
}

void MainWindowTest::TearDown() {
    if (storeStarted_) StopMessaging();
    storeSession = StoreSession{};
    screens_test::DrainMessages();
    if (device_) {
        EXPECT_EQ(appContext.titleFont, nullptr);
        EXPECT_EQ(appContext.normalFont, nullptr);
        EXPECT_EQ(appContext.underlinedFont, nullptr);
        EXPECT_EQ(appContext.smallFont, nullptr);
        gdiObjects_.ExpectNoneLeft();
    }
    device_.reset();
    screens_test::EndProgramState();
}

void MainWindowTest::Run(std::vector<Step> steps, DLGPROC procedure) {
    Steps().assign(std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
    outOfSteps = false;
    inStep = false;
    turnPosted = false;
    waited = 0;
    HWND driver = CreateWindowExW(0, u"MainWindowTestDriver", u"", WS_POPUP, 0, 0, 1, 1, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(driver, nullptr);
    SetTimer(driver, kStepTimer, 1, nullptr);
    screens_test::RunDialogTemplate(IDD_MAIN, nullptr,
                                    procedure != nullptr ? procedure : MainWindowProc);
    KillTimer(driver, kStepTimer);
    DestroyWindow(driver);
    EXPECT_TRUE(Steps().empty()) << Steps().size() << " steps left when the window closed";
    Steps().clear();
    EXPECT_EQ(appContext.mainWindow, nullptr);
}

void MainWindowTest::Press(UINT key) {
    screens_test::PressKey(key);
}

HWND MainWindowTest::Window() {
    return appContext.mainWindow;
}

HWND MainWindowTest::Item(int id) {
    return GetDlgItem(appContext.mainWindow, id);
}

std::u16string MainWindowTest::Text(int id) {
    return TextOf(Item(id));
}

std::vector<std::u16string> MainWindowTest::ActiveWindowTexts() {
    return screens_test::ChildTexts(GetActiveWindow());
}

void MainWindowTest::StartStore() {
    ASSERT_TRUE(StartMessaging());
    storeStarted_ = true;
}

bool BoxOpen() {
    HWND active = GetActiveWindow();
    return active != nullptr && active != appContext.mainWindow;
}

bool MainWindowActive() {
    return appContext.mainWindow != nullptr && GetActiveWindow() == appContext.mainWindow;
}

bool PopupOpen() {
    HWND popup = FindWindowW(u"#32768", nullptr);
    return popup != nullptr && IsWindowVisible(popup);
}

}  // namespace main_window_test

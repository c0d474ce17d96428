// The main window's test fixture: a device per case, the window run modal while a timer of a
// window of the fixture's own hands out the script's steps.
#include "main_window_fixture.h"

#include "accounting/counter_record.h"
#include "accounting/screen_hooks.h"
#include "commctrl.h"
#include "counter_place.h"
#include "device/gdi.h"
#include "device/user.h"
#include "resources/resource_ids.h"
#include "screens/main_window.h"
#include "screens/screen_metrics.h"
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
    // As the program's start-up does: every control class its screens use.
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                  ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS | ICC_DATE_CLASSES};
    InitCommonControlsEx(&controls);
    screenMetrics = ScreenMetrics{0, 0, 16, 32};
    InitScreenMetrics();
    appContext = AppContext{};
    appContext.instance = GetModuleHandleW(nullptr);
    SetScreenHooks(ScreenHooks{});
    test_support::PlaceCounterFile(u"\\Program Files\\Quorvel\\counter.dat");
    SetDefaults(&counterRecord);
    folderTable = FolderTable{};
    WNDCLASSW wc{};
    wc.lpfnWndProc = DriverProc;
    wc.lpszClassName = u"MainWindowTestDriver";
    RegisterClassW(&wc);  // fails harmlessly when an earlier case registered it
    gdiObjectsBefore_ = device::LiveGdiObjects();
}

void MainWindowTest::TearDown() {
    if (storeStarted_) StopMessaging();
    storeSession = StoreSession{};
    MSG drained;
    while (PeekMessageW(&drained, nullptr, 0, 0, PM_REMOVE)) {
    }
    if (device_) {
        EXPECT_EQ(appContext.titleFont, nullptr);
        EXPECT_EQ(appContext.normalFont, nullptr);
        EXPECT_EQ(appContext.underlinedFont, nullptr);
        EXPECT_EQ(appContext.smallFont, nullptr);
        EXPECT_EQ(device::LiveGdiObjects(), gdiObjectsBefore_) << "GDI objects left alive";
    }
    device_.reset();
    screenMetrics = ScreenMetrics{0, 0, 16, 32};
    appContext = AppContext{};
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
    HRSRC found = FindResourceW(appContext.instance, MAKEINTRESOURCEW(IDD_MAIN), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    auto* dialogTemplate =
        static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(appContext.instance, found)));
    DialogBoxIndirectParamW(appContext.instance, dialogTemplate, nullptr,
                            procedure != nullptr ? procedure : MainWindowProc, 0);
    KillTimer(driver, kStepTimer);
    DestroyWindow(driver);
    EXPECT_TRUE(Steps().empty()) << Steps().size() << " steps left when the window closed";
    Steps().clear();
    EXPECT_EQ(appContext.mainWindow, nullptr);
}

void MainWindowTest::Press(UINT key) {
    device::QueueInputMessage(nullptr, WM_KEYDOWN, key, 1);
    if (key == VK_TBACK) device::QueueInputMessage(nullptr, WM_CHAR, 0x1B, 1);
    device::QueueInputMessage(nullptr, WM_KEYUP, key, 1);
}

HWND MainWindowTest::Window() {
    return appContext.mainWindow;
}

HWND MainWindowTest::Item(int id) {
    return GetDlgItem(appContext.mainWindow, id);
}

std::u16string MainWindowTest::TextOf(HWND window) {
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::u16string MainWindowTest::Text(int id) {
    return TextOf(Item(id));
}

std::vector<std::u16string> MainWindowTest::ActiveWindowTexts() {
    std::vector<std::u16string> texts;
    HWND box = GetActiveWindow();
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        texts.push_back(TextOf(child));
    }
    return texts;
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

std::string PlaceOf(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    POINT origin{0, 0};
    ClientToScreen(GetParent(control), &origin);
    return "(" + std::to_string(rect.left - origin.x) + ", " + std::to_string(rect.top - origin.y) +
           ", " + std::to_string(rect.right - rect.left) + " x " +
           std::to_string(rect.bottom - rect.top) + ")";
}

}  // namespace main_window_test

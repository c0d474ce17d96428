// Test support for the main window: each case on a device of its own with the program's
// resources embedded into the test, the counter record and folder counts set by the case, and
// the window run as the resident receiver runs it - a modal dialog with no owner - while a
// script of steps drives it. A step runs whenever the loop that is running (the window's own, a
// message box's, a popup's) has nothing else to do, so a step can press keys, open a message
// box by its keys and have the next step answer it. Steps never nest: a tick that comes while
// a step runs a loop of its own (a screen capture waiting for its surfaces) is let pass.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "program_dialog.h"
#include "temp_device.h"
#include "windows.h"

namespace main_window_test {

// What a step does, once `ready` holds (always, when it has none).
struct Step {
    template <class Act>
    Step(Act act) : act(std::move(act)) {}  // NOLINT: a plain lambda is a step
    Step(std::function<bool()> ready, std::function<void()> act)
        : act(std::move(act)), ready(std::move(ready)) {}
    std::function<void()> act;
    std::function<bool()> ready;
};

// The step that waits for `ready`, then does `act`.
inline Step When(std::function<bool()> ready, std::function<void()> act) {
    return Step(std::move(ready), std::move(act));
}

// A window other than the main window is active: a message box.
bool BoxOpen();
// The main window is active again.
bool MainWindowActive();
// A popup menu is shown.
bool PopupOpen();

class MainWindowTest : public ::testing::Test {
  protected:
    void TearDown() override;

    // A fresh device of `profile`, this process attached as the program, screen metrics from
    // the profile's dots per inch, the counter record on 9 June 2026 (clock frozen there) with
    // a billing day of 1, and zero folder counts.
    void UseDevice(const char* profile = "smartphone5");

    // Opens the main window, runs `steps` in turn while it is open and returns once it has
    // closed. A step left over when the window closes, a step whose condition does not come
    // within some thousands of the loop's idle turns, or a window still open that long after
    // the last step, fails the case (the window is then ended). `procedure` stands in for the
    // main window's own when the case must watch its messages (it passes them on).
    void Run(std::vector<Step> steps, DLGPROC procedure = nullptr);

    // GetLocalTime gives `now` from here on.
    void FreezeClock(const SYSTEMTIME& now) { device_->FreezeClock(now); }

  public:
    // A key as the device's keys arrive: down, the character it may make, up.
    static void Press(UINT key);

    static HWND Window();
    static HWND Item(int id);
    static std::u16string Text(int id);
    static std::u16string TextOf(HWND window) { return screens_test::TextOf(window); }
    // The texts of the active window's controls (a message box's), in order.
    static std::vector<std::u16string> ActiveWindowTexts();

  protected:
    // The message store of the device, opened through the program's own start-up of it.
    void StartStore();

    std::optional<test_support::TempDevice> device_;
    screens_test::GdiObjectCount gdiObjects_;
    bool storeStarted_ = false;
};

using screens_test::PlaceOf;

}  // namespace main_window_test

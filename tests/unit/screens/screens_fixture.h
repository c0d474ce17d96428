// Test support for the screens: each case runs in its own temporary device root of a chosen
// profile, attached as a device process, with a plain window standing in for a dialog and
// child windows of the control ids it needs.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device/channel.h"
#include "device/root.h"
#include "program_dialog.h"
#include "screens/screen_metrics.h"
#include "temp_device.h"
#include "windows.h"

// A control's place: x, y, width, height in the client area of its dialog.
struct Place {
    int id, x, y, width, height;
};

inline LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

class ScreensTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (dialog_ != nullptr && IsWindow(dialog_)) DestroyWindow(dialog_);
        screens_test::DrainMessages();
        if (device::IsAttached()) device::DetachProcess();
        device_.reset();
        screenMetrics = ScreenMetrics{0, 0, 16, 32};
    }

    // A fresh device of `profile`, with `extraProfileLines` appended to its profile file, and
    // this process attached to it as the program.
    void UseDevice(const char* profile, const std::string& extraProfileLines = "") {
        device_.emplace(test_support::DeviceSetup{"quorvel-screens", profile, nullptr});
        ASSERT_TRUE(device_->ok()) << device_->error();
        if (!extraProfileLines.empty()) {
            ASSERT_TRUE(device_->AddToProfile(extraProfileLines));
        }
        ASSERT_TRUE(device::AttachProcess(u"\\Program Files\\Quorvel\\Quorvel.exe"));
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = u"ScreensTestPlain";
        RegisterClassW(&wc);  // fails harmlessly when an earlier case registered it
    }

    // Screen metrics as start-up computes them for a screen of `dpi` dots per inch.
    static void UseDpi(int dpi) {
        screenMetrics = ScreenMetrics{dpi, dpi, 0, 0};
        InitScreenMetrics();
    }

    // A top-level window with a client area of width x height, holding a child of each id.
    void MakeDialog(int width, int height, std::initializer_list<int> ids) {
        dialog_ = CreateWindowExW(0, u"ScreensTestPlain", u"", WS_POPUP, 0, 0, width, height,
                                  nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(dialog_, nullptr);
        for (int id : ids) {
            HWND child = CreateWindowExW(
                0, u"ScreensTestPlain", u"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, dialog_,
                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
            ASSERT_NE(child, nullptr);
        }
    }

    // Every control stands where `places` says, in the dialog's client coordinates.
    void ExpectPlaces(const std::vector<Place>& places) const;

    std::optional<test_support::TempDevice> device_;
    HWND dialog_ = nullptr;
};

inline void ScreensTest::ExpectPlaces(const std::vector<Place>& places) const {
    RECT dialogRect{};
    GetWindowRect(dialog_, &dialogRect);
    for (const Place& want : places) {
        RECT rect{};
        ASSERT_TRUE(GetWindowRect(GetDlgItem(dialog_, want.id), &rect)) << want.id;
        EXPECT_EQ(screens_test::Describe(rect.left - dialogRect.left, rect.top - dialogRect.top,
                                         rect.right - rect.left, rect.bottom - rect.top),
                  screens_test::Describe(want.x, want.y, want.width, want.height))
            << "control " << want.id;
    }
}

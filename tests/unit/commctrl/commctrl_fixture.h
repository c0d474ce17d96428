// Test support for the common controls: every case on a temporary device of its own, attached,
// with the controls' classes registered, and a parent window for the controls it makes.
#pragma once

#include <gtest/gtest.h>

#include "commctrl.h"
#include "temp_device_test.h"
#include "windows.h"

class CommctrlTest : public test_support::TempDeviceTest {
  protected:
    CommctrlTest()
        : TempDeviceTest(
              {.prefix = "quorvel-commctrl", .process = u"\\Windows\\commctrltest.exe"}) {}

    void SetUp() override {
        TempDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX),
                                  ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS | ICC_DATE_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&init));
    }

    void TearDown() override {
        if (parent_ != nullptr) DestroyWindow(parent_);
        MSG drained;
        while (PeekMessageW(&drained, nullptr, 0, 0, PM_REMOVE)) {
        }
        TempDeviceTest::TearDown();
    }

    HWND Parent() {
        if (parent_ == nullptr) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"CommctrlParent";
            RegisterClassW(&wc);
            parent_ = CreateWindowExW(0, u"CommctrlParent", u"parent", WS_POPUP, 0, 0, 240, 268,
                                      nullptr, nullptr, nullptr, nullptr);
        }
        return parent_;
    }

    // A child control of the parent window.
    HWND Control(LPCWSTR className, DWORD style, int width = 200, int height = 20, int id = 1) {
        return CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, width,
                               height, Parent(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               nullptr, nullptr);
    }

  private:
    HWND parent_ = nullptr;
};

// Test support for the window manager: each case gets its own temporary device root and is
// attached to it as a device process; the message log (message_log.h) records what windows
// receive.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "message_log.h"
#include "temp_device_test.h"
#include "windows.h"

using test_support::L;
using test_support::Log;
using test_support::Only;
using test_support::Received;
using test_support::RecordingProc;
using test_support::W;

class UserTest : public test_support::TempDeviceTest {
  protected:
    UserTest()
        : TempDeviceTest({.prefix = "quorvel-user",
                          .profile = nullptr,
                          .process = u"\\Windows\\usertest.exe"}) {}

    void SetUp() override {
        TempDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        Log().clear();
        RegisterOnce(u"Recording", RecordingProc);
    }

    void TearDown() override {
        for (HWND window : created_) {
            if (IsWindow(window)) DestroyWindow(window);
        }
        MSG drained;
        while (PeekMessageW(&drained, nullptr, 0, 0, PM_REMOVE)) {
        }
        TempDeviceTest::TearDown();
    }

    static void RegisterOnce(LPCWSTR name, WNDPROC procedure, int windowExtra = 0) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = procedure;
        wc.cbWndExtra = windowExtra;
        wc.lpszClassName = name;
        RegisterClassW(&wc);  // fails harmlessly when an earlier case registered it
    }

    HWND Create(LPCWSTR title, DWORD style = WS_POPUP, HWND parent = nullptr, int id = 0,
                LPCWSTR className = u"Recording") {
        HWND window =
            CreateWindowExW(0, className, title, style, 0, 0, 100, 50, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        if (window != nullptr && !(style & WS_CHILD)) created_.push_back(window);
        return window;
    }

    std::vector<HWND> created_;
};

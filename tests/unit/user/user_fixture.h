// Test support for the window manager: each case gets its own temporary device root and is
// attached to it as a device process; a window procedure that records what it receives.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "device/channel.h"
#include "device/root.h"
#include "windows.h"

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received&) const = default;
};

// Every message that reaches RecordingProc, in order.
inline std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
}

inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back({window, message, wParam, lParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

// The logged messages whose number is one of `messages`.
inline std::vector<Received> Only(std::initializer_list<UINT> messages) {
    std::vector<Received> picked;
    for (const Received& r : Log()) {
        for (UINT m : messages) {
            if (r.message == m) picked.push_back(r);
        }
    }
    return picked;
}

inline WPARAM W(HWND window) {
    return reinterpret_cast<WPARAM>(window);
}
inline LPARAM L(HWND window) {
    return reinterpret_cast<LPARAM>(window);
}

class UserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvel-user-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        device::UseRoot(root_);
        ASSERT_TRUE(device::AttachProcess(u"\\Windows\\usertest.exe"));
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
        device::DetachProcess();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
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

    std::filesystem::path root_;
    std::vector<HWND> created_;
};

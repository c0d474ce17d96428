// Test support for dialogs: each case gets its own temporary device (temp_device.h) of a chosen
// profile, attached as a device process; templates come from dialogs_test.rc, embedded into the
// test.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "temp_device.h"
#include "windows.h"

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override { StartDevice("smartphone5"); }

    void StartDevice(const std::string& profile) {
        device_.emplace(test_support::DeviceSetup{.prefix = "quorvel-dialogs",
                                                  .profile = profile.c_str(),
                                                  .process = u"\\Windows\\dialogtest.exe"});
        ASSERT_TRUE(device_->ok()) << device_->error();
    }

    void TearDown() override {
        for (HWND window : windows_) {
            if (IsWindow(window)) DestroyWindow(window);
        }
        MSG drained;
        while (PeekMessageW(&drained, nullptr, 0, 0, PM_REMOVE)) {
        }
        device_.reset();
    }

    // The bytes of dialog resource `id` of dialogs_test.rc.
    static std::span<const std::byte> Template(int id) {
        HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_DIALOG);
        if (found == nullptr) return {};
        const void* data = LockResource(LoadResource(nullptr, found));
        return {static_cast<const std::byte*>(data), SizeofResource(nullptr, found)};
    }

    static LPCDLGTEMPLATEW TemplatePointer(int id) {
        return reinterpret_cast<LPCDLGTEMPLATEW>(Template(id).data());
    }

    // Runs the loop as a modeless dialog's owner would, until nothing is left to do.
    static void Pump(HWND dialog) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageW(dialog, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }

    HWND Keep(HWND window) {
        windows_.push_back(window);
        return window;
    }

    std::optional<test_support::TempDevice> device_;
    std::vector<HWND> windows_;
};

// The control id of the window with the focus; 0 for none or a window that is no control.
inline int FocusedId() {
    HWND focus = GetFocus();
    return focus == nullptr ? 0 : GetDlgCtrlID(focus);
}

// A dialog procedure that handles nothing.
inline INT_PTR CALLBACK PassiveProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

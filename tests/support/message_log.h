// The message log of window tests: a window procedure that records every message it receives,
// and small ways to look at the record.
#pragma once

#include <initializer_list>
#include <vector>

#include "windows.h"

namespace test_support {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received&) const = default;
};

// Every message logged, in order; tests clear it where they start to look.
std::vector<Received>& Log();

// Logs the message, then leaves it to DefWindowProcW.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The logged messages whose number is one of `messages`.
std::vector<Received> Only(std::initializer_list<UINT> messages);

// A window handle as a message parameter.
inline WPARAM W(HWND window) {
    return reinterpret_cast<WPARAM>(window);
}
inline LPARAM L(HWND window) {
    return reinterpret_cast<LPARAM>(window);
}

}  // namespace test_support

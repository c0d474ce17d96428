// The screens' shared test support: start-up state, dialogs run modal, keys, texts, places
// and the GDI count.
#include "program_dialog.h"

#include <gtest/gtest.h>

#include "accounting/screen_hooks.h"
#include "commctrl.h"
#include "counter_place.h"
#include "device/gdi.h"
#include "device/user.h"
#include "screens/screen_metrics.h"
#include "store/app_context.h"

namespace screens_test {

// Puts the process-wide state the dialogs read into a known condition, drives a dialog through it
// and turns what is on screen into strings that tests can compare. StartProgramState must run
// before RunDialogTemplate, which finds its resources through `appContext.instance`. Keys go into
// the device's input queue and are handled by whichever message loop runs next. EndProgramState
// then clears the hooks, context and metrics for the next case.
void StartProgramState(DWORD controlClasses) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), controlClasses};
    InitCommonControlsEx(&controls);
    screenMetrics = ScreenMetrics{0, 0, 16, 32};
    InitScreenMetrics();
    // The whole context is replaced first; setting the instance earlier would lose it.
    appContext = AppContext{};
    appContext.instance = GetModuleHandleW(nullptr);
    SetScreenHooks(ScreenHooks{});
    test_support::PlaceCounterFile(u"\\Program Files\\Quorvel\\counter.dat");
}

void EndProgramState() {
    SetScreenHooks(ScreenHooks{});
    appContext = AppContext{};
    screenMetrics = ScreenMetrics{0, 0, 16, 32};
}

INT_PTR RunDialogTemplate(UINT id, HWND owner, DLGPROC procedure) {
    HRSRC found = FindResourceW(appContext.instance, MAKEINTRESOURCEW(id), RT_DIALOG);
    EXPECT_NE(found, nullptr) << "dialog template " << id;
    // EXPECT does not leave the function, and ASSERT cannot be used where a value is returned, so
    // the missing template is handled by hand.
    if (found == nullptr) return -1;
    auto* dialogTemplate =
        static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(appContext.instance, found)));
    return DialogBoxIndirectParamW(appContext.instance, dialogTemplate, owner, procedure, 0);
}

bool PressKey(UINT key) {
    const bool taken = device::QueueInputMessage(nullptr, WM_KEYDOWN, key, 1);
    if (key == VK_TBACK) device::QueueInputMessage(nullptr, WM_CHAR, 0x1B, 1);
    device::QueueInputMessage(nullptr, WM_KEYUP, key, 1);
    return taken;
}

void DrainMessages() {
    MSG drained;
    // Messages are taken out without being dispatched, so no window procedure handles them.
    while (PeekMessageW(&drained, nullptr, 0, 0, PM_REMOVE)) {
    }
}

std::u16string TextOf(HWND window) {
    // Texts beyond 255 characters are cut; a failed read gives an empty string.
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::vector<std::u16string> ChildTexts(HWND window) {
    std::vector<std::u16string> texts;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        texts.push_back(TextOf(child));
    }
    return texts;
}

std::string Describe(int x, int y, int width, int height) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(width) +
           " x " + std::to_string(height) + ")";
}

std::string PlaceOf(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    // Window rectangles are in screen coordinates, so the parent's client origin is subtracted:
    // left 15 with an origin at 10 gives 5.
    POINT origin{0, 0};
    ClientToScreen(GetParent(control), &origin);
    return Describe(rect.left - origin.x, rect.top - origin.y, rect.right - rect.left,
                    rect.bottom - rect.top);
}

void GdiObjectCount::Start() {
    atStart_ = device::LiveGdiObjects();
}

void GdiObjectCount::ExpectNoneLeft() const {
    // Fewer objects than at the start fail too.
    EXPECT_EQ(device::LiveGdiObjects(), atStart_) << "GDI objects left alive";
}

}  // namespace screens_test

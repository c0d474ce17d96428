// Window painting figures: a full repaint, through the window manager, of a full-screen window
// holding ten static controls with text. Each iteration invalidates the window and every control
// (with erase) and runs the message loop until nothing is left, so it takes in the WM_PAINT
// generation, WM_ERASEBKGND with the class brush, each control's own painting in its parent's
// surface and the display's change notice. At 96 dpi on 240 x 320 and at 192 dpi on 480 x 640.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

#include "control_texts.h"
#include "temp_device.h"
#include "windows.h"

namespace {

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// Runs the message loop until the queue, paint included, is empty; the messages taken.
int PumpUntilIdle() {
    MSG message;
    int taken = 0;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
        ++taken;
    }
    return taken;
}

void RepaintWindowWithTenStatics(benchmark::State& state, const char* profile, int line) {
    test_support::TempDevice device(
        {.prefix = "quorvel-paint-bench", .profile = profile, .process = u"\\Windows\\paint.exe"});
    if (!device.ok()) {
        state.SkipWithError(device.error().c_str());
        return;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = u"PaintBench";
    RegisterClassW(&wc);
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HWND frame = CreateWindowExW(0, u"PaintBench", u"Paint", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                 height, nullptr, nullptr, nullptr, nullptr);
    LOGFONTW log{};
    log.lfHeight = -(line * 13 / 16);
    std::memcpy(log.lfFaceName, u"Nina", sizeof(u"Nina"));
    HFONT font = CreateFontIndirectW(&log);
    std::array<HWND, bench::kControlTexts.size()> statics{};
    for (std::size_t i = 0; i < bench::kControlTexts.size(); ++i) {
        const int top = line / 3 + static_cast<int>(i) * (line + line / 4);
        statics[i] = CreateWindowExW(
            0, u"Static", bench::kControlTexts[i], WS_CHILD | WS_VISIBLE | SS_LEFT, line / 3, top,
            width - 2 * (line / 3), line, frame, nullptr, nullptr, nullptr);
        SendMessageW(statics[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    if (frame == nullptr || statics.back() == nullptr) {
        state.SkipWithError("the window could not be made");
        return;
    }
    PumpUntilIdle();
    int messages = 0;
    for (auto _ : state) {
        InvalidateRect(frame, nullptr, TRUE);
        for (HWND control : statics) InvalidateRect(control, nullptr, TRUE);
        messages = PumpUntilIdle();
    }
    state.counters["messages"] = messages;
    DestroyWindow(frame);
    DeleteObject(font);
    UnregisterClassW(u"PaintBench", nullptr);
}

void BM_RepaintWindowWithTenStatics96(benchmark::State& state) {
    RepaintWindowWithTenStatics(state, "smartphone5", 16);
}
BENCHMARK(BM_RepaintWindowWithTenStatics96)->Unit(benchmark::kMicrosecond);

void BM_RepaintWindowWithTenStatics192(benchmark::State& state) {
    RepaintWindowWithTenStatics(state, "smartphone5-192", 32);
}
BENCHMARK(BM_RepaintWindowWithTenStatics192)->Unit(benchmark::kMicrosecond);

}  // namespace

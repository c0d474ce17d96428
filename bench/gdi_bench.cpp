// Drawing figures: a full repaint of a 240 x 320 window holding ten text controls, drawn as a
// static control paints (a FillRect of its background and a DrawTextW of its text) straight into
// a window surface through a surface context, without the window manager (paint_bench takes
// that path); and the same at 192 dpi on a 480 x 640 surface. The time per repaint is the
// benchmark's time per iteration.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "control_texts.h"
#include "device/gdi.h"
#include "temp_device.h"
#include "windows.h"

namespace {

void RepaintTenTextControls(benchmark::State& state, const char* profile, int width, int height,
                            int line) {
    test_support::TempDevice device({.prefix = "quorvel-gdi-bench", .profile = profile});
    if (!device.ok()) {
        state.SkipWithError(device.error().c_str());
        return;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
    device::SurfaceView view{pixels.data(), width, height, width * 4};
    RECT all{0, 0, width, height};
    LOGFONTW log{};
    log.lfHeight = -(line * 13 / 16);
    log.lfWeight = FW_NORMAL;
    std::memcpy(log.lfFaceName, u"Nina", sizeof(u"Nina"));
    HFONT font = CreateFontIndirectW(&log);
    HBRUSH background = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    for (auto _ : state) {
        HDC dc = device::CreateSurfaceDC(view, POINT{0, 0}, std::span<const RECT>(&all, 1));
        FillRect(dc, &all, background);
        HGDIOBJ previous = SelectObject(dc, font);
        for (int i = 0; i < 10; ++i) {
            RECT control{line / 3, line / 3 + i * (line + line / 4), width - line / 3,
                         line / 3 + i * (line + line / 4) + line};
            FillRect(dc, &control, background);
            DrawTextW(dc, bench::kControlTexts[i], -1, &control,
                      DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        }
        SelectObject(dc, previous);
        device::DeleteSurfaceDC(dc);
        benchmark::DoNotOptimize(pixels.data());
    }
    DeleteObject(font);
}

void BM_RepaintTenTextControls96(benchmark::State& state) {
    RepaintTenTextControls(state, "smartphone5", 240, 320, 16);
}
BENCHMARK(BM_RepaintTenTextControls96)->Unit(benchmark::kMicrosecond);

void BM_RepaintTenTextControls192(benchmark::State& state) {
    RepaintTenTextControls(state, "pocketpc5-192", 480, 640, 32);
}
BENCHMARK(BM_RepaintTenTextControls192)->Unit(benchmark::kMicrosecond);

}  // namespace

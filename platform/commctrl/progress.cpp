// The progress bar, "msctls_progress32": a range (0 to 100 when created), a position always kept
// inside it, and a step (10) for PBM_STEPIT. Ranges are kept as full 32-bit values; the 16-bit
// messages (PBM_SETRANGE and the previous range they answer) see only the low halves.
#include <algorithm>
#include <cstdint>

#include "commctrl.h"
#include "common_controls.h"

namespace {

// Draws a progress bar and answers its messages, keeping one heap-allocated state per window in
// the window's extra bytes. The window procedure creates that state at WM_NCCREATE, hands it to
// the message helpers and frees it at WM_NCDESTROY. Range and position changes pass through one
// clamp, so painting can turn the position straight into a filled length. Setters only store
// values and invalidate the window; the drawing waits for WM_PAINT.
struct ProgressBar {
    int low = 0;
    int high = 100;
    int position = 0;
    int step = 10;
    COLORREF barColour = CLR_DEFAULT;
    COLORREF backgroundColour = CLR_DEFAULT;
};

// Null before WM_NCCREATE and after WM_NCDESTROY, as the extra bytes start at zero and are cleared
// at the end.
ProgressBar* BarOf(HWND window) {
    return reinterpret_cast<ProgressBar*>(GetWindowLongPtrW(window, 0));
}

// Takes 64 bits so that callers can pass a sum that would overflow an int. A reversed range yields
// its low limit, since std::clamp is undefined when the bounds are reversed.
int Clamped(const ProgressBar& bar, std::int64_t position) {
    if (bar.high < bar.low) return bar.low;
    return static_cast<int>(std::clamp<std::int64_t>(position, bar.low, bar.high));
}

LRESULT PackedRange(const ProgressBar& bar) {
    // Each limit is cut to 16 bits: a high limit of 70000 comes back as 4464.
    return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(bar.low), static_cast<WORD>(bar.high)));
}

LRESULT SetRange(HWND window, ProgressBar& bar, int low, int high) {
    // Must be read before the limits are overwritten.
    const LRESULT previous = PackedRange(bar);
    bar.low = low;
    bar.high = high;
    // The old position may lie outside the new limits: 80 becomes 50 when the range shrinks to
    // 0..50.
    bar.position = Clamped(bar, bar.position);
    InvalidateRect(window, nullptr, TRUE);
    return previous;
}

LRESULT MoveTo(HWND window, ProgressBar& bar, std::int64_t position) {
    const int previous = bar.position;
    bar.position = Clamped(bar, position);
    if (bar.position != previous) InvalidateRect(window, nullptr, TRUE);
    return previous;
}

// Past the upper limit the bar starts over from the lower one.
LRESULT StepIt(HWND window, ProgressBar& bar) {
    // With the defaults, 90 steps to 100 and stays there as a full bar; the next step gives 110
    // and restarts at 0. A negative step stops at the low limit through the clamp in MoveTo.
    const std::int64_t next = std::int64_t{bar.position} + bar.step;
    return MoveTo(window, bar, next > bar.high ? bar.low : next);
}

LRESULT GetRange(const ProgressBar& bar, WPARAM lowLimit, LPARAM range) {
    // The structure is optional; the return value carries just the one limit that lowLimit
    // selects.
    if (auto* out = reinterpret_cast<PBRANGE*>(range)) {
        out->iLow = bar.low;
        out->iHigh = bar.high;
    }
    return lowLimit ? bar.low : bar.high;
}

LRESULT SetColour(HWND window, COLORREF& slot, LPARAM colour) {
    const COLORREF previous = slot;
    slot = static_cast<COLORREF>(colour);
    InvalidateRect(window, nullptr, TRUE);
    return static_cast<LRESULT>(previous);
}

// The part of the length a position fills, from the low end.
int FilledLength(const ProgressBar& bar, int length) {
    // The span of two ints can exceed an int, hence 64 bits. An empty or reversed range gives 0
    // here, which also avoids dividing by zero.
    const std::int64_t span = std::int64_t{bar.high} - bar.low;
    if (span <= 0 || length <= 0) return 0;
    // Multiplies before dividing to keep the fraction: position 50 of 0..100 over 200 pixels fills
    // 100.
    return static_cast<int>((std::int64_t{bar.position} - bar.low) * length / span);
}

// PBS_SMOOTH fills one rectangle; otherwise whole blocks, two thirds of the bar's thickness
// wide with two pixels between them, as far as the position reaches.
void Paint(HWND window, const ProgressBar& bar) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    const bool vertical = style & PBS_VERTICAL;
    commctrl::FillColour(
        dc, client,
        bar.backgroundColour == CLR_DEFAULT ? commctrl::kWindowColour : bar.backgroundColour);
    const COLORREF fill = bar.barColour == CLR_DEFAULT ? commctrl::kHighlightColour : bar.barColour;
    const int length = vertical ? client.bottom : client.right;
    const int thickness = vertical ? client.right : client.bottom;
    const int filled = FilledLength(bar, length);
    // Maps a stretch measured from the low end to a rectangle. A vertical bar grows upwards: with
    // length 200, 0 to 50 becomes top 150, bottom 200.
    const auto part = [&](int from, int to) {
        return vertical ? RECT{0, length - to, thickness, length - from}
                        : RECT{from, 0, to, thickness};
    };
    if (style & PBS_SMOOTH) {
        commctrl::FillColour(dc, part(0, filled), fill);
    } else {
        const int block = std::max(2, thickness * 2 / 3);
        // A block is drawn only when it fits whole. At thickness 12 blocks are 8 wide and start
        // every 10 pixels, so 97 filled pixels show nine and 98 show ten.
        for (int at = 0; at + block <= filled; at += block + 2) {
            commctrl::FillColour(dc, part(at, at + block), fill);
        }
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK ProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ProgressBar* bar = BarOf(window);
    if (bar == nullptr) {
        // Messages can arrive before WM_NCCREATE, so they get default handling without any state.
        if (message != WM_NCCREATE) return DefWindowProcW(window, message, wParam, lParam);
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(new ProgressBar));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
        case PBM_SETRANGE:
            return SetRange(window, *bar, LOWORD(lParam), HIWORD(lParam));
        case PBM_SETRANGE32:
            return SetRange(window, *bar, static_cast<int>(wParam), static_cast<int>(lParam));
        case PBM_GETRANGE:
            return GetRange(*bar, wParam, lParam);
        case PBM_SETPOS:
            return MoveTo(window, *bar, static_cast<int>(wParam));
        case PBM_DELTAPOS:
            return MoveTo(window, *bar, std::int64_t{bar->position} + static_cast<int>(wParam));
        case PBM_GETPOS:
            return bar->position;
        case PBM_SETSTEP: {
            const int previous = bar->step;
            bar->step = static_cast<int>(wParam);
            return previous;
        }
        case PBM_STEPIT:
            return StepIt(window, *bar);
        case PBM_SETBARCOLOR:
            return SetColour(window, bar->barColour, lParam);
        case PBM_SETBKCOLOR:
            return SetColour(window, bar->backgroundColour, lParam);
        case WM_ERASEBKGND:
            return 1;  // the paint covers the whole bar
        case WM_PAINT:
            Paint(window, *bar);
            return 0;
        case WM_NCDESTROY:
            // Cleared before the delete so that a later message finds null, not freed memory.
            SetWindowLongPtrW(window, 0, 0);
            delete bar;
            return DefWindowProcW(window, message, wParam, lParam);
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

namespace commctrl {

bool RegisterProgressBar() {
    return RegisterControlClass(PROGRESS_CLASSW, ProgressProc, sizeof(LONG_PTR));
}

}  // namespace commctrl

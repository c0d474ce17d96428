// SetTimer and KillTimer. A due timer yields one WM_TIMER when the queue holds nothing else;
// missed periods are not made up.
#include "timers.h"

#include <algorithm>

#include "errhandlingapi.h"
#include "message_filter.h"
#include "user_state.h"
#include "winerror.h"

namespace user {
namespace {

MSG TimerMessage(const Timer& timer) {
    MSG message{};
    message.hwnd = timer.window;
    message.message = WM_TIMER;
    message.wParam = timer.id;
    message.lParam = reinterpret_cast<LPARAM>(timer.procedure);
    message.time = TickNow();
    return message;
}

}  // namespace

std::optional<MSG> TakeDueTimer(HWND filter, UINT filterMin, UINT filterMax, bool remove) {
    Clock::time_point now = Clock::now();
    Timer* due = nullptr;
    for (Timer& timer : State().timers) {
        if (timer.due > now || !PassesFilter(TimerMessage(timer), filter, filterMin, filterMax)) {
            continue;
        }
        if (due == nullptr || timer.due < due->due) due = &timer;
    }
    if (due == nullptr) return std::nullopt;
    MSG message = TimerMessage(*due);
    if (remove) due->due = now + due->elapse;
    return message;
}

int MillisecondsToNextTimer() {
    const std::vector<Timer>& timers = State().timers;
    if (timers.empty()) return -1;
    Clock::time_point next = timers.front().due;
    for (const Timer& timer : timers) next = std::min(next, timer.due);
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    return wait <= 0 ? 0 : static_cast<int>(std::min<long long>(wait, 0x7FFFFFFF));
}

void RemoveTimersOf(HWND window) {
    std::vector<Timer>& timers = State().timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const Timer& t) { return t.window == window; }),
                 timers.end());
}

TIMERPROC FindTimerProcedure(HWND window, UINT_PTR id, LPARAM procedure) {
    for (const Timer& timer : State().timers) {
        if (timer.window == window && timer.id == id &&
            reinterpret_cast<LPARAM>(timer.procedure) == procedure) {
            return timer.procedure;
        }
    }
    return nullptr;
}

}  // namespace user

using namespace user;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerProc) {
    EnsureStarted();
    if (window != nullptr && FindLocal(window) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    UserState& state = State();
    if (window == nullptr) id = state.nextTimerId++;
    auto elapseMs = std::chrono::milliseconds(std::max<UINT>(elapse, 1));
    for (Timer& timer : state.timers) {
        if (timer.window == window && timer.id == id) {
            timer.elapse = elapseMs;
            timer.procedure = timerProc;
            timer.due = Clock::now() + elapseMs;
            return id;
        }
    }
    state.timers.push_back(Timer{window, id, elapseMs, timerProc, Clock::now() + elapseMs});
    return window == nullptr ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    std::vector<Timer>& timers = State().timers;
    auto found = std::find_if(timers.begin(), timers.end(),
                              [&](const Timer& t) { return t.window == window && t.id == id; });
    if (found == timers.end()) return FALSE;
    timers.erase(found);
    return TRUE;
}

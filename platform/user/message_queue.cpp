// The message queue and loop: PostMessageW, PostQuitMessage, GetMessageW, PeekMessageW,
// TranslateMessage, DispatchMessageW. Retrieval order: posted messages, a pending quit, input,
// paint messages, and last due timers. When nothing is queued the loop pumps the process channel
// (whose handlers may queue messages or run other components' work) and then waits on it until the
// next timer is due. Nested loops share the one queue.
#include "message_queue.h"

#include <optional>

#include "device/channel.h"
#include "device/user.h"
#include "errhandlingapi.h"
#include "message_filter.h"
#include "remote_requests.h"
#include "timers.h"
#include "user_state.h"
#include "winerror.h"

namespace user {

bool CarriesPointer(UINT message) {
    switch (message) {
        case WM_CREATE:
        case WM_NCCREATE:
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_DRAWITEM:
        case WM_NOTIFY:
        case WM_WINDOWPOSCHANGED:
        case WM_HELP:
        case WM_SETTINGCHANGE:
            return true;
        default:
            return false;
    }
}

namespace {

// The time is that of queueing, not of retrieval.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG entry{};
    entry.hwnd = window;
    entry.message = message;
    entry.wParam = wParam;
    entry.lParam = lParam;
    entry.time = TickNow();
    return entry;
}

}  // namespace

// Posted messages and input are kept in separate queues so that TakeNext can serve all matching
// posted ones before any input.
void QueueMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    State().posted.push_back(MakeMessage(window, message, wParam, lParam));
}

void QueueInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    State().input.push_back(MakeMessage(window, message, wParam, lParam));
}

device::ShellKeyFilter& ShellFilter() {
    // Allocated once and never deleted, so the reference stays valid until the process ends, even
    // while static objects are being destroyed.
    static auto* filter = new device::ShellKeyFilter;
    return *filter;
}

device::PaintMessageSource& PaintSource() {
    static device::PaintMessageSource* source = new device::PaintMessageSource;
    return *source;
}

// A quit is a flag and not a queue entry, so a second call before retrieval replaces the exit code
// and still yields one WM_QUIT.
void QueueQuit(int exitCode) {
    UserState& state = State();
    state.quitPending = true;
    state.quitCode = exitCode;
}

}  // namespace user

using namespace user;

namespace {

// Takes the oldest message that passes the filter. Those skipped keep their place for a later call
// with another filter.
std::optional<MSG> TakeFrom(std::deque<MSG>& queue, HWND filter, UINT filterMin, UINT filterMax,
                            bool remove) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!PassesFilter(*it, filter, filterMin, filterMax)) continue;
        // Copied before the erase, which destroys the queued entry.
        MSG message = *it;
        if (remove) queue.erase(it);
        return message;
    }
    return std::nullopt;
}

bool TakenByShell(const MSG& message) {
    const device::ShellKeyFilter& filter = ShellFilter();
    const bool key =
        message.message == WM_KEYDOWN || message.message == WM_CHAR || message.message == WM_KEYUP;
    // The filter is called last, so it sees key messages only, and an unset filter takes nothing.
    return key && filter && filter(message);
}

// Input queued for "the focus" names no window: it goes to the window that has the focus (else
// the active window) when it is retrieved, as a key pressed after the focus moved would.
std::optional<MSG> TakeNext(HWND filter, UINT filterMin, UINT filterMax, bool remove);

std::optional<MSG> TakeInput(HWND filter, UINT filterMin, UINT filterMax, bool remove) {
    std::deque<MSG>& queue = State().input;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        // The window is filled in on a copy. A peek that does not remove leaves the entry
        // unaddressed, and the next retrieval looks at the focus afresh.
        MSG message = *it;
        if (message.hwnd == nullptr) {
            message.hwnd = State().focus != nullptr ? State().focus : State().active;
            // With neither a focus nor an active window the input stays queued until there is one.
            if (message.hwnd == nullptr) continue;
        }
        if (!PassesFilter(message, filter, filterMin, filterMax)) continue;
        // Erased before the shell sees the key, because its filter may change the queues. The
        // iterator is invalid from here on, and both paths below return. The shell is asked only
        // on removal, so peeking at a key does not trigger its action.
        if (remove) queue.erase(it);
        // What the shell did with the key (a posted soft-key request) comes before further input.
        if (remove && TakenByShell(message)) return TakeNext(filter, filterMin, filterMax, remove);
        return message;
    }
    return std::nullopt;
}

std::optional<MSG> TakePaint(HWND filter, UINT filterMin, UINT filterMax, bool remove) {
    const device::PaintMessageSource& source = PaintSource();
    MSG message{};
    if (!source || !source(filter, filterMin, filterMax, remove, &message)) return std::nullopt;
    return message;
}

// Takes no filter: a pending quit is delivered whatever window or range the caller asked for.
std::optional<MSG> TakeQuit(bool remove) {
    UserState& state = State();
    if (!state.quitPending) return std::nullopt;
    MSG message{};
    message.message = WM_QUIT;
    // Sign-extended, so an exit code of -1 keeps its value in a wider WPARAM.
    message.wParam = static_cast<WPARAM>(static_cast<LONG_PTR>(state.quitCode));
    message.time = TickNow();
    // A peek without removal leaves the quit pending for the next call.
    if (remove) state.quitPending = false;
    return message;
}

// The first source with a match wins and later ones are not asked. Posted messages outside the
// filter do not hold back a quit, because TakeFrom then finds nothing.
std::optional<MSG> TakeNext(HWND filter, UINT filterMin, UINT filterMax, bool remove) {
    UserState& state = State();
    if (auto message = TakeFrom(state.posted, filter, filterMin, filterMax, remove)) return message;
    if (auto message = TakeQuit(remove)) return message;
    if (auto message = TakeInput(filter, filterMin, filterMax, remove)) return message;
    if (auto message = TakePaint(filter, filterMin, filterMax, remove)) return message;
    return TakeDueTimer(filter, filterMin, filterMax, remove);
}

bool IsUsableFilter(HWND filter) {
    return filter == nullptr || FindLocal(filter) != nullptr;
}

// Printable keys a key press stands for, with the phone's star and pound keys.
std::optional<char16_t> CharacterOfKey(WPARAM key) {
    if (key >= '0' && key <= '9') return static_cast<char16_t>(key);
    // No shift state is consulted, so letter keys give lower case: 'A' becomes 'a'.
    if (key >= 'A' && key <= 'Z') return static_cast<char16_t>(key - 'A' + 'a');
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
        // The numeric pad maps by offset: VK_NUMPAD5 gives '5'.
        return static_cast<char16_t>(key - VK_NUMPAD0 + '0');
    }
    switch (key) {
        case VK_SPACE:
            return u' ';
        case VK_BACK:
            return u'\b';
        case VK_TAB:
            return u'\t';
        case VK_RETURN:
            return u'\r';
        case VK_ESCAPE:
            return char16_t{0x1B};
        case VK_TSTAR:
        case VK_MULTIPLY:
            return u'*';
        case VK_TPOUND:
            return u'#';
        case VK_ADD:
            return u'+';
        case VK_SUBTRACT:
            return u'-';
        case VK_DECIMAL:
            return u'.';
        case VK_DIVIDE:
            return u'/';
        default:
            return std::nullopt;
    }
}

}  // namespace

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    EnsureStarted();
    // Checked before the window is looked up, so the refusal holds for local windows, other
    // processes' windows and a null window alike.
    if (CarriesPointer(message)) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    if (window == nullptr || FindLocal(window) != nullptr) {
        QueueMessage(window, message, wParam, lParam);
        return TRUE;
    }
    // The window is not one of this process, so the message goes out as a request, and its outcome
    // is translated into the return value and last error.
    switch (RequestPost(window, message, wParam, lParam)) {
        case device::SendOutcome::kSent:
            return TRUE;
        case device::SendOutcome::kQueueFull:  // the receiver is busy; its window is still there
            SetLastError(ERROR_TIMEOUT);
            return FALSE;
        case device::SendOutcome::kNoTarget:
            break;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

void PostQuitMessage(int exitCode) {
    QueueQuit(exitCode);
}

BOOL PeekMessageW(LPMSG message, HWND filter, UINT filterMin, UINT filterMax, UINT remove) {
    EnsureStarted();
    if (message == nullptr || !IsUsableFilter(filter)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool take = (remove & PM_REMOVE) != 0;
    std::optional<MSG> next = TakeNext(filter, filterMin, filterMax, take);
    // The channel is pumped only when nothing matches. Its handlers may have queued something,
    // hence the second look; unlike GetMessageW, this call never waits on the channel.
    if (!next) {
        device::DispatchPendingDatagrams();
        next = TakeNext(filter, filterMin, filterMax, take);
    }
    if (!next) return FALSE;
    *message = *next;
    return TRUE;
}

BOOL GetMessageW(LPMSG message, HWND filter, UINT filterMin, UINT filterMax) {
    EnsureStarted();
    if (message == nullptr || !IsUsableFilter(filter)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        // The error value is nonzero like a normal message, so a caller's loop has to test for -1
        // separately from the zero that means WM_QUIT.
        return -1;
    }
    for (;;) {
        std::optional<MSG> next = TakeNext(filter, filterMin, filterMax, true);
        if (!next) {
            device::DispatchPendingDatagrams();
            next = TakeNext(filter, filterMin, filterMax, true);
        }
        if (next) {
            *message = *next;
            return next->message == WM_QUIT ? FALSE : TRUE;
        }
        if (!IsUsableFilter(filter)) {  // the window went while the channel was pumped
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
        // Returning from the wait promises no message, only a reason to look again, so the loop
        // starts over with the queues and timers.
        device::WaitForChannel(MillisecondsToNextTimer());
    }
}

BOOL TranslateMessage(const MSG* message) {
    if (message == nullptr || message->message != WM_KEYDOWN) return FALSE;
    std::optional<char16_t> character = CharacterOfKey(message->wParam);
    if (!character) return FALSE;
    MSG entry = *message;
    entry.message = WM_CHAR;
    entry.wParam = *character;
    // Put at the front so that the character is the next posted message. With A already posted,
    // pressing '5' leaves WM_CHAR '5' and then A, and both come before the key's WM_KEYUP waiting
    // in the input queue.
    State().posted.push_front(entry);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* message) {
    if (message == nullptr) return 0;
    // A timer without a procedure has lParam 0 and goes to its window like other messages.
    if (message->message == WM_TIMER && message->lParam != 0) {
        // Only the procedure of a live timer is called: lParam may come from anywhere.
        TIMERPROC procedure = FindTimerProcedure(message->hwnd, message->wParam, message->lParam);
        if (procedure != nullptr) procedure(message->hwnd, WM_TIMER, message->wParam, TickNow());
        return 0;
    }
    // The window may have been destroyed between retrieval and dispatch; its message is then
    // dropped with a result of 0.
    if (FindLocal(message->hwnd) == nullptr) return 0;
    return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
}

// The message queue and loop within one process: posting, retrieval order and filters,
// translation, dispatch, quit, timers, and nested loops that pump posted messages and the
// process channel.
#include <cstring>

#include "device/channel.h"
#include "device/user.h"
#include "user_fixture.h"

namespace {

// The tests drive the queue from a single thread: they post messages, start timers, queue input or
// send datagrams to their own process, then retrieve with GetMessageW or PeekMessageW and compare
// what comes out, and in what order, with a fixed list. Where dispatch matters, the fixture's log
// or a global filled by a callback shows what a procedure received. Those globals outlive a test,
// so each test that uses one resets it first. Paint sources and datagram handlers capture locals
// of the test, so they are cleared before the test returns.
class MessageTest : public UserTest {};

// Retrieves without dispatching, so no window procedure runs. Messages that fail the filter stay
// queued for a later call, and a range of 0 to 0 means every message. No window may have a pending
// update region here: PM_REMOVE does not take WM_PAINT away, so the loop would not end.
std::vector<UINT> Drain(HWND filter = nullptr, UINT low = 0, UINT high = 0) {
    std::vector<UINT> taken;
    MSG message;
    while (PeekMessageW(&message, filter, low, high, PM_REMOVE)) taken.push_back(message.message);
    return taken;
}

TEST_F(MessageTest, PostedMessagesComeInOrderAndReachTheirProcedures) {
    HWND window = Create(u"w");
    // Creating a window already sends messages to its procedure; clearing the log leaves only the
    // two posted ones to compare.
    Log().clear();
    ASSERT_TRUE(PostMessageW(window, WM_USER + 1, 10, 20));
    ASSERT_TRUE(PostMessageW(window, WM_USER + 2, 30, 40));
    MSG message;
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 1));
    DispatchMessageW(&message);
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    DispatchMessageW(&message);
    EXPECT_EQ(Log(), (std::vector<Received>{{window, WM_USER + 1, 10, 20},
                                            {window, WM_USER + 2, 30, 40}}));
}

TEST_F(MessageTest, PeekWithoutRemovingLeavesTheMessage) {
    HWND window = Create(u"w");
    PostMessageW(window, WM_USER, 0, 0);
    MSG message;
    // PM_NOREMOVE only copies the message out, so the second peek finds the same one and the third
    // finds nothing.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER));
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, FiltersPickByWindowAndRange) {
    HWND first = Create(u"a");
    HWND child = Create(u"c", WS_CHILD, first, 1);
    HWND second = Create(u"b");
    PostMessageW(second, WM_USER + 1, 0, 0);
    PostMessageW(child, WM_USER + 2, 0, 0);
    PostMessageW(first, WM_USER + 3, 0, 0);
    PostMessageW(nullptr, WM_USER + 4, 0, 0);  // to the thread
    // A window filter also matches the window's children, so the child's message comes along, in
    // posting order. The messages for the second window and for the thread are passed over and
    // stay queued.
    EXPECT_EQ(Drain(first), (std::vector<UINT>{WM_USER + 2, WM_USER + 3}));
    // A null window filter includes thread messages, whose hwnd is null. WM_USER + 1 lies below
    // the range and is left for the last, unfiltered call.
    EXPECT_EQ(Drain(nullptr, WM_USER + 4, WM_USER + 9), (std::vector<UINT>{WM_USER + 4}));
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_USER + 1}));
}

TEST_F(MessageTest, QuitComesAfterPostedMessagesAndEndsTheLoop) {
    HWND window = Create(u"w");
    // Quit is requested before the post, yet it is retrieved after it: the request is held apart
    // from the posted messages and reported once they are gone.
    PostQuitMessage(3);
    PostMessageW(window, WM_USER, 0, 0);
    MSG message;
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(GetMessageW(&message, window, WM_USER, WM_USER), FALSE);  // despite the filter
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 3u);
    // The quit request is used up by the retrieval that reported it, so it does not come a second
    // time.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, PointerMessagesCannotBePostedAndDeadWindowsFail) {
    HWND window = Create(u"w");
    // The lParam of WM_SETTEXT points to text that may be gone by the time a posted message is
    // dispatched, so such messages can only be sent.
    EXPECT_FALSE(PostMessageW(window, WM_SETTEXT, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
    DestroyWindow(window);
    EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    MSG message;
    // A filter naming a destroyed window is an error, reported as -1. That is not zero, so a loop
    // that tests only for nonzero would take it for a message.
    EXPECT_EQ(GetMessageW(&message, window, 0, 0), -1);
}

TEST_F(MessageTest, MessagesOfADestroyedWindowAreDropped) {
    HWND doomed = Create(u"doomed");
    HWND other = Create(u"other");
    PostMessageW(doomed, WM_USER + 1, 0, 0);
    PostMessageW(other, WM_USER + 2, 0, 0);
    DestroyWindow(doomed);
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_USER + 2}));
}

TEST_F(MessageTest, TranslateTurnsPrintableKeysIntoCharacters) {
    HWND window = Create(u"w");
    struct Case {
        WPARAM key;
        WPARAM character;  // 0: none
    };
    // Letters come out in lower case because no shift key is down: 'Q' gives 'q'. Digits, number
    // pad, star, pound, space and backspace have a character; arrows, soft keys and shift have
    // none.
    const Case cases[] = {{'7', '7'},      {'Q', 'q'},       {VK_NUMPAD0 + 3, '3'}, {VK_SPACE, ' '},
                          {VK_TSTAR, '*'}, {VK_TPOUND, '#'}, {VK_BACK, '\b'},       {VK_LEFT, 0},
                          {VK_TSOFT1, 0},  {VK_SHIFT, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        PostMessageW(window, WM_USER, 0, 0);  // already waiting: the character goes first
        // The lParam of 0x1, a repeat count of one, must reappear unchanged in the WM_CHAR.
        MSG key{window, WM_KEYDOWN, c.key, 0x1, 0, {}};
        EXPECT_EQ(TranslateMessage(&key), c.character != 0 ? TRUE : FALSE);
        MSG message;
        if (c.character != 0) {
            ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
            EXPECT_EQ(message.message, static_cast<UINT>(WM_CHAR));
            EXPECT_EQ(message.wParam, c.character);
            EXPECT_EQ(message.lParam, 0x1);
        }
        // Finding WM_USER next shows that a key with a character produced exactly one WM_CHAR, and
        // a key without one put nothing ahead of it.
        ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(message.message, static_cast<UINT>(WM_USER));
    }
    MSG up{window, WM_KEYUP, 'A', 0, 0, {}};
    EXPECT_FALSE(TranslateMessage(&up));
}

TEST_F(MessageTest, RetrievalOrderIsPostedQuitInputPaintTimers) {
    HWND window = Create(u"w", WS_POPUP | WS_VISIBLE);
    int paints = 1;
    // Stands in for real painting with a counter. The count drops only when the caller removes the
    // message, so a mere look leaves the paint pending; at zero the source has nothing to offer
    // and the timer gets its turn.
    device::SetPaintMessageSource([&](HWND, UINT, UINT, bool remove, MSG* message) {
        if (paints == 0) return false;
        *message = MSG{window, WM_PAINT, 0, 0, 0, {}};
        if (remove) --paints;
        return true;
    });
    // The sources are set up in nearly the reverse of the expected order, so the result cannot
    // come from the order of these calls.
    SetTimer(window, 1, 1, nullptr);
    ASSERT_TRUE(device::QueueInputMessage(nullptr, WM_KEYDOWN, VK_TACTION, 0));  // to the focus
    PostMessageW(window, WM_USER, 0, 0);
    PostQuitMessage(0);
    std::vector<UINT> order;
    MSG message;
    while (order.size() < 5) {
        // WM_QUIT makes GetMessageW return FALSE, but three more messages are due after it, so the
        // loop counts messages and leaves early only on the error value.
        if (GetMessageW(&message, nullptr, 0, 0) == -1) break;
        order.push_back(message.message);
    }
    // The source captures locals by reference and must be gone before they are.
    device::SetPaintMessageSource(nullptr);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_QUIT, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
    DestroyWindow(window);
    EXPECT_FALSE(device::QueueInputMessage(window, WM_KEYDOWN, 0, 0));
    EXPECT_FALSE(device::QueueInputMessage(nullptr, WM_KEYDOWN, 0, 0));  // no focus, none active
}

int timerCalls = 0;
// A timer procedure gets no pointer to the test's data, so it counts in a global.
void CALLBACK CountingTimer(HWND, UINT message, UINT_PTR, DWORD) {
    if (message == WM_TIMER) ++timerCalls;
}

TEST_F(MessageTest, TimersArriveAfterPostedMessagesAndStopWhenKilled) {
    HWND window = Create(u"w");
    ASSERT_NE(SetTimer(window, 42, 1, nullptr), 0u);
    PostMessageW(window, WM_USER, 0, 0);
    MSG message;
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER));
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);  // waits for the timer
    EXPECT_EQ(message.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.wParam, 42u);
    EXPECT_TRUE(KillTimer(window, 42));
    // The first call removed the timer, so a second finds nothing to kill. The peek below checks
    // that no tick of the dead timer is left to retrieve.
    EXPECT_FALSE(KillTimer(window, 42));
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, TimerProceduresRunFromDispatchOnlyForLiveTimers) {
    timerCalls = 0;
    // Without a window the id passed in is not used; the returned id is the one KillTimer needs.
    UINT_PTR id = SetTimer(nullptr, 0, 1, CountingTimer);
    ASSERT_NE(id, 0u);
    MSG message;
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    ASSERT_EQ(message.message, static_cast<UINT>(WM_TIMER));
    DispatchMessageW(&message);
    EXPECT_EQ(timerCalls, 1);
    KillTimer(nullptr, id);
    // The message still carries the procedure's address in lParam, so dispatch has to check it
    // against the live timers before calling it.
    DispatchMessageW(&message);  // a stale or forged WM_TIMER calls nothing
    EXPECT_EQ(timerCalls, 1);
}

// A handler that runs a loop of its own, as a modal dialog does, until WM_USER + 9.
std::vector<UINT> innerLoop;
bool channelHandlerRan = false;

// The inner message is recorded before the test for WM_USER + 9, so the terminator appears in
// innerLoop but is not dispatched. The loop also ends on quit or an error, and the answer 1 tells
// this path from the default handling.
LRESULT CALLBACK ModalProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        MSG inner;
        while (GetMessageW(&inner, nullptr, 0, 0) == TRUE) {
            innerLoop.push_back(inner.message);
            if (inner.message == WM_USER + 9) break;
            DispatchMessageW(&inner);
        }
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(MessageTest, NestedLoopGetsPostedMessagesAndChannelDatagrams) {
    RegisterOnce(u"Modal", ModalProc);
    HWND window = Create(u"w", WS_POPUP, nullptr, 0, u"Modal");
    innerLoop.clear();
    channelHandlerRan = false;
    // Another component's datagrams (here: kind 20) run from whichever loop is pumping.
    device::SetDatagramHandler(20, [window](DWORD, std::span<const std::byte>) {
        channelHandlerRan = true;
        PostMessageW(window, WM_USER + 9, 0, 0);
    });
    // A posted message for this process's own window, arriving over the channel.
    struct {
        // The fields form the 32-byte payload of a kPostMessage datagram: 8 + 4 + 4 + 8 + 8. The
        // zero field fills the gap before wParam, so the struct has no hidden padding.
        std::uint64_t window;
        std::uint32_t message, zero;
        std::uint64_t wParam;
        std::int64_t lParam;
    } post{reinterpret_cast<std::uintptr_t>(window), WM_USER + 5, 0, 1, 2};
    ASSERT_TRUE(device::SendDatagram(device::CurrentProcess().pid, device::datagram::kPostMessage,
                                     std::as_bytes(std::span(&post, 1))));
    std::byte nothing{};
    ASSERT_TRUE(device::SendDatagram(device::CurrentProcess().pid, 20, std::span(&nothing, 1)));
    PostMessageW(window, WM_USER + 1, 0, 0);
    // Sending calls ModalProc directly, so this returns only after the nested loop has seen
    // WM_USER + 9.
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 1);
    EXPECT_TRUE(channelHandlerRan);
    // WM_USER + 1 was posted last but is already in the queue, which is served before the channel.
    // The first datagram then yields WM_USER + 5, and the handler of the second posts WM_USER + 9.
    EXPECT_EQ(innerLoop, (std::vector<UINT>{WM_USER + 1, WM_USER + 5, WM_USER + 9}));
    device::SetDatagramHandler(20, nullptr);
}

TEST_F(MessageTest, LoopInsideADatagramHandlerStillGetsMessagesAndDatagrams) {
    // As a store notification that opens a modal dialog: the dialog's loop runs inside the
    // handler, itself inside the outer loop's pump of the channel.
    HWND window = Create(u"w");
    const DWORD self = device::CurrentProcess().pid;
    std::vector<std::string> events;
    device::SetDatagramHandler(21, [&](DWORD, std::span<const std::byte>) {
        events.push_back("second datagram");
        PostMessageW(window, WM_USER + 9, 0, 0);
    });
    device::SetDatagramHandler(20, [&](DWORD, std::span<const std::byte>) {
        events.push_back("modal loop starts");
        std::byte nothing{};
        // Sent from inside the handler for kind 20, so it can only be handled if the channel can
        // be pumped again while this handler is still running.
        device::SendDatagram(self, 21, std::span(&nothing, 1));
        PostMessageW(window, WM_USER + 1, 0, 0);
        MSG inner;
        while (GetMessageW(&inner, nullptr, 0, 0) == TRUE) {
            // The outer loop's timer may come due while this loop waits; it repeats, so the
            // outer loop still gets it.
            if (inner.message == WM_TIMER) continue;
            events.push_back("inner " + std::to_string(inner.message - WM_USER));
            if (inner.message == WM_USER + 9) break;
        }
        events.push_back("modal loop ends");
    });
    std::byte nothing{};
    ASSERT_TRUE(device::SendDatagram(self, 20, std::span(&nothing, 1)));
    // With a message already queued, the first GetMessageW returns it without running the datagram
    // handler, which puts "outer 2" ahead of "modal loop starts".
    PostMessageW(window, WM_USER + 2, 0, 0);
    MSG outer;
    ASSERT_EQ(GetMessageW(&outer, nullptr, 0, 0), TRUE);  // the queue first
    events.push_back("outer " + std::to_string(outer.message - WM_USER));
    ASSERT_TRUE(SetTimer(window, 1, 1, nullptr));  // something for the outer loop to return
    // The handler runs within this call, with its whole inner loop. Only after it returns does the
    // outer wait go on and deliver the timer.
    ASSERT_EQ(GetMessageW(&outer, nullptr, 0, 0), TRUE);
    events.push_back(outer.message == WM_TIMER ? "outer timer" : "outer other");
    EXPECT_EQ(events, (std::vector<std::string>{"outer 2", "modal loop starts", "inner 1",
                                                "second datagram", "inner 9", "modal loop ends",
                                                "outer timer"}));
    device::SetDatagramHandler(20, nullptr);
    device::SetDatagramHandler(21, nullptr);
}

}  // namespace

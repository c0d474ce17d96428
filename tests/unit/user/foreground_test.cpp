// The device's foreground across two real processes: the process whose window loses the front
// to another process's window is deactivated, and activated again when one of its windows comes
// back, whether it raises the window itself or another process asks it to; a dead holder of the
// foreground and malformed notices of the hand-over.
#include <cstring>
#include <sstream>

#include "device/channel.h"
#include "device/user.h"
#include "peer_process.h"
#include "user_fixture.h"

namespace {

// Answered "pong <active> <focus> <foreground>": every earlier request has been handled.
constexpr UINT kPing = WM_USER + 60;

std::string Number(std::uintptr_t value) {
    return std::to_string(value);
}
std::string Number(HWND window) {
    return Number(reinterpret_cast<std::uintptr_t>(window));
}
std::string Number(WPARAM wParam, LPARAM lParam) {
    return std::to_string(wParam) + " " + std::to_string(lParam);
}

// The peer's windows report activation and focus as they reach them.
LRESULT CALLBACK PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kPing:
            PeerProcess::Report("pong " + Number(GetActiveWindow()) + " " + Number(GetFocus()) +
                                " " + Number(GetForegroundWindow()));
            return 0;
        case WM_ACTIVATE:
            PeerProcess::Report("activate " + Number(window) + " " + Number(wParam, lParam));
            break;
        case WM_SETFOCUS:
            PeerProcess::Report("setfocus " + Number(window) + " " + Number(wParam));
            break;
        case WM_KILLFOCUS:
            PeerProcess::Report("killfocus " + Number(window) + " " + Number(wParam));
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Reports like PeerProc, but handles WM_ACTIVATE itself, leaving the focus where it is.
LRESULT CALLBACK KeepFocusProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_ACTIVATE) return PeerProc(window, message, wParam, lParam);
    PeerProcess::Report("activate " + Number(window) + " " + Number(wParam, lParam));
    return 0;
}

HWND MakePeerWindow(LPCWSTR title, DWORD style, HWND parentOrOwner = nullptr,
                    WNDPROC procedure = PeerProc) {
    LPCWSTR className = procedure == PeerProc ? u"ForegroundPeer" : u"KeepFocusPeer";
    WNDCLASSW wc{};
    wc.lpfnWndProc = procedure;
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    return CreateWindowExW(0, className, title, style, 0, 0, 240, 268, parentOrOwner, nullptr,
                           nullptr, nullptr);
}

int RunLoop() {
    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) == TRUE) DispatchMessageW(&message);
    return got == FALSE ? static_cast<int>(message.wParam) : 98;
}

// A main window with the focus on one of its controls; reports "ready <main> <control>".
int PeerWithFocusedControlOf(WNDPROC mainProcedure) {
    HWND main = MakePeerWindow(u"Quorvel", WS_POPUP | WS_VISIBLE, nullptr, mainProcedure);
    HWND control = MakePeerWindow(u"", WS_CHILD | WS_VISIBLE, main);
    SetFocus(control);
    PeerProcess::Report("ready " + Number(main) + " " + Number(control));
    return RunLoop();
}
int PeerWithFocusedControl() {
    return PeerWithFocusedControlOf(PeerProc);
}

// A main window, a pop-up it owns and an unrelated window activated last; reports
// "ready <main> <popup> <other>".
int PeerWithOwnedPopup() {
    HWND main = MakePeerWindow(u"Quorvel", WS_POPUP | WS_VISIBLE);
    HWND popup = MakePeerWindow(u"Options", WS_POPUP | WS_VISIBLE, main);
    HWND other = MakePeerWindow(u"Other", WS_POPUP | WS_VISIBLE);
    PeerProcess::Report("ready " + Number(main) + " " + Number(popup) + " " + Number(other));
    return RunLoop();
}

// The handles of the peer's "ready" line.
std::vector<HWND> AwaitReady(PeerProcess& peer) {
    for (std::optional<std::string> line; (line = peer.NextLine());) {
        std::istringstream words(*line);
        std::string word;
        if (!(words >> word) || word != "ready") continue;
        std::vector<HWND> handles;
        for (std::uintptr_t value; words >> value;)
            handles.push_back(reinterpret_cast<HWND>(value));
        return handles;
    }
    return {};
}

struct PeerReports {
    std::vector<std::string> events;
    std::string pong;  // "<active> <focus> <foreground>" as the peer sees them
};

// Pings the peer's window and collects what it reported up to the answer.
PeerReports ReportsUntilPong(PeerProcess& peer, HWND window) {
    PeerReports reports;
    if (!PostMessageW(window, kPing, 0, 0)) return {{"ping failed"}, {}};
    for (std::optional<std::string> line; (line = peer.NextLine());) {
        if (line->rfind("pong ", 0) == 0) {
            reports.pong = line->substr(5);
            return reports;
        }
        reports.events.push_back(*line);
    }
    reports.events.push_back("no pong");
    return reports;
}

// Handles what other processes sent this one.
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

std::string State(HWND active, HWND focus, HWND foreground) {
    return Number(active) + " " + Number(focus) + " " + Number(foreground);
}

std::string Activate(HWND window, WORD state) {
    return "activate " + Number(window) + " " + Number(MAKEWPARAM(state, 0), 0);
}

std::string Focus(const char* event, HWND window) {
    return std::string(event) + " " + Number(window) + " 0";
}

std::vector<Received> ActivationAndFocus() {
    return Only({WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS});
}

class ForegroundTest : public UserTest {};

TEST_F(ForegroundTest, TheForegroundMovesBetweenProcessesAndBack) {
    PeerProcess peer(PeerWithFocusedControl);
    std::vector<HWND> ready = AwaitReady(peer);
    ASSERT_EQ(ready.size(), 2u);
    const HWND main = ready[0], control = ready[1];
    ASSERT_EQ(GetForegroundWindow(), main);

    // This process brings up a window of its own: the peer's main window is deactivated and
    // its control loses the focus; the peer keeps its record of both.
    HWND mine = Create(u"mine", WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(ActivationAndFocus(),
              (std::vector<Received>{{mine, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0},
                                     {mine, WM_SETFOCUS, 0, 0}}));
    EXPECT_EQ(GetForegroundWindow(), mine);
    PeerReports reports = ReportsUntilPong(peer, main);
    EXPECT_EQ(reports.events,
              (std::vector<std::string>{Activate(main, WA_INACTIVE), Focus("killfocus", control)}));
    EXPECT_EQ(reports.pong, State(main, nullptr, mine));

    // Raising the peer's main window from here: the peer activates it again although it is
    // still its active window, and this process's window is deactivated.
    Log().clear();
    EXPECT_TRUE(SetForegroundWindow(main));
    reports = ReportsUntilPong(peer, main);
    EXPECT_EQ(reports.events,
              (std::vector<std::string>{Activate(main, WA_ACTIVE), Focus("setfocus", main)}));
    EXPECT_EQ(reports.pong, State(main, main, main));
    Pump();
    EXPECT_EQ(ActivationAndFocus(),
              (std::vector<Received>{{mine, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0},
                                     {mine, WM_KILLFOCUS, 0, 0}}));
    EXPECT_EQ(GetActiveWindow(), mine);  // activation stays per process
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetForegroundWindow(), main);

    // Raising it again while it is in front changes nothing anywhere.
    Log().clear();
    EXPECT_TRUE(SetForegroundWindow(main));
    reports = ReportsUntilPong(peer, main);
    EXPECT_TRUE(reports.events.empty());
    Pump();
    EXPECT_TRUE(Log().empty());

    // This process's active window comes back by SetActiveWindow: activated again.
    EXPECT_EQ(SetActiveWindow(mine), mine);
    EXPECT_EQ(ActivationAndFocus(),
              (std::vector<Received>{{mine, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0},
                                     {mine, WM_SETFOCUS, 0, 0}}));
    EXPECT_EQ(GetForegroundWindow(), mine);
    reports = ReportsUntilPong(peer, main);
    EXPECT_EQ(reports.events,
              (std::vector<std::string>{Activate(main, WA_INACTIVE), Focus("killfocus", main)}));
    ASSERT_TRUE(device::PostQuitToProcess(peer.pid(), 0));
    EXPECT_EQ(peer.Wait(), 0);
}

TEST_F(ForegroundTest, RaisingWithBitZeroActivatesTheLastActiveOwnedPopupAgain) {
    PeerProcess peer(PeerWithOwnedPopup);
    std::vector<HWND> ready = AwaitReady(peer);
    ASSERT_EQ(ready.size(), 3u);
    const HWND main = ready[0], popup = ready[1], other = ready[2];
    Create(u"mine", WS_POPUP | WS_VISIBLE);
    PeerReports reports = ReportsUntilPong(peer, main);
    EXPECT_EQ(reports.events,
              (std::vector<std::string>{Activate(other, WA_INACTIVE), Focus("killfocus", other)}));

    // The pop-up takes the activation; the window active before was deactivated already.
    const HWND withPopups = reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(main) | 1u);
    EXPECT_TRUE(SetForegroundWindow(withPopups));
    reports = ReportsUntilPong(peer, main);
    EXPECT_EQ(reports.events,
              (std::vector<std::string>{Activate(popup, WA_ACTIVE), Focus("setfocus", popup)}));
    EXPECT_EQ(reports.pong, State(popup, popup, popup));
    EXPECT_EQ(GetForegroundWindow(), popup);
    ASSERT_TRUE(device::PostQuitToProcess(peer.pid(), 0));
    EXPECT_EQ(peer.Wait(), 0);
}

TEST_F(ForegroundTest, AForegroundHolderThatDiedIsNotWaitedFor) {
    HWND mine = Create(u"mine", WS_POPUP | WS_VISIBLE);
    PeerProcess peer(PeerWithFocusedControl);
    std::vector<HWND> ready = AwaitReady(peer);
    ASSERT_EQ(ready.size(), 2u);
    Pump();
    ASSERT_EQ(GetForegroundWindow(), ready[0]);
    peer.Kill();
    Log().clear();
    EXPECT_TRUE(SetForegroundWindow(mine));
    EXPECT_EQ(ActivationAndFocus(),
              (std::vector<Received>{{mine, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0},
                                     {mine, WM_SETFOCUS, 0, 0}}));
    EXPECT_EQ(GetForegroundWindow(), mine);
    // A window of its own next is an ordinary change of activation within this process.
    Log().clear();
    HWND second = Create(u"second", WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(Only({WM_ACTIVATE}),
              (std::vector<Received>{{mine, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), L(second)},
                                     {second, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), L(mine)}}));
}

TEST_F(ForegroundTest, MalformedOrStaleNoticesChangeNothing) {
    PeerProcess peer(PeerWithFocusedControl);
    std::vector<HWND> ready = AwaitReady(peer);
    ASSERT_EQ(ready.size(), 2u);
    const HWND main = ready[0], control = ready[1];
    // Created hidden: this process's window never takes the foreground here.
    HWND mine = Create(u"mine", WS_POPUP);
    auto word = [](std::uint64_t value) {
        std::vector<std::byte> bytes(8);
        std::memcpy(bytes.data(), &value, 8);
        return bytes;
    };
    const std::uint64_t mineValue = reinterpret_cast<std::uintptr_t>(mine);
    struct Case {
        const char* what;
        std::vector<std::byte> payload;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"short", std::vector<std::byte>(4)},
        {"long", std::vector<std::byte>(16)},
        {"null window", word(0)},
        {"odd handle", word(mineValue | 1u)},
        {"the peer's own window", word(reinterpret_cast<std::uintptr_t>(main))},
        {"stale: the foreground is still the peer's", word(mineValue)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(device::SendDatagram(peer.pid(), device::datagram::kForegroundLost, c.payload));
    }
    PeerReports reports = ReportsUntilPong(peer, main);
    EXPECT_TRUE(reports.events.empty());
    EXPECT_EQ(reports.pong, State(main, control, main));
    // The notice that comes with a real change still works.
    ShowWindow(mine, SW_SHOW);
    reports = ReportsUntilPong(peer, main);
    EXPECT_EQ(reports.events,
              (std::vector<std::string>{Activate(main, WA_INACTIVE), Focus("killfocus", control)}));
    ASSERT_TRUE(device::PostQuitToProcess(peer.pid(), 0));
    EXPECT_EQ(peer.Wait(), 0);
}

TEST_F(ForegroundTest, WithoutTheDefaultHandlingTheFocusReturnsWhereItWas) {
    PeerProcess peer([] { return PeerWithFocusedControlOf(KeepFocusProc); });
    std::vector<HWND> ready = AwaitReady(peer);
    ASSERT_EQ(ready.size(), 2u);
    const HWND main = ready[0], control = ready[1];
    Create(u"mine", WS_POPUP | WS_VISIBLE);
    PeerReports reports = ReportsUntilPong(peer, main);
    EXPECT_EQ(reports.events,
              (std::vector<std::string>{Activate(main, WA_INACTIVE), Focus("killfocus", control)}));
    EXPECT_EQ(reports.pong, State(main, nullptr, GetForegroundWindow()));
    EXPECT_TRUE(SetForegroundWindow(main));
    reports = ReportsUntilPong(peer, main);
    EXPECT_EQ(reports.events,
              (std::vector<std::string>{Activate(main, WA_ACTIVE), Focus("setfocus", control)}));
    EXPECT_EQ(reports.pong, State(main, control, main));
    ASSERT_TRUE(device::PostQuitToProcess(peer.pid(), 0));
    EXPECT_EQ(peer.Wait(), 0);
}

TEST_F(ForegroundTest, InTheBackgroundHidingTheActiveWindowTakesNothingBack) {
    HWND first = Create(u"first", WS_POPUP | WS_VISIBLE);
    HWND second = Create(u"second", WS_POPUP | WS_VISIBLE);
    PeerProcess peer(PeerWithFocusedControl);
    std::vector<HWND> ready = AwaitReady(peer);
    ASSERT_EQ(ready.size(), 2u);
    const HWND main = ready[0];
    Pump();
    ASSERT_EQ(GetForegroundWindow(), main);
    Log().clear();
    ShowWindow(second, SW_HIDE);
    EXPECT_TRUE(ActivationAndFocus().empty());
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetForegroundWindow(), main);
    EXPECT_TRUE(ReportsUntilPong(peer, main).events.empty());
    // The window that took over the record is the one activated when this process returns.
    EXPECT_TRUE(SetForegroundWindow(first));
    EXPECT_EQ(Only({WM_ACTIVATE}),
              (std::vector<Received>{{first, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0}}));
    EXPECT_EQ(
        ReportsUntilPong(peer, main).events,
        (std::vector<std::string>{Activate(main, WA_INACTIVE), Focus("killfocus", ready[1])}));
    ASSERT_TRUE(device::PostQuitToProcess(peer.pid(), 0));
    EXPECT_EQ(peer.Wait(), 0);
}

}  // namespace

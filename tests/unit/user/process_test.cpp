// Windows of two real processes of one device: finding, posting to, showing and raising the
// other's windows, a quit posted from outside, malformed datagrams, dead owners, and window
// handles that stay unique across processes.
#include <cstring>
#include <set>
#include <sstream>

#include "device/channel.h"
#include "device/root.h"
#include "device/user.h"
#include "peer_process.h"
#include "user_fixture.h"

namespace {

constexpr UINT kPing = WM_USER + 50;  // answered "pong": every earlier request is handled
constexpr UINT MSG_SHOW_MAIN = WM_USER + 101;

std::string Number(std::uintptr_t value) {
    return std::to_string(value);
}
std::string Number(HWND window) {
    return Number(reinterpret_cast<std::uintptr_t>(window));
}

// The peer's windows report what reaches them.
LRESULT CALLBACK PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kPing:
            PeerProcess::Report("pong");
            return 0;
        case WM_SHOWWINDOW:
            PeerProcess::Report("show " + Number(window) + " " + Number(wParam));
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) PeerProcess::Report("active " + Number(window));
            break;
        default:
            if (message >= WM_USER && message < WM_APP) {
                PeerProcess::Report("post " + Number(window) + " " + std::to_string(message) + " " +
                                    std::to_string(wParam) + " " + std::to_string(lParam));
            }
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakePeerWindow(LPCWSTR title, DWORD style, HWND owner = nullptr) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PeerProc;
    wc.lpszClassName = u"PeerClass";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"PeerClass", title, style, 0, 0, 240, 268, owner, nullptr, nullptr,
                           nullptr);
}

// The peer's message loop; the process ends with the quit message's code.
int RunLoop() {
    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) == TRUE) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return got == FALSE ? static_cast<int>(message.wParam) : 98;
}

// A peer like a resident program with an open dialog: a hidden "Quorvel" window, a visible
// pop-up it owns, and an unrelated window activated last.
int ResidentPeer() {
    HWND main = MakePeerWindow(u"Quorvel", WS_POPUP);
    HWND popup = MakePeerWindow(u"Options", WS_POPUP | WS_VISIBLE, main);
    HWND other = MakePeerWindow(u"Other", WS_POPUP | WS_VISIBLE);
    PeerProcess::Report("ready " + Number(main) + " " + Number(popup) + " " + Number(other));
    return RunLoop();
}

struct Ready {
    HWND main, popup, other;
};

std::optional<Ready> AwaitReady(PeerProcess& peer) {
    for (std::optional<std::string> line; (line = peer.NextLine());) {
        std::istringstream words(*line);
        std::string word;
        std::uintptr_t main = 0, popup = 0, other = 0;
        if (words >> word >> main >> popup >> other && word == "ready") {
            return Ready{reinterpret_cast<HWND>(main), reinterpret_cast<HWND>(popup),
                         reinterpret_cast<HWND>(other)};
        }
    }
    return std::nullopt;
}

// Pings the peer's window and collects every report up to the answer.
std::vector<std::string> ReportsUntilPong(PeerProcess& peer, HWND window) {
    std::vector<std::string> reports;
    if (!PostMessageW(window, kPing, 0, 0)) return {"ping failed"};
    for (std::optional<std::string> line; (line = peer.NextLine());) {
        if (*line == "pong") return reports;
        reports.push_back(*line);
    }
    reports.push_back("no pong");
    return reports;
}

class ProcessTest : public UserTest {};

TEST_F(ProcessTest, FindsPostsToShowsAndRaisesTheOtherProcessesWindows) {
    PeerProcess peer(ResidentPeer);
    std::optional<Ready> ready = AwaitReady(peer);
    ASSERT_TRUE(ready);
    const std::string main = Number(ready->main);

    EXPECT_EQ(FindWindowW(nullptr, u"Quorvel"), ready->main);
    EXPECT_EQ(FindWindowW(u"peerclass", u"quorvel"), ready->main);
    EXPECT_EQ(FindWindowW(u"OtherClass", u"Quorvel"), nullptr);
    EXPECT_EQ(FindWindowW(nullptr, u"Quorvel Recv Message"), nullptr);
    EXPECT_TRUE(IsWindow(ready->main));
    EXPECT_FALSE(IsWindowVisible(ready->main));
    WCHAR title[16];
    EXPECT_EQ(GetWindowTextW(ready->main, title, 16), 7);
    EXPECT_EQ(std::u16string(title), u"Quorvel");
    DWORD owner = 0;
    GetWindowThreadProcessId(ready->main, &owner);
    EXPECT_EQ(owner, peer.pid());

    EXPECT_TRUE(PostMessageW(ready->main, MSG_SHOW_MAIN, 7, -8));
    EXPECT_EQ(ReportsUntilPong(peer, ready->main),
              (std::vector<std::string>{"post " + main + " 1125 7 -8"}));

    // The owner with bit 0 set brings up its pop-up; a plain handle brings up that window.
    const HWND withPopups =
        reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(ready->main) | 1u);
    EXPECT_TRUE(SetForegroundWindow(withPopups));
    EXPECT_EQ(ReportsUntilPong(peer, ready->main),
              (std::vector<std::string>{"active " + Number(ready->popup)}));
    EXPECT_EQ(GetForegroundWindow(), ready->popup);
    EXPECT_TRUE(SetForegroundWindow(ready->other));
    EXPECT_EQ(ReportsUntilPong(peer, ready->main),
              (std::vector<std::string>{"active " + Number(ready->other)}));
    EXPECT_EQ(GetForegroundWindow(), ready->other);
    EXPECT_TRUE(SetForegroundWindow(withPopups));
    EXPECT_EQ(ReportsUntilPong(peer, ready->main),
              (std::vector<std::string>{"active " + Number(ready->popup)}));

    EXPECT_FALSE(ShowWindow(ready->main, SW_SHOW));  // it was hidden
    EXPECT_EQ(ReportsUntilPong(peer, ready->main),
              (std::vector<std::string>{"show " + main + " 1", "active " + main}));
    EXPECT_TRUE(IsWindowVisible(ready->main));
    EXPECT_EQ(GetForegroundWindow(), ready->main);

    ASSERT_TRUE(device::PostQuitToProcess(peer.pid(), 5));
    EXPECT_EQ(peer.Wait(), 5);
}

TEST_F(ProcessTest, MalformedDatagramsChangeNothing) {
    PeerProcess peer(ResidentPeer);
    std::optional<Ready> ready = AwaitReady(peer);
    ASSERT_TRUE(ready);
    HWND mine = Create(u"mine");
    auto word = [](std::uint64_t value) {
        std::vector<std::byte> bytes(8);
        std::memcpy(bytes.data(), &value, 8);
        return bytes;
    };
    auto join = [](std::initializer_list<std::vector<std::byte>> parts) {
        std::vector<std::byte> bytes;
        for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
        return bytes;
    };
    auto post = [&](std::uint64_t window, std::uint64_t messageAndZero) {
        return join({word(window), word(messageAndZero), word(1), word(2)});
    };
    const std::uint64_t main = reinterpret_cast<std::uintptr_t>(ready->main);
    const std::uint64_t user = WM_USER + 7;
    struct Case {
        const char* what;
        std::uint32_t kind;
        std::vector<std::byte> payload;
    };
    std::vector<Case> cases = {
        {"empty post", device::datagram::kPostMessage, {}},
        {"short post", device::datagram::kPostMessage, word(main)},
        {"long post", device::datagram::kPostMessage, join({post(main, user), word(0)})},
        {"nonzero reserved word", device::datagram::kPostMessage, post(main, user | (1ull << 32))},
        {"window of another process", device::datagram::kPostMessage,
         post(reinterpret_cast<std::uintptr_t>(mine), user)},
        {"null window", device::datagram::kPostMessage, post(0, user)},
        {"odd handle", device::datagram::kPostMessage, post(main | 1u, user)},
        {"pointer message", device::datagram::kPostMessage, post(main, WM_SETTEXT)},
        {"timer message", device::datagram::kPostMessage, post(main, WM_TIMER)},
        {"quit message", device::datagram::kPostMessage, post(main, WM_QUIT)},
        {"message number too large", device::datagram::kPostMessage, post(main, 0x10000)},
        {"show command too large", device::datagram::kShowWindow, join({word(main), word(12)})},
        {"negative show command", device::datagram::kShowWindow,
         join({word(main), word(0xFFFFFFFFu)})},
        {"short show", device::datagram::kShowWindow, word(main)},
        {"show of a foreign window", device::datagram::kShowWindow,
         join({word(reinterpret_cast<std::uintptr_t>(mine)), word(SW_SHOW)})},
        {"long foreground", device::datagram::kSetForeground, join({word(main), word(0)})},
        {"foreground of a foreign window", device::datagram::kSetForeground,
         word(reinterpret_cast<std::uintptr_t>(mine))},
        {"short quit", device::datagram::kQuit, std::vector<std::byte>(4)},
        {"quit with nonzero reserved word", device::datagram::kQuit, word(1ull << 32)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(device::SendDatagram(peer.pid(), c.kind, c.payload));
    }
    EXPECT_EQ(ReportsUntilPong(peer, ready->main), std::vector<std::string>{});
    EXPECT_FALSE(IsWindowVisible(ready->main));
    // The same channel still carries well-formed requests.
    EXPECT_TRUE(device::SendDatagram(peer.pid(), device::datagram::kPostMessage, post(main, user)));
    EXPECT_EQ(ReportsUntilPong(peer, ready->main),
              (std::vector<std::string>{"post " + Number(ready->main) + " 1031 1 2"}));
    ASSERT_TRUE(device::PostQuitToProcess(peer.pid(), 0));
    EXPECT_EQ(peer.Wait(), 0);
}

TEST_F(ProcessTest, WindowsOfADeadProcessAreForgotten) {
    PeerProcess peer(ResidentPeer);
    std::optional<Ready> ready = AwaitReady(peer);
    ASSERT_TRUE(ready);
    ASSERT_EQ(FindWindowW(nullptr, u"Other"), ready->other);
    EXPECT_EQ(device::ListTopLevelWindows().size(), 3u);
    peer.Kill();
    EXPECT_EQ(FindWindowW(nullptr, u"Other"), nullptr);
    EXPECT_FALSE(IsWindow(ready->main));
    EXPECT_FALSE(PostMessageW(ready->main, WM_USER, 0, 0));
    EXPECT_TRUE(device::ListTopLevelWindows().empty());
    EXPECT_TRUE(std::filesystem::is_empty(device::RunDirectory() / "windows"));
}

TEST_F(ProcessTest, DestroyedWindowsLeaveTheRegistry) {
    PeerProcess peer([] {
        HWND window = MakePeerWindow(u"Short-lived", WS_POPUP);
        DestroyWindow(window);
        PeerProcess::Report("ready " + Number(window) + " 0 0");
        return RunLoop();
    });
    std::optional<Ready> ready = AwaitReady(peer);
    ASSERT_TRUE(ready);
    EXPECT_FALSE(IsWindow(ready->main));
    EXPECT_EQ(FindWindowW(nullptr, u"Short-lived"), nullptr);
    EXPECT_FALSE(PostMessageW(ready->main, WM_USER, 0, 0));
    ASSERT_TRUE(device::PostQuitToProcess(peer.pid(), 0));
    EXPECT_EQ(peer.Wait(), 0);
}

TEST_F(ProcessTest, APostToAWindowDestroyedSinceTheLastPostFails) {
    constexpr UINT kDestroy = WM_USER + 60;
    PeerProcess peer([] {
        HWND window = MakePeerWindow(u"Doomed", WS_POPUP);
        HWND keeper = MakePeerWindow(u"Keeper", WS_POPUP);
        PeerProcess::Report("ready " + Number(window) + " " + Number(keeper) + " 0");
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) == TRUE) {
            if (message.message == kDestroy) {
                DestroyWindow(message.hwnd);
                PeerProcess::Report("destroyed");
                continue;
            }
            DispatchMessageW(&message);
        }
        return 0;
    });
    std::optional<Ready> ready = AwaitReady(peer);
    ASSERT_TRUE(ready);
    EXPECT_EQ(ReportsUntilPong(peer, ready->main), std::vector<std::string>{});
    ASSERT_TRUE(PostMessageW(ready->main, kDestroy, 0, 0));
    ASSERT_EQ(peer.NextLine(), "destroyed");
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(ready->main, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(ReportsUntilPong(peer, ready->popup), std::vector<std::string>{});
    ASSERT_TRUE(device::PostQuitToProcess(peer.pid(), 0));
    EXPECT_EQ(peer.Wait(), 0);
}

TEST_F(ProcessTest, APostToABusyReceiverTimesOutAndTheWindowStaysValid) {
    PeerProcess peer([]() -> int {
        HWND window = MakePeerWindow(u"Busy", WS_POPUP);
        PeerProcess::Report("ready " + Number(window) + " 0 0");
        for (;;) pause();  // never reads its queue
    });
    std::optional<Ready> ready = AwaitReady(peer);
    ASSERT_TRUE(ready);
    constexpr int kMostPosts = 1000000;
    int posted = 0;
    SetLastError(0);
    while (posted < kMostPosts && PostMessageW(ready->main, WM_USER, 0, 0)) ++posted;
    ASSERT_LT(posted, kMostPosts) << "the receiver's queue never filled";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_TRUE(IsWindow(ready->main));
    EXPECT_EQ(FindWindowW(nullptr, u"Busy"), ready->main);
    peer.Kill();
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(ready->main, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(ProcessTest, HandlesStayUniqueAcrossProcessesCreatingAtOnce) {
    constexpr int kEach = 200;
    PeerProcess peer([] {
        std::string line = "handles";
        for (int i = 0; i < kEach; ++i) line += " " + Number(MakePeerWindow(u"", WS_POPUP));
        PeerProcess::Report(line);
        return 0;
    });
    std::set<std::uintptr_t> handles;
    for (int i = 0; i < kEach; ++i) handles.insert(reinterpret_cast<std::uintptr_t>(Create(u"")));
    std::optional<std::string> line = peer.NextLine();
    ASSERT_TRUE(line);
    std::istringstream words(*line);
    std::string word;
    words >> word;
    for (std::uintptr_t value; words >> value;) handles.insert(value);
    EXPECT_EQ(peer.Wait(), 0);
    EXPECT_EQ(handles.size(), 2u * kEach);
    EXPECT_EQ(handles.count(0), 0u);
    for (std::uintptr_t value : handles) EXPECT_EQ(value & 1u, 0u);
}

}  // namespace

// Screen figures: devicectl screenshot end to end (a process, the composition of a full-screen
// window and the PNG file; 240 x 320 at 96 dpi and 480 x 640 at 192 dpi), and a key press from
// this process to WM_KEYDOWN in the window procedure of another process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "device/channel.h"
#include "device/input.h"
#include "temp_device.h"
#include "windows.h"
#include "wingdi.h"

// Each benchmark builds a BenchScreen, which forks a peer process and waits on one pipe until the
// peer's window is up. The screenshot runs then start devicectl once per iteration and wait for it
// to exit. The key run sends a key and blocks on a second pipe until the peer's window procedure
// answers with one byte. A peer that fails to start leaves up() false, and the benchmark is
// skipped with an error.
extern char** environ;

namespace {

// The child sets this after the fork and before its window exists; the parent's copy stays -1.
int replyFd = -1;  // in the peer: where it reports each key press

LRESULT CALLBACK PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN) {
        char byte = 'k';
        // One byte per WM_KEYDOWN keeps presses and the benchmark's one-byte reads in step.
        [[maybe_unused]] ssize_t ignored = write(replyFd, &byte, 1);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A temporary device of `profile` with a second process that shows one window over the whole
// screen below the title bar and runs its message loop; this process is attached too.
class BenchScreen {
  public:
    explicit BenchScreen(const char* profile = "smartphone5")
        : device_({.prefix = "quorvel-display-bench", .profile = profile}) {
        if (!device_.ok()) return;
        int ready[2], reply[2];
        // Both pipes must exist before the fork so that the two processes share them.
        if (pipe(ready) != 0 || pipe(reply) != 0) return;
        peer_ = fork();
        if (peer_ == 0) {
            close(ready[0]);
            close(reply[0]);
            replyFd = reply[1];
            RunPeer(ready[1]);
        }
        // With the parent's write ends closed, a read returns 0 once the peer is gone instead of
        // blocking forever. A failed fork also ends this way, leaving up_ false.
        close(ready[1]);
        close(reply[1]);
        replies_ = reply[0];
        char byte = 0;
        up_ = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        // Attaching comes after the fork, so the child does not inherit this attachment and makes
        // its own.
        device::AttachProcess(u"\\Windows\\displaybench.exe");
    }
    ~BenchScreen() {
        if (peer_ > 0) {
            // The peer's loop has no quit condition of its own, so it is killed and then reaped.
            // This happens before device_, a member, is destroyed, so the peer never outlives its
            // temporary device.
            kill(peer_, SIGKILL);
            waitpid(peer_, nullptr, 0);
        }
        if (replies_ >= 0) close(replies_);
        device::DetachProcess();
    }
    bool up() const { return up_; }
    int replies() const { return replies_; }
    const std::filesystem::path& base() const { return device_.base(); }

  private:
    [[noreturn]] static void RunPeer(int readyFd) {
        device::AttachProcess(u"\\Windows\\peer.exe");
        WNDCLASSW wc{};
        wc.lpfnWndProc = PeerProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = u"BenchPeer";
        RegisterClassW(&wc);
        // The window's height shrinks by the same amount as it moves down: a caption of 20 on a
        // 320 high screen gives a window 300 high at y 20.
        const int top = GetSystemMetrics(SM_CYCAPTION);
        CreateWindowExW(0, u"BenchPeer", u"Bench", WS_POPUP | WS_VISIBLE, 0, top,
                        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - top, nullptr,
                        nullptr, nullptr, nullptr);
        // Messages already waiting, the first painting included, are handled before readiness is
        // reported, so they stay out of the timings.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        char byte = 'r';
        [[maybe_unused]] ssize_t ignored = write(readyFd, &byte, 1);
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        // The child holds a copy of the parent's BenchScreen; _exit skips destructors and exit
        // handlers, so it cannot tear down the device the parent still uses.
        _exit(0);
    }

    test_support::TempDevice device_;
    pid_t peer_ = -1;
    int replies_ = -1;
    bool up_ = false;
};

void ScreenshotEndToEnd(benchmark::State& state, const char* profile) {
    BenchScreen screen(profile);
    if (!screen.up()) {
        state.SkipWithError("the peer did not come up");
        return;
    }
    const std::string out = (screen.base() / "shot.png").string();
    std::vector<std::string> words = {DEVICECTL_PROGRAM, "screenshot", "--out", out};
    // These pointers refer into the strings of words, which must stay unchanged while argv is in
    // use; the closing null ends the list.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Descriptor 1 is the child's standard output, kept out of the benchmark's own report.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = -1;
        int status = 0;
        // An iteration spans process start to exit, and counts only if the program ended normally
        // with status 0. The same output path is passed each time.
        if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("devicectl screenshot failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
}

void BM_ScreenshotEndToEnd(benchmark::State& state) {
    ScreenshotEndToEnd(state, "smartphone5");  // 240 x 320
}
BENCHMARK(BM_ScreenshotEndToEnd)->Unit(benchmark::kMillisecond);

// This has 307,200 pixels against 76,800 at 96 dpi, four times as many to compose and encode.
void BM_ScreenshotEndToEnd192(benchmark::State& state) {
    ScreenshotEndToEnd(state, "smartphone5-192");  // 480 x 640
}
BENCHMARK(BM_ScreenshotEndToEnd192)->Unit(benchmark::kMillisecond);

void BM_KeyPressToOtherProcess(benchmark::State& state) {
    BenchScreen screen;
    if (!screen.up()) {
        state.SkipWithError("the peer did not come up");
        return;
    }
    for (auto _ : state) {
        char byte = 0;
        // The read blocks until the peer has handled the press, so only one is in flight and the
        // time includes the answer's way back through the pipe.
        if (!device::SendKeyToForeground(VK_TSOFT1, true) ||
            read(screen.replies(), &byte, 1) != 1) {
            state.SkipWithError("the key did not arrive");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyPressToOtherProcess)->Unit(benchmark::kMicrosecond);

}  // namespace

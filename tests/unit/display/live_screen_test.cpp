// The live screen under a virtual X server: the window devicectl screen opens shows the same
// pixels as devicectl screenshot and follows a repaint, every mapped key typed through the X
// server reaches the device's focused window as its messages, a click taps a Pocket PC's screen,
// and closing the window ends the viewer alone. Skipped only where Xvfb (or xdotool) is not
// installed.
// clang-format off
#include "screen_fixture.h"  // before Xlib, whose macros (None, Bool) would clash with gtest's
#include "windows.h"
// clang-format on

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>

namespace {

std::string FindInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return "";
}

// A child process, ended (SIGKILL, then reaped) when this goes: nothing it does at its end is
// checked, and a viewer whose server is gone might not end on a gentler signal.
class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    // Starts argv with `keepFd` left open as itself, in this process's environment with the
    // NAME=VALUE entries of `environment` put in.
    bool Start(const std::vector<std::string>& argv, int keepFd = -1,
               const std::vector<std::string>& environment = {}) {
        std::vector<std::string> entries(environment);
        for (char** entry = environ; *entry != nullptr; ++entry) {
            std::string_view name(*entry, std::strcspn(*entry, "="));
            bool replaced = std::any_of(entries.begin(), entries.end(), [&](const std::string& e) {
                return e.compare(0, name.size() + 1, std::string(name) + "=") == 0;
            });
            if (!replaced) entries.emplace_back(*entry);
        }
        std::vector<char*> args, env;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        for (std::string& e : entries) env.push_back(e.data());
        args.push_back(nullptr);
        env.push_back(nullptr);
        pid_ = fork();
        if (pid_ != 0) return pid_ > 0;
        if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execve(args[0], args.data(), env.data());
        _exit(127);
    }
    // True when it ended by itself; its exit status in `status`.
    bool Ended(int* status) {
        int raw = 0;
        if (pid_ <= 0 || waitpid(pid_, &raw, WNOHANG) != pid_) return false;
        pid_ = -1;
        *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return true;
    }

  private:
    pid_t pid_ = -1;
};

// Starts Xvfb on a display number it picks itself (-displayfd); the number, or -1.
int StartServer(Child& server, const std::string& xvfb) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    bool started = server.Start({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                 "640x480x24", "-nolisten", "tcp"},
                                fds[1]);
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    while (started && poll(&ready, 1, 30000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    return number.empty() ? -1 : std::stoi(number);
}

Window FindNamed(Display* display, Window parent, const char* name) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title != nullptr) {
            if (std::strcmp(title, name) == 0) found = children[i];
            XFree(title);
        }
        if (found == 0) found = FindNamed(display, children[i], name);
    }
    if (children != nullptr) XFree(children);
    return found;
}

// Waits (boundedly) for X activity or a short while, whichever comes first.
void AwaitActivity(Display* display) {
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    poll(&ready, 1, 100);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

// Xlib's default handler ends the process; a window not shown yet is simply captured later.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

std::vector<std::uint32_t> Capture(Display* display, Window window, int width, int height) {
    std::vector<std::uint32_t> pixels;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
        return pixels;
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) | 0xFF000000u);
        }
    }
    XDestroyImage(image);
    return pixels;
}

// Each case with a virtual X server of its own, DISPLAY naming it.
class LiveScreenTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        const std::string xvfb = FindInPath("Xvfb");
        xdotool_ = FindInPath("xdotool");
        if (xvfb.empty() || xdotool_.empty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        const int number = StartServer(server_, xvfb);
        ASSERT_GE(number, 0) << "Xvfb did not start";
        name_ = ":" + std::to_string(number);
        setenv("DISPLAY", name_.c_str(), 1);
    }
    void TearDown() override {
        live_.Stop();
        if (display_ != nullptr) XCloseDisplay(display_);
        server_.Stop();
        unsetenv("DISPLAY");
        ScreenTest::TearDown();
    }

    // Starts devicectl screen and waits (bounded: 30 s) until its window, titled for `profile`,
    // shows what a screenshot shows: the window, or 0. A screenshot is taken anew each round,
    // as the title bar's clock may move on meanwhile.
    Window OpenViewer(const std::string& profile) {
        // SDL loads the X libraries (and D-Bus) itself and unloads them when it ends; what they
        // keep until then is beyond the leak checker, which would fail the viewer's end in a
        // sanitized build.
        if (!live_.Start({DEVICECTL_PROGRAM, "screen", "--scale", "1"}, -1,
                         {"ASAN_OPTIONS=detect_leaks=0"})) {
            return 0;
        }
        display_ = XOpenDisplay(name_.c_str());
        if (display_ == nullptr) return 0;
        XSetErrorHandler(IgnoreXError);
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        const std::string title = "Quorvel device - " + profile;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // Found anew each round: SDL may replace the window it first made while setting up.
            Window window = FindNamed(display_, DefaultRootWindow(display_), title.c_str());
            if (window != 0 && Shows(window)) return window;
            int status = 0;
            if (live_.Ended(&status)) {
                ADD_FAILURE() << "devicectl screen ended with " << status;
                return 0;
            }
            AwaitActivity(display_);
        }
        return 0;
    }

    // Whether `window` shows exactly what a screenshot taken now shows.
    bool Shows(Window window) {
        std::optional<Picture> shot = Screenshot();
        if (!shot) return false;
        for (std::uint32_t& pixel : shot->pixels) pixel |= 0xFF000000u;
        return Capture(display_, window, shot->width, shot->height) == shot->pixels;
    }

    // Runs xdotool with `args` (bounded); its outcome.
    ToolRun XdoTool(std::vector<std::string> args) {
        args.insert(args.begin(), {"/usr/bin/timeout", "30", xdotool_});
        return test_support::RunTool(args, dir());
    }

    std::string xdotool_, name_;
    Child server_, live_;
    Display* display_ = nullptr;
};

TEST_F(LiveScreenTest, ShowsTheScreenshotFollowsRepaintsPassesKeysOnAndClosesAlone) {
    auto program = Start({0, 26, 240, 294}, "FF8000", "Live");
    ASSERT_NE(program, nullptr);
    const Window window = OpenViewer("smartphone5");
    ASSERT_NE(window, 0u) << "no live window showing the screenshot's pixels";
    std::optional<Picture> shot = Screenshot();
    ASSERT_TRUE(shot);
    std::vector<std::uint32_t> shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);

    // The program paints anew: the window follows at once (it waits on the device's screen
    // changes; without them it would compose again only when the clock's minute moves on).
    ASSERT_TRUE(PostMessageW(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(program->frame)),
                             WM_APP + 1, 0, 0));
    bool followed = false;
    while (!followed && std::chrono::steady_clock::now() < deadline) {
        shown = Capture(display_, window, shot->width, shot->height);
        followed = shown.size() == shot->pixels.size() &&
                   shown[static_cast<std::size_t>(200 * shot->width + 200)] == 0xFF000000u;
        if (!followed) AwaitActivity(display_);
    }
    EXPECT_TRUE(followed);
    bool same = false;  // a screenshot anew until the clocks agree (bounded)
    for (int round = 0; round < 50 && !same; ++round) {
        same = Shows(window);
        if (!same) AwaitActivity(display_);
    }
    EXPECT_TRUE(same);

    // Every mapped key, typed through the X server: what reaches the focused window.
    struct Typed {
        const char* xKey;
        std::vector<std::string> lines;
    };
    const Typed keys[] = {
        {"F1", {"input 0x100 0x70 0x1", "input 0x101 0x70 0xc0000001"}},  // soft key 1
        {"F2", {"input 0x100 0x71 0x1", "input 0x101 0x71 0xc0000001"}},  // soft key 2
        {"Escape", {"input 0x100 0x1b 0x1", "input 0x102 0x1b 0x1", "input 0x101 0x1b 0xc0000001"}},
        {"BackSpace",
         {"input 0x100 0x1b 0x1", "input 0x102 0x1b 0x1", "input 0x101 0x1b 0xc0000001"}},
        {"Up", {"input 0x100 0x26 0x1", "input 0x101 0x26 0xc0000001"}},
        {"Down", {"input 0x100 0x28 0x1", "input 0x101 0x28 0xc0000001"}},
        {"Left", {"input 0x100 0x25 0x1", "input 0x101 0x25 0xc0000001"}},
        {"Right", {"input 0x100 0x27 0x1", "input 0x101 0x27 0xc0000001"}},
        {"Return", {"input 0x100 0xd 0x1", "input 0x102 0xd 0x1", "input 0x101 0xd 0xc0000001"}},
        {"Home", {"input 0x100 0x5b 0x1", "input 0x101 0x5b 0xc0000001"}},
        {"7", {"input 0x100 0x37 0x1", "input 0x102 0x37 0x1", "input 0x101 0x37 0xc0000001"}},
        {"a", {"input 0x100 0x41 0x1", "input 0x102 0x61 0x1", "input 0x101 0x41 0xc0000001"}},
    };
    std::vector<std::string> typing = {"windowfocus", "--sync", std::to_string(window), "key"};
    for (const Typed& key : keys) typing.emplace_back(key.xKey);
    ToolRun typed = XdoTool(typing);
    ASSERT_EQ(typed.status, 0) << typed.err;
    for (const Typed& key : keys) {
        for (const std::string& line : key.lines) EXPECT_EQ(program->NextLine(), line) << key.xKey;
    }

    // Closing the window ends devicectl screen with 0 and leaves the device running.
    Atom protocols = XInternAtom(display_, "WM_PROTOCOLS", False);
    Atom close = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = protocols;
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(close);
    request.xclient.data.l[1] = CurrentTime;
    ASSERT_NE(XSendEvent(display_, window, False, NoEventMask, &request), 0);
    XFlush(display_);
    int status = -1;
    bool ended = false;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !ended && std::chrono::steady_clock::now() < until;) {
        ended = live_.Ended(&status);
        if (!ended) AwaitActivity(display_);
    }
    EXPECT_TRUE(ended) << "devicectl screen is still running";
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(PostMessageW(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(program->frame)),
                             WM_APP, 0, 0));
    EXPECT_EQ(program->NextLine(), "raised") << "the device program still runs";
}

TEST_F(LiveScreenTest, AClickTapsAPocketPcsScreen) {
    UseProfile("pocketpc5");
    auto program = Start({0, 26, 240, 294}, "FFFFFF", "Clicks");
    ASSERT_NE(program, nullptr);
    const Window window = OpenViewer("pocketpc5");
    ASSERT_NE(window, 0u) << "no live window showing the screenshot's pixels";
    // Screen (20, 45) is the field's client point (4, 3).
    ToolRun clicked = XdoTool(
        {"mousemove", "--sync", "--window", std::to_string(window), "20", "45", "click", "1"});
    ASSERT_EQ(clicked.status, 0) << clicked.err;
    EXPECT_EQ(program->NextLine(), "input 0x201 0x1 0x30004");
    EXPECT_EQ(program->NextLine(), "input 0x202 0x0 0x30004");
}

TEST_F(ScreenTest, LiveWindowWithoutADisplaySaysSo) {
    const char* saved = std::getenv("DISPLAY");
    std::string keep = saved ? saved : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ToolRun outcome = Devicectl({"screen"});
    if (!keep.empty()) setenv("DISPLAY", keep.c_str(), 1);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("no display"), std::string::npos) << outcome.err;
}

}  // namespace

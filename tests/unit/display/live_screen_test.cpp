// The live screen under a virtual X server: the window devicectl screen opens shows the same
// pixels as devicectl screenshot, and keys typed through the X server reach the device's
// focused window. Skipped only where Xvfb (or xdotool) is not installed.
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

#include <chrono>
#include <cstring>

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
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Starts argv with `keepFd` left open as itself; `environment` extra NAME=VALUE entries.
    bool Start(const std::vector<std::string>& argv, int keepFd = -1) {
        pid_ = fork();
        if (pid_ != 0) return pid_ > 0;
        if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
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

TEST_F(ScreenTest, LiveWindowShowsTheScreenshotAndPassesKeysOn) {
    const std::string xvfb = FindInPath("Xvfb"), xdotool = FindInPath("xdotool");
    if (xvfb.empty() || xdotool.empty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    Child server;
    const int number = StartServer(server, xvfb);
    ASSERT_GE(number, 0) << "Xvfb did not start";
    const std::string name = ":" + std::to_string(number);
    auto program = Start({0, 26, 240, 294}, "FF8000", "Live");
    ASSERT_NE(program, nullptr);

    setenv("DISPLAY", name.c_str(), 1);
    Child live;
    ASSERT_TRUE(live.Start({DEVICECTL_PROGRAM, "screen", "--scale", "1"}));
    Display* display = XOpenDisplay(name.c_str());
    ASSERT_NE(display, nullptr);
    XSetErrorHandler(IgnoreXError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    // The window appears and shows what a screenshot shows (bounded: 30 s; a screenshot is
    // taken anew each round, as the title bar's clock may move on meanwhile).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    Window window = 0;
    std::vector<std::uint32_t> shown;
    std::optional<Picture> shot;
    while (std::chrono::steady_clock::now() < deadline) {
        // Found anew each round: SDL may replace the window it first made while setting up.
        window = FindNamed(display, DefaultRootWindow(display), "Quorvel device - smartphone5");
        if (window != 0) {
            shot = Screenshot();
            ASSERT_TRUE(shot);
            for (std::uint32_t& pixel : shot->pixels) pixel |= 0xFF000000u;
            shown = Capture(display, window, shot->width, shot->height);
            if (shown == shot->pixels) break;
        }
        int status = 0;
        ASSERT_FALSE(live.Ended(&status)) << "devicectl screen ended with " << status;
        AwaitActivity(display);
    }
    ASSERT_NE(window, 0u) << "no live window";
    ASSERT_TRUE(shot);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < shown.size() && i < shot->pixels.size(); ++i) {
        differing += shown[i] != shot->pixels[i] ? 1 : 0;
    }
    EXPECT_EQ(shown.size(), shot->pixels.size());
    EXPECT_EQ(differing, 0u);

    // The program paints anew: the window follows at once (it waits on the device's screen
    // changes; without them it would compose again only when the clock's minute moves on).
    ASSERT_TRUE(PostMessageW(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(program->frame)),
                             WM_APP + 1, 0, 0));
    bool followed = false;
    while (!followed && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(30)) {
        shown = Capture(display, window, shot->width, shot->height);
        followed = shown.size() == shot->pixels.size() &&
                   shown[static_cast<std::size_t>(200 * shot->width + 200)] == 0xFF000000u;
        if (!followed) AwaitActivity(display);
    }
    EXPECT_TRUE(followed);
    bool same = false;  // a screenshot anew until the clocks agree (bounded)
    for (int round = 0; round < 50 && !same; ++round) {
        shot = Screenshot();
        ASSERT_TRUE(shot);
        for (std::uint32_t& pixel : shot->pixels) pixel |= 0xFF000000u;
        same = Capture(display, window, shot->width, shot->height) == shot->pixels;
        if (!same) AwaitActivity(display);
    }
    EXPECT_TRUE(same);

    // F1 (the left soft key) and a typed 7, through the X server.
    ToolRun typed = test_support::RunTool({"/usr/bin/timeout", "30", xdotool, "windowfocus",
                                           "--sync", std::to_string(window), "key", "F1", "7"},
                                          dir());
    ASSERT_EQ(typed.status, 0) << typed.err;
    for (const char* line :
         {"input 0x100 0x70 0x1", "input 0x101 0x70 0xc0000001", "input 0x100 0x37 0x1",
          "input 0x102 0x37 0x1", "input 0x101 0x37 0xc0000001"}) {
        EXPECT_EQ(program->NextLine(), line);
    }
    XCloseDisplay(display);
    unsetenv("DISPLAY");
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

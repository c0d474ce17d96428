// A screen built like the program's (shelldialog.exe) between real processes: started with
// `devicectl run`, driven with `devicectl key` (and `devicectl tap` on a Pocket PC), read
// through the report it keeps in a hidden static and `devicectl windows --json`, and shown with
// `devicectl screenshot`. With SHELL_DIALOG_SHOTS set to a folder the screenshots are kept there.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "screen_fixture.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(30);
constexpr auto kPollStep = std::chrono::milliseconds(50);
constexpr char kProgram[] = "\\Program Files\\Shell\\shelldialog.exe";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The lines of `devicectl windows --json`: one window each.
std::vector<std::string> Lines(const std::string& json) {
    std::vector<std::string> lines;
    std::istringstream in(json);
    for (std::string line; std::getline(in, line);) {
        if (Contains(line, "\"handle\"")) lines.push_back(line);
    }
    return lines;
}

// The text of a window's JSON field "name": "..." (no escapes in what the tests read).
std::string TextField(const std::string& line, const std::string& name) {
    const std::string key = "\"" + name + "\": \"";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size();
    return line.substr(start, line.find('"', start) - start);
}

std::optional<RECT> ScreenRect(const std::string& line) {
    const std::size_t at = line.find("\"screen\": {");
    if (at == std::string::npos) return std::nullopt;
    RECT r{};
    if (std::sscanf(line.c_str() + at,
                    "\"screen\": {\"left\": %d, \"top\": %d, \"right\": %d, \"bottom\": %d}",
                    &r.left, &r.top, &r.right, &r.bottom) != 4) {
        return std::nullopt;
    }
    return r;
}

class ShellDialogTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        Install();
    }

    void Install() {
        ToolRun installed = Devicectl({"install", SHELL_DIALOG_PROGRAM, "\\Program Files\\Shell"});
        ASSERT_EQ(installed.status, 0) << installed.err;
        ToolRun clock = Devicectl({"clock", "set", "2007-03-14 10:20:30"});
        ASSERT_EQ(clock.status, 0) << clock.err;
    }

    void Run() {
        ToolRun run = Devicectl({"run", kProgram});
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(Contains(AwaitReport("day=15 date=2007-03-14"), "progress=0/10 back=0"));
    }

    void Keys(std::vector<std::string> names) {
        names.insert(names.begin(), "key");
        ToolRun pressed = Devicectl(names);
        ASSERT_EQ(pressed.status, 0) << pressed.err;
    }

    void Tap(int x, int y) {
        ToolRun tapped = Devicectl({"tap", std::to_string(x), std::to_string(y)});
        ASSERT_EQ(tapped.status, 0) << tapped.err;
    }

    // The window line of the first window of which `match` holds, or nothing.
    std::optional<std::string> Window(const std::string& match) {
        for (const std::string& line : Lines(Devicectl({"windows", "--json"}).out)) {
            if (Contains(line, match)) return line;
        }
        return std::nullopt;
    }

    std::string Report() {
        std::optional<std::string> line = Window("\"id\": 1090,");
        return line ? TextField(*line, "text") : std::string();
    }

    // Polls until `done()` holds, for a generous while; whether it came to hold.
    template <typename Done>
    static bool Until(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        do {
            if (done()) return true;
            std::this_thread::sleep_for(kPollStep);
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    // Polls until the report holds `part`; the last report either way.
    std::string AwaitReport(const std::string& part) {
        std::string report;
        Until([&] { return Contains(report = Report(), part); });
        return report;
    }

    // Whether a window of which `match` holds comes to be there (or gone).
    bool AwaitWindow(const std::string& match, bool present = true) {
        return Until([&] { return Window(match).has_value() == present; });
    }

    std::string FocusedId() {
        std::optional<std::string> line = Window("\"focused\": true");
        if (!line) return {};
        const std::size_t at = line->find("\"id\": ");
        return line->substr(at + 6, line->find(',', at) - at - 6);
    }

    bool AwaitFocus(const std::string& id) {
        return Until([&] { return FocusedId() == id; });
    }

    bool AwaitExit() {
        return Until([&] { return !Contains(Devicectl({"ps", "--json"}).out, "shelldialog.exe"); });
    }
};

TEST_F(ShellDialogTest, IsDrivenByTheDevicesKeysAlone) {
    Run();
    // Full screen below the title bar, the soft-key bar across the bottom.
    std::optional<std::string> dialog = Window("\"text\": \"Shell dialog\"");
    ASSERT_TRUE(dialog.has_value());
    EXPECT_TRUE(Contains(*dialog, "\"class\": \"#32770\"")) << *dialog;
    std::optional<std::string> bar = Window("\"class\": \"menu_worker\"");
    ASSERT_TRUE(bar.has_value());
    std::optional<RECT> strip = ScreenRect(*bar);
    ASSERT_TRUE(strip.has_value());
    EXPECT_EQ(strip->top, 320 - 26);
    EXPECT_EQ(strip->bottom, 320);
    ASSERT_TRUE(AwaitFocus("1003"));  // the spinner's list, the first tab stop
    std::string days;
    for (int day = 1; day <= 31; ++day) {
        days += (day == 1 ? "\"" : ", \"") + std::to_string(day) + "\"";
    }
    std::optional<std::string> list = Window("\"id\": 1003,");
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(Contains(*list, "\"rows\": [" + days + "], \"selected\": 14}")) << *list;

    // The spinner: right and left step the day; the action key opens the list full screen.
    Keys({"right"});
    EXPECT_TRUE(Contains(AwaitReport("day=16"), "day=16"));
    EXPECT_TRUE(Contains(Window("\"id\": 1003,").value_or(""), "\"selected\": 15}"));
    Keys({"left", "left"});
    EXPECT_TRUE(Contains(AwaitReport("day=14"), "day=14"));
    Keys({"action"});
    ASSERT_TRUE(AwaitWindow("\"class\": \"ExpandedSpinnerList\""));
    Keys({"down", "down", "action"});
    EXPECT_TRUE(Contains(AwaitReport("day=16"), "day=16"));
    EXPECT_TRUE(AwaitWindow("\"class\": \"ExpandedSpinnerList\"", false));
    // Wrapping both ways: 15 steps back to day 1, one more to day 31, and on to day 1.
    Keys(std::vector<std::string>(16, "left"));
    EXPECT_TRUE(Contains(AwaitReport("day=31"), "day=31"));
    Keys({"right"});
    EXPECT_TRUE(Contains(AwaitReport("day=1 "), "day=1 "));

    // Down leaves the spinner's row for the date picker: month, day and year typed, the
    // impossible 31 February refused, the day stepped to a leap day, the year past it.
    Keys({"down"});
    ASSERT_TRUE(AwaitFocus("1056"));
    Keys({"2", "right", "3", "1"});
    EXPECT_TRUE(Contains(AwaitReport("date=2007-02-01"), "date=2007-02-01"));
    Keys({"right", "2", "0", "0", "8", "left", "down"});
    EXPECT_TRUE(Contains(AwaitReport("date=2008-02-29"), "date=2008-02-29"));
    Keys({"right", "up"});
    EXPECT_TRUE(Contains(AwaitReport("date=2009-02-28"), "date=2009-02-28"));

    // Right past the year: the time picker, in its picture HH:mm:ss.
    Keys({"right"});
    ASSERT_TRUE(AwaitFocus("1057"));
    Keys({"2", "3", "right", "4", "5", "right", "0", "7"});
    EXPECT_TRUE(Contains(AwaitReport("time=23:45:07"), "time=23:45:07"));

    // The left soft key steps the progress bar.
    Keys({"softleft", "softleft"});
    EXPECT_TRUE(
        Contains(AwaitReport("progress=2/10"), "progress=2/10 back=0 popups=0 command=300"));

    // The right soft key drops the popup: its grayed item is refused and Back closes it; then
    // Back reaches the dialog, which stays.
    Keys({"softright"});
    AwaitReport("popups=1");
    Keys({"down", "action", "back"});
    Keys({"back"});
    std::string report = AwaitReport("back=1");
    EXPECT_TRUE(Contains(report, "progress=2/10 back=1 popups=1 command=300")) << report;
    EXPECT_FALSE(Window("\"class\": \"#32768\"").has_value());
    EXPECT_TRUE(Window("\"text\": \"Shell dialog\"").has_value());
    Keys({"softright"});
    AwaitReport("popups=2");
    Keys({"action"});  // the first item, Reset
    report = AwaitReport("command=310");
    EXPECT_TRUE(Contains(report, "progress=0/10 back=1 popups=2 command=310")) << report;
    // Everything the keys changed, at once.
    EXPECT_TRUE(Contains(report, "day=1 date=2009-02-28 time=23:45:07")) << report;

    // Exit, the popup's last item: up from the first wraps to it.
    Keys({"softright"});
    AwaitReport("popups=3");
    Keys({"up", "action"});
    EXPECT_TRUE(AwaitExit());
}

TEST_F(ShellDialogTest, IsDrivenByTapsOnAPocketPc) {
    UseProfile("pocketpc5");
    Install();
    Run();
    std::optional<std::string> spinner = Window("\"id\": 1026,");
    ASSERT_TRUE(spinner.has_value());
    std::optional<RECT> arrows = ScreenRect(*spinner);
    ASSERT_TRUE(arrows.has_value());
    const int middle = (arrows->top + arrows->bottom) / 2;
    Tap(arrows->right - 2, middle);  // the right arrow
    EXPECT_TRUE(Contains(AwaitReport("day=16"), "day=16"));
    Tap(arrows->left + 1, middle);
    Tap(arrows->left + 1, middle);
    EXPECT_TRUE(Contains(AwaitReport("day=14"), "day=14"));

    // A tap past the time picker's text picks its last field, the seconds; up steps them.
    std::optional<std::string> timeLine = Window("\"id\": 1057,");
    ASSERT_TRUE(timeLine.has_value());
    std::optional<RECT> time = ScreenRect(*timeLine);
    ASSERT_TRUE(time.has_value());
    Tap(time->right - 4, (time->top + time->bottom) / 2);
    ASSERT_TRUE(AwaitFocus("1057"));
    Keys({"0", "5"});
    EXPECT_TRUE(Contains(AwaitReport(":05 "), ":05 "));

    // The soft keys by touch: the left one steps, the right one drops the popup, whose first
    // item, tapped, resets the bar.
    Tap(40, 320 - 13);
    EXPECT_TRUE(Contains(AwaitReport("progress=1/10"), "command=300"));
    Tap(200, 320 - 13);
    ASSERT_TRUE(AwaitWindow("\"class\": \"#32768\""));
    std::optional<std::string> popupLine = Window("\"class\": \"#32768\"");
    ASSERT_TRUE(popupLine.has_value());
    std::optional<RECT> popup = ScreenRect(*popupLine);
    ASSERT_TRUE(popup.has_value());
    Tap((popup->left + popup->right) / 2, popup->top + 8);
    const std::string report = AwaitReport("command=310");
    EXPECT_TRUE(Contains(report, "progress=0/10 back=0 popups=1 command=310")) << report;
}

// The shell's back navigation from the dialog's menu (Home): with nothing behind it the home
// screen is started; once it runs behind the dialog, it comes to the front again.
TEST_F(ShellDialogTest, BackNavigationEndsOnTheHomeScreen) {
    ToolRun home = Devicectl({"install", HOME_PROGRAM, "\\Windows"});
    ASSERT_EQ(home.status, 0) << home.err;
    Run();
    const auto navigateBack = [this](int popups) {
        Keys({"softright"});
        AwaitReport("popups=" + std::to_string(popups));
        Keys({"up", "up", "action"});  // from Reset up past Exit to Home
    };
    // The place of the first top-level window of which `match` holds (0 the front); -1: none.
    const auto place = [this](const std::string& match) {
        std::optional<std::string> line = Window(match);
        if (!line) return -1;
        return std::atoi(line->c_str() + line->rfind("\"z\": ") + 5);
    };
    const auto homeInFront = [&] {
        const int home = place("\"class\": \"HomeScreen\"");
        return home >= 0 && home < place("\"class\": \"#32770\"");
    };
    navigateBack(1);
    EXPECT_TRUE(Until(homeInFront));

    // A second dialog in front of the home screen: back navigation finds the home screen that
    // runs and starts no other.
    ToolRun run = Devicectl({"run", kProgram});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(Until([&] { return !homeInFront(); }));
    AwaitReport("popups=0");
    navigateBack(1);
    EXPECT_TRUE(Until(homeInFront));
    const std::string ps = Devicectl({"ps", "--json"}).out;
    std::size_t homes = 0;
    for (std::size_t at = ps.find("\"name\": \"home.exe\""); at != std::string::npos;
         at = ps.find("\"name\": \"home.exe\"", at + 1)) {
        ++homes;
    }
    EXPECT_EQ(homes, 1u) << ps;
}

// The dialog on the screen at 96 and 192 dpi, the bar three steps on.
class ShellDialogShotTest : public ShellDialogTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(ShellDialogShotTest, ShowsItsControlsOnTheScreen) {
    UseProfile(GetParam());
    Install();
    Run();
    Keys({"softleft", "softleft", "softleft"});
    AwaitReport("progress=3/10");
    std::optional<std::string> barLine = Window("\"id\": 1021,");
    ASSERT_TRUE(barLine.has_value());
    std::optional<RECT> bar = ScreenRect(*barLine);
    ASSERT_TRUE(bar.has_value());
    // The progress bar stands at three tenths once it has painted: filled at a quarter of its
    // width, empty (white) beyond.
    const int row = (bar->top + bar->bottom) / 2;
    const int width = bar->right - bar->left;
    std::optional<Picture> shot;
    const auto atThreeTenths = [&] {
        return shot && shot->at(bar->left + width / 4, row) != 0xFFFFFFFFu &&
               shot->at(bar->left + width * 35 / 100, row) == 0xFFFFFFFFu;
    };
    EXPECT_TRUE(Until([&] {
        shot = Screenshot();
        return atThreeTenths();
    }));
    ASSERT_TRUE(shot.has_value());
    if (const char* keep = std::getenv("SHELL_DIALOG_SHOTS")) {
        std::filesystem::copy_file(
            dir() / "shot.png",
            std::filesystem::path(keep) / (std::string("shell_dialog_") + GetParam() + ".png"),
            std::filesystem::copy_options::overwrite_existing);
    }
    // Not blank: text, frames and fills of many colours.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < shot->height; ++y) {
        for (int x = 0; x < shot->width; ++x) colours.insert(shot->at(x, y));
    }
    EXPECT_GT(colours.size(), 8u);
    // The soft-key bar's keys carry their texts: its left half is not one colour.
    const int keyRow = shot->height - shot->height * 13 / 320;  // the middle of the bar
    std::set<std::uint32_t> keyColours;
    for (int x = 0; x < shot->width / 2; ++x) keyColours.insert(shot->at(x, keyRow));
    EXPECT_GT(keyColours.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Densities, ShellDialogShotTest,
                         ::testing::Values("smartphone5", "smartphone5-192"));

}  // namespace

// The home screen between real processes: installed as \Windows\home.exe with a program under
// \Program Files\, run through devicectl, read through `devicectl windows --json`, its unread
// count followed through SMS received, read and deleted by devicectl, and a program started
// with the action key.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "screen_fixture.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(30);
constexpr auto kPollStep = std::chrono::milliseconds(50);

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class HomeScreenTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        ToolRun home = Devicectl({"install", HOME_PROGRAM, "\\Windows"});
        ASSERT_EQ(home.status, 0) << home.err;
        ToolRun idle = Devicectl({"install", IDLE_PROGRAM, "\\Program Files\\Idle"});
        ASSERT_EQ(idle.status, 0) << idle.err;
    }

    // Polls `devicectl VERB...` until its output holds `part`; the last output either way.
    std::string AwaitOutput(const std::vector<std::string>& args, const std::string& part) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        std::string out;
        do {
            out = Devicectl(args).out;
            if (Contains(out, part)) break;
            std::this_thread::sleep_for(kPollStep);
        } while (std::chrono::steady_clock::now() < deadline);
        return out;
    }

    std::string AwaitWindowText(const std::string& text) {
        return AwaitOutput({"windows", "--json"}, "\"text\": \"" + text + "\"");
    }
};

TEST_F(HomeScreenTest, ShowsTheUnreadCountAndStartsTheSelectedProgram) {
    ToolRun run = Devicectl({"run", "\\Windows\\home.exe"});
    ASSERT_EQ(run.status, 0) << run.err;

    std::string windows = AwaitWindowText("0 unread messages");
    ASSERT_TRUE(Contains(windows, "\"class\": \"HomeScreen\", \"text\": \"Home\"")) << windows;
    EXPECT_TRUE(Contains(windows, "\"class\": \"ListBox\"")) << windows;

    ToolRun first = Devicectl({"sms", "receive", "--from", "+15550100", "Hello"});
    ASSERT_EQ(first.status, 0) << first.err;
    windows = AwaitWindowText("1 unread message");
    EXPECT_TRUE(Contains(windows, "\"text\": \"1 unread message\"")) << windows;
    ToolRun second = Devicectl({"sms", "receive", "--from", "+15550101", "Again"});
    ASSERT_EQ(second.status, 0) << second.err;
    windows = AwaitWindowText("2 unread messages");
    EXPECT_TRUE(Contains(windows, "\"text\": \"2 unread messages\"")) << windows;
    // A message read and one deleted: the count follows the store's changes.
    ASSERT_EQ(Devicectl({"sms", "read", std::to_string(std::stoi(first.out))}).status, 0);
    windows = AwaitWindowText("1 unread message");
    EXPECT_TRUE(Contains(windows, "\"text\": \"1 unread message\"")) << windows;
    ASSERT_EQ(Devicectl({"sms", "delete", std::to_string(std::stoi(second.out))}).status, 0);
    windows = AwaitWindowText("0 unread messages");
    EXPECT_TRUE(Contains(windows, "\"text\": \"0 unread messages\"")) << windows;

    // The list: Messages, idle, screenprog. Down once selects idle; the action key starts it.
    EXPECT_FALSE(Contains(Devicectl({"ps", "--json"}).out, "idle.exe"));
    ASSERT_EQ(Devicectl({"key", "down"}).status, 0);
    ASSERT_EQ(Devicectl({"key", "action"}).status, 0);
    const std::string ps = AwaitOutput({"ps", "--json"}, "idle.exe");
    EXPECT_TRUE(Contains(ps, "\"path\": \"\\\\Program Files\\\\Idle\\\\idle.exe\"")) << ps;
}

TEST_F(HomeScreenTest, TheMessagesSoftKeyStartsTheSmsApplication) {
    // A stand-in for the SMS application: the idle program, installed as \Windows\tmail.exe.
    const auto standIn = dir() / "tmail.exe";
    std::filesystem::create_symlink(IDLE_PROGRAM, standIn);
    ToolRun installed = Devicectl({"install", standIn.string(), "\\Windows"});
    ASSERT_EQ(installed.status, 0) << installed.err;
    ASSERT_EQ(Devicectl({"run", "\\Windows\\home.exe"}).status, 0);
    AwaitWindowText("0 unread messages");
    EXPECT_FALSE(Contains(Devicectl({"ps", "--json"}).out, "tmail.exe"));
    ASSERT_EQ(Devicectl({"key", "softleft"}).status, 0);
    const std::string ps = AwaitOutput({"ps", "--json"}, "tmail.exe");
    EXPECT_TRUE(Contains(ps, "\"path\": \"\\\\Windows\\\\tmail.exe\"")) << ps;
}

TEST_F(HomeScreenTest, ASecondStartLeavesOneHomeScreen) {
    ASSERT_EQ(Devicectl({"run", "\\Windows\\home.exe"}).status, 0);
    AwaitWindowText("0 unread messages");
    ToolRun second = Devicectl({"run", "\\Windows\\home.exe"});
    ASSERT_EQ(second.status, 0) << second.err;
    const std::string pid = "\"pid\": " + std::to_string(std::stoi(second.out)) + ",";
    // The second instance finds the first one's window and ends.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (Contains(Devicectl({"ps", "--json"}).out, pid) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPollStep);
    }
    EXPECT_FALSE(Contains(Devicectl({"ps", "--json"}).out, pid));
    const std::string windows = Devicectl({"windows", "--json"}).out;
    const std::string frame = "\"class\": \"HomeScreen\"";
    const std::size_t first = windows.find(frame);
    ASSERT_NE(first, std::string::npos) << windows;
    EXPECT_EQ(windows.find(frame, first + 1), std::string::npos) << windows;
}

}  // namespace

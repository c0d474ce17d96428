// The SMS application's end-to-end fixture.
#include "tmail_device.h"

#include <chrono>
#include <sstream>
#include <thread>

#include "device/channel.h"

namespace {

// The limit applies to one wait, not to a whole test. It is long because it is reached just on
// failure; a wait that succeeds ends at the first poll that sees the change.
constexpr auto kPatience = std::chrono::seconds(30);
constexpr auto kPollStep = std::chrono::milliseconds(50);

// A newline at the end adds no empty last line, and empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// Plain substring search, with no JSON parsing: callers must spell quotes and spaces exactly as
// devicectl prints them.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Takes what lies between `{"id":` and the next comma, so the id must be the object's first
// member. `[{"id":7,"folder":...` gives "7"; a line without an id gives an empty string.
std::string MessageId(const std::string& line) {
    const std::size_t at = line.find("{\"id\":");
    if (at == std::string::npos) return {};
    const std::size_t start = at + 6;
    return line.substr(start, line.find(',', start) - start);
}

// Escapes quotes and backslashes and nothing else, so `Hi "there"` becomes `"Hi \"there\""`. Other
// characters pass through as they are.
std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

TmailTest::TmailTest()
    : TempDeviceTest({.prefix = "quorvel-tmail", .process = u"\\Windows\\tmailtest.exe"}) {}

void TmailTest::SetUp() {
    TempDeviceTest::SetUp();
    // A fatal failure in the base SetUp returns here as usual, so it has to be asked for before
    // devicectl is run on a device that may not be there.
    if (HasFatalFailure()) return;
    test_support::ToolRun installed = Devicectl({"install", TMAIL_PROGRAM, "\\Windows"});
    ASSERT_EQ(installed.status, 0) << installed.err;
}

// Call it before StartTmail. After the switch the test process attaches to the device again and
// the program is installed again, in that order.
void TmailTest::UseProfile(const std::string& profile) {
    ASSERT_TRUE(device().UseProfile(profile)) << device().error();
    ASSERT_TRUE(device::AttachProcess(u"\\Windows\\tmailtest.exe"));
    test_support::ToolRun installed = Devicectl({"install", TMAIL_PROGRAM, "\\Windows"});
    ASSERT_EQ(installed.status, 0) << installed.err;
}

test_support::ToolRun TmailTest::Devicectl(std::vector<std::string> args) {
    // `args` is a copy, so putting the program in front leaves the caller's list alone.
    args.insert(args.begin(), DEVICECTL_PROGRAM);
    return test_support::RunTool(args, device().base());
}

int TmailTest::StartTmail(const std::vector<std::string>& args) {
    std::vector<std::string> words{"run", "\\Windows\\tmail.exe"};
    words.insert(words.end(), args.begin(), args.end());
    test_support::ToolRun run = Devicectl(words);
    // The failure is recorded here with devicectl's own message, and -1 lets callers stop with a
    // check for a positive pid.
    if (run.status != 0) {
        ADD_FAILURE() << run.err;
        return -1;
    }
    return std::stoi(run.out);
}

int TmailTest::StartMutexHolder(const std::string& name) {
    test_support::ToolRun installed = Devicectl({"install", MUTEX_HOLDER_PROGRAM, "\\Windows"});
    if (installed.status != 0) {
        ADD_FAILURE() << installed.err;
        return -1;
    }
    test_support::ToolRun run = Devicectl({"run", "\\Windows\\mutex_holder.exe", name});
    if (run.status != 0) {
        ADD_FAILURE() << run.err;
        return -1;
    }
    return std::stoi(run.out);
}

bool TmailTest::Running(int pid) {
    // The comma ends the number: without it, pid 12 would also be found in 120.
    return Contains(Devicectl({"ps", "--json"}).out, "\"pid\": " + std::to_string(pid) + ",");
}

void TmailTest::EndProcess(int pid) {
    test_support::ToolRun ended = Devicectl({"kill", std::to_string(pid)});
    ASSERT_EQ(ended.status, 0) << ended.err;
    // Waits until the process is off the list, so a following start doesn't meet an instance that
    // is still ending.
    ASSERT_TRUE(Await([&] { return !Running(pid); }));
}

std::vector<std::string> TmailTest::WindowLines() {
    return Lines(Devicectl({"windows", "--json"}).out);
}

std::vector<std::string> TmailTest::MessageLines() {
    return Lines(Devicectl({"sms", "list", "--json"}).out);
}

// Calls `read` again at each poll and returns the first line that holds all the parts. Parts
// spread over several lines don't match. An empty result means that time ran out.
std::string TmailTest::AwaitLine(const std::function<std::vector<std::string>()>& read,
                                 const std::vector<std::string>& parts) {
    std::string found;
    Await([&] {
        for (const std::string& line : read()) {
            bool all = true;
            for (const std::string& part : parts) all = all && Contains(line, part);
            if (all) {
                found = line;
                return true;
            }
        }
        return false;
    });
    return found;
}

std::string TmailTest::AwaitWindow(const std::vector<std::string>& parts) {
    return AwaitLine([this] { return WindowLines(); }, parts);
}

std::string TmailTest::AwaitMessage(const std::vector<std::string>& parts) {
    return AwaitLine([this] { return MessageLines(); }, parts);
}

// Tests the condition before the clock, so it is tried at least once and once more after the last
// pause. A slow `done` can stretch the wait past the limit.
bool TmailTest::Await(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(kPollStep);
    }
}

std::string TmailTest::ForegroundTitle() {
    for (const std::string& line : WindowLines()) {
        // Takes the first visible window without a parent as the one in front, so it relies on the
        // order of the listing. The menu_worker window is passed over because its text is not a
        // screen's title.
        if (Contains(line, "\"parent\": null") && Contains(line, "\"visible\": true") &&
            !Contains(line, "\"class\": \"menu_worker\"")) {
            const std::size_t at = line.find("\"text\": \"");
            if (at == std::string::npos) return {};
            const std::size_t start = at + 9;
            return line.substr(start, line.find('"', start) - start);
        }
    }
    return {};
}

// Sends the whole sequence in one devicectl run. Success means that devicectl accepted the keys;
// tests wait for the screen or the store to see their effect.
void TmailTest::Keys(const std::vector<std::string>& names) {
    std::vector<std::string> words{"key"};
    words.insert(words.end(), names.begin(), names.end());
    test_support::ToolRun pressed = Devicectl(words);
    ASSERT_EQ(pressed.status, 0) << pressed.err;
}

void TmailTest::Type(const std::string& text) {
    test_support::ToolRun typed = Devicectl({"key", "--text", text});
    ASSERT_EQ(typed.status, 0) << typed.err;
}

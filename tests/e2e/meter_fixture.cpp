// The meter's end-to-end fixture: devicectl runs, the JSON of its listings read back, bounded
// polls and counter.dat read from the device's file system.
#include "meter_fixture.h"

#include <cstring>
#include <fstream>
#include <regex>
#include <thread>

namespace e2e {
namespace {

// Drives the meter through devicectl and turns what the device shows into records that tests can
// compare. Devicectl runs the tool, and ParseWindows and ParseProcesses split its JSON with
// Objects and pick values out with Field. No listing is cached, so each poll of an Await method
// looks at the device afresh. Order matters for input: a meter must be resident before
// OpenMainWindow, and its main window must take keys before ChooseMenuItem.
constexpr auto kPollStep = std::chrono::milliseconds(50);
// Must lie in the directory SetUp installs into, since Launch runs this path.
const char kMeterPath[] = "\\Program Files\\Quorvel\\Quorvel.exe";

// A JSON string's text with its \" and \\ escapes undone (the others stay as written).
std::string Unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Consuming both characters of a pair keeps neighbouring escapes apart: the four
        // characters \\\" become \". A lone backslash at the end is copied as it is.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

// Tries a quoted value first, then a bare one such as 12, true or null. JSON null therefore comes
// back as the text "null", which callers compare parent and owner with, while a missing key gives
// an empty string. Quotes inside a value are escaped, so a window's text cannot pass for a key.
// The patterns expect exactly one space after the colon.
std::string Field(const std::string& object, const std::string& name) {
    const std::regex quoted("\"" + name + "\": \"((?:[^\"\\\\]|\\\\.)*)\"");
    std::smatch match;
    if (std::regex_search(object, match, quoted)) return Unescaped(match[1]);
    const std::regex bare("\"" + name + "\": ([a-z0-9-]+)");
    if (std::regex_search(object, match, bare)) return match[1];
    return {};
}

// The objects of a JSON array of flat records that all begin with the key `first`.
std::vector<std::string> Objects(const std::string& json, const std::string& first) {
    std::vector<std::string> objects;
    const std::string start = "{\"" + first + "\"";
    // Each piece runs up to the start of the next record, so [{"pid": 1}, {"pid": 2}] gives
    // {"pid": 1} with its comma and {"pid": 2} with the closing bracket. Field searches within a
    // piece, so these tails do no harm.
    for (std::size_t at = json.find(start); at != std::string::npos;) {
        const std::size_t next = json.find(start, at + 1);
        objects.push_back(json.substr(at, next == std::string::npos ? next : next - at));
        at = next;
    }
    return objects;
}

// Empty text counts as 0, but text that does not begin with a number makes std::stoul throw.
unsigned Number(const std::string& text) {
    return text.empty() ? 0 : static_cast<unsigned>(std::stoul(text));
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

std::vector<Window> ParseWindows(const std::string& json) {
    std::vector<Window> windows;
    for (const std::string& object : Objects(json, "handle")) {
        Window w;
        w.handle = Field(object, "handle");
        w.owner = Field(object, "owner");
        w.parent = Field(object, "parent");
        w.className = Field(object, "class");
        w.text = Field(object, "text");
        w.pid = Number(Field(object, "pid"));
        w.visible = Field(object, "visible") == "true";
        w.focused = Field(object, "focused") == "true";
        // Not read through Number, because z is signed and may be negative.
        const std::string z = Field(object, "z");
        w.z = z.empty() ? 0 : std::stoi(z);
        windows.push_back(w);
    }
    return windows;
}

std::vector<Process> ParseProcesses(const std::string& json) {
    std::vector<Process> processes;
    for (const std::string& object : Objects(json, "pid")) {
        processes.push_back(
            {Number(Field(object, "pid")), Field(object, "name"), Field(object, "path")});
    }
    return processes;
}

void MeterTest::SetUp() {
    TempDeviceTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the install would run on a device that was not set up.
    if (HasFatalFailure()) return;
    const auto installed = Devicectl({"install", QUORVEL_PROGRAM, "\\Program Files\\Quorvel"});
    ASSERT_EQ(installed.status, 0) << installed.err;
}

test_support::ToolRun MeterTest::Devicectl(std::vector<std::string> args) {
    args.insert(args.begin(), DEVICECTL_PROGRAM);
    return test_support::RunTool(std::move(args), device().base());
}

void MeterTest::InstallMeterAs(const std::string& fileName) {
    const std::filesystem::path copy = device().base() / fileName;
    // Overwriting lets one test install under the same name twice.
    std::filesystem::copy_file(QUORVEL_PROGRAM, copy,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    const auto installed = Devicectl({"install", copy.string(), "\\Program Files\\Quorvel"});
    ASSERT_EQ(installed.status, 0) << installed.err;
}

// The pid is the first line of the tool's output. A run that fails gives 0, which callers take as
// no process.
unsigned MeterTest::Launch(const std::vector<std::string>& arguments) {
    std::vector<std::string> args{"run", kMeterPath};
    args.insert(args.end(), arguments.begin(), arguments.end());
    const auto run = Devicectl(args);
    if (run.status != 0) return 0;
    return Number(run.out.substr(0, run.out.find('\n')));
}

std::vector<Process> MeterTest::Processes() {
    return ParseProcesses(Devicectl({"ps", "--json"}).out);
}

std::vector<Process> MeterTest::Meters() {
    std::vector<Process> meters;
    for (const Process& p : Processes()) {
        if (EqualIgnoringCase(p.name, "Quorvel.exe")) meters.push_back(p);
    }
    return meters;
}

std::vector<Window> MeterTest::Windows() {
    return ParseWindows(Devicectl({"windows", "--json"}).out);
}

std::vector<Window> MeterTest::WindowsTitled(const std::string& text) {
    std::vector<Window> found;
    for (const Window& w : Windows()) {
        if (w.parent == "null" && w.text == text) found.push_back(w);
    }
    return found;
}

// Tests the condition before the clock, so it is asked at least once and a condition that already
// holds costs no sleep. The deadline is looked at only between polls, so a slow `done` can carry
// the wait past kPatience.
bool MeterTest::Await(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollStep);
    }
    return true;
}

bool MeterTest::AwaitEnd(unsigned pid) {
    return Await([&] {
        for (const Process& p : Processes()) {
            if (p.pid == pid) return false;
        }
        return true;
    });
}

unsigned MeterTest::AwaitResident() {
    unsigned pid = 0;
    // The result of Await can be dropped because pid says the same: each poll sets it anew, and it
    // is 0 if the last one found no receiver.
    Await([&] {
        const auto receivers = WindowsTitled("Quorvel Recv Message");
        pid = receivers.empty() ? 0 : receivers.front().pid;
        return pid != 0;
    });
    return pid;
}

std::optional<Window> MeterTest::AwaitWindowTakingKeys(const std::string& title, bool unowned) {
    std::optional<Window> found;
    // Visible is not enough: a window takes keys once it is in front and a control of its
    // process has the focus, which the dialog gives it after its initialisation.
    const bool ready = Await([&] {
        // Clears the match of the previous poll, which may have closed since.
        found.reset();
        const std::vector<Window> all = Windows();
        for (const Window& w : all) {
            if (w.parent == "null" && w.text == title && w.visible &&
                (!unowned || w.owner == "null")) {
                found = w;
            }
        }
        if (!found) return false;
        // Compares pids, not handles, because the focus usually sits on a child control. Both
        // loops read the same listing, so window and focus belong to one moment.
        for (const Window& w : all) {
            if (w.pid == found->pid && w.focused) return true;
        }
        return false;
    });
    // `found` may be set although the focus never came, so `ready` decides.
    return ready ? found : std::nullopt;
}

std::optional<Window> MeterTest::AwaitMainWindow() {
    return AwaitWindowTakingKeys("Quorvel", true);
}

// Needs a resident meter: the new launch hands over to it and ends. Without one the launch itself
// would stay, and both waits would run out, about two minutes in all.
std::optional<Window> MeterTest::OpenMainWindow() {
    const unsigned launch = Launch();
    if (launch == 0) return std::nullopt;
    AwaitEnd(launch);
    return AwaitMainWindow();
}

bool MeterTest::AwaitText(unsigned pid, const std::string& text) {
    return Await([&] {
        for (const Window& w : Windows()) {
            if (w.pid == pid && w.text == text) return true;
        }
        return false;
    });
}

std::vector<Window> MeterTest::VisibleTopLevel() {
    std::vector<Window> top;
    for (const Window& w : Windows()) {
        if (w.parent == "null" && w.visible) top.push_back(w);
    }
    return top;  // the listing is in z-order already
}

std::vector<Window> MeterTest::OwnedWindows(const std::string& owner) {
    std::vector<Window> owned;
    for (const Window& w : VisibleTopLevel()) {
        if (w.owner == owner) owned.push_back(w);
    }
    return owned;
}

// Waits for a window of the system's menu class, #32768, before sending further keys, which would
// otherwise reach the main window. With downs = 2 the keys are softright, down, down, action. A
// failed assertion returns from this helper only, not from the calling test.
void MeterTest::ChooseMenuItem(int downs) {
    ASSERT_EQ(Devicectl({"key", "softright"}).status, 0);
    ASSERT_TRUE(Await([&] {
        for (const Window& w : VisibleTopLevel()) {
            if (w.className == "#32768") return true;
        }
        return false;
    })) << "the menu did not open";
    for (int i = 0; i < downs; ++i) ASSERT_EQ(Devicectl({"key", "down"}).status, 0);
    ASSERT_EQ(Devicectl({"key", "action"}).status, 0);
}

std::optional<CounterRecord> MeterTest::Counter() {
    std::ifstream file(root() / "fs" / "Program Files" / "Quorvel" / "counter.dat",
                       std::ios::binary);
    char bytes[sizeof(CounterRecord)];
    // Fails for an absent file and for one shorter than the record, so a partly written file reads
    // as nothing and AwaitLifetimeTotal polls on.
    if (!file.read(bytes, sizeof bytes)) return std::nullopt;
    CounterRecord record;
    std::memcpy(&record, bytes, sizeof record);
    return record;
}

bool MeterTest::AwaitLifetimeTotal(int total) {
    return Await([&] {
        const auto record = Counter();
        return record && record->lifetimeTotal == total;
    });
}

void MeterTest::SendInTmail(const std::string& to, const std::string& text) {
    const auto installed = Devicectl({"install", TMAIL_PROGRAM, "\\Windows"});
    ASSERT_EQ(installed.status, 0) << installed.err;
    const auto run = Devicectl({"run", "\\Windows\\tmail.exe", "-to", to, "-body", text});
    ASSERT_EQ(run.status, 0) << run.err;
    // The composer is ready once it is in front under its own soft-key bar, its text field
    // holding the text and the focus.
    ASSERT_TRUE(Await([&] {
        const std::string json = Devicectl({"windows", "--json"}).out;
        std::vector<Window> top;
        for (const Window& w : ParseWindows(json)) {
            if (w.parent == "null") top.push_back(w);
        }
        // Matched against the raw JSON, so `text` must hold no character that the listing escapes.
        const std::string field = "\"class\": \"Edit\", \"text\": \"" + text + "\"";
        const std::size_t at = json.find(field);
        return top.size() >= 2 && top[0].className == "menu_worker" &&
               top[1].text == "New Message" && at != std::string::npos &&
               json.find("\"focused\": true", at) < json.find("\"handle\"", at);
    })) << "the SMS application's composer did not come up";
    const auto sent = Devicectl({"key", "softleft"});
    ASSERT_EQ(sent.status, 0) << sent.err;
}

void MeterTest::SendSms(const std::string& text, const std::vector<std::string>& to) {
    std::vector<std::string> args{"sms", "send"};
    for (const std::string& address : to) {
        args.push_back("--to");
        args.push_back(address);
    }
    // By the usual convention "--" ends the options, so a text that begins with a dash is still
    // taken as text.
    args.push_back("--");
    args.push_back(text);
    const auto sent = Devicectl(args);
    ASSERT_EQ(sent.status, 0) << sent.err;
}

}  // namespace e2e

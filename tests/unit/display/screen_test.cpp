// The composed screen between real processes: two programs' windows in z-order in one
// screenshot, keys from devicectl reaching the focused window of another process, and the
// window tree as devicectl windows --json tells it.
#include <sstream>

#include "device/display.h"
#include "screen_fixture.h"
#include "windows.h"

namespace {

// The tests run helper programs through the fixture and watch them from outside, with screenshots,
// devicectl runs and the lines each program prints. Start takes the frame's edges, a fill colour
// and a title, and hands back the process id and window handles as plain numbers. A test then acts
// on the windows and waits on NextLine where the result depends on another process having handled
// a message. Pixels are compared as 0xAARRGGBB with full alpha.
constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                        kBlack = 0xFF000000;

// Gives lowercase digits without leading zeros, so 255 becomes 0xff; the handle searches in the
// listing depend on this exact spelling.
std::string Hex(std::uint64_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// Handles cross the process boundary as 64-bit numbers, so they are brought to pointer width
// before the cast.
HWND AsHandle(std::uint64_t value) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
}

TEST_F(ScreenTest, WindowsOfTwoProcessesAreComposedInTheDevicesZOrder) {
    auto alpha = Start({0, 26, 200, 200}, "FF0000", "Alpha");
    ASSERT_NE(alpha, nullptr);
    auto beta = Start({40, 100, 240, 300}, "0000FF", "Beta");
    ASSERT_NE(beta, nullptr);
    struct Probe {
        int x, y;
        std::uint32_t before, after;  // Beta in front, then Alpha raised
    };
    // Alpha covers 0..200 x 26..200 and Beta 40..240 x 100..300, so they share 40..200 x 100..200.
    // The border probe is Alpha's origin (0, 26) plus the panel's offset (10, 10).
    const Probe probes[] = {
        {170, 190, kBlue, kRed},                                      // where both lie
        {20, 150, kRed, kRed},                                        // Alpha alone
        {220, 250, kBlue, kBlue},                                     // Beta alone
        {20, 250, device::kHomeBackground, device::kHomeBackground},  // no window
        {120, 2, device::kTitleBarBackground, device::kTitleBarBackground},
        {10, 36, kBlack, kBlack},  // Alpha's panel border
        {60, 120, kWhite, kRed},   // Beta's panel, under Alpha
    };
    std::optional<Picture> shot = Screenshot();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, 240);
    ASSERT_EQ(shot->height, 320);
    for (const Probe& p : probes) EXPECT_EQ(shot->at(p.x, p.y), p.before) << p.x << "," << p.y;

    // The raise happens in Alpha's own process. Waiting for its answer keeps the second screenshot
    // from being taken before the order has changed.
    ASSERT_TRUE(PostMessageW(AsHandle(alpha->frame), WM_APP, 0, 0));
    ASSERT_EQ(alpha->NextLine(), "raised");
    shot = Screenshot(2);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, 480);
    // At scale 2 each screen pixel becomes a 2 x 2 block, and the added 1 reads the block's lower
    // right pixel: (170, 190) is read at (341, 381).
    for (const Probe& p : probes) {
        EXPECT_EQ(shot->at(2 * p.x + 1, 2 * p.y + 1), p.after) << p.x << "," << p.y;
    }
}

TEST_F(ScreenTest, KeysReachTheFocusedWindowOfTheForegroundProcess) {
    auto program = Start({0, 26, 240, 294}, "FFFFFF", "Keys");
    ASSERT_NE(program, nullptr);
    ToolRun keys = Devicectl({"key", "softleft", "5", "back", "--text", "a#Z", "softright"});
    ASSERT_EQ(keys.status, 0) << keys.err;
    // Each line holds message, wParam and lParam. 0x100 is WM_KEYDOWN, 0x101 WM_KEYUP and 0x102
    // WM_CHAR; the release sets bits 30 and 31 beside the repeat count of 1. Soft keys bring no
    // character, and the capital Z comes as a character without key messages.
    const std::vector<std::string> expected = {
        "input 0x100 0x70 0x1",        "input 0x101 0x70 0xc0000001",  // softleft
        "input 0x100 0x35 0x1",        "input 0x102 0x35 0x1",
        "input 0x101 0x35 0xc0000001",  // 5
        "input 0x100 0x1b 0x1",        "input 0x102 0x1b 0x1",
        "input 0x101 0x1b 0xc0000001",  // back
        "input 0x100 0x41 0x1",        "input 0x102 0x61 0x1",
        "input 0x101 0x41 0xc0000001",  // a
        "input 0x100 0x78 0x1",        "input 0x102 0x23 0x1",
        "input 0x101 0x78 0xc0000001",                                 // #
        "input 0x102 0x5a 0x1",                                        // Z
        "input 0x100 0x71 0x1",        "input 0x101 0x71 0xc0000001",  // softright
    };
    // Lines are compared strictly in order, so one lost or extra message makes the later
    // comparisons fail too.
    for (const std::string& line : expected) EXPECT_EQ(program->NextLine(), line);

    ToolRun unknown = Devicectl({"key", "volume"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown key volume"), std::string::npos) << unknown.err;
}

TEST_F(ScreenTest, WindowsJsonDescribesEveryWindowOfTheProgram) {
    // The quotes in the title check that the listing escapes them.
    auto program = Start({0, 26, 240, 294}, "00FF00", "Tree \"one\"");
    ASSERT_NE(program, nullptr);
    ToolRun listing = Devicectl({"windows", "--json"});
    ASSERT_EQ(listing.status, 0) << listing.err;
    std::string pid = std::to_string(program->pid);
    struct Expectation {
        std::uint64_t handle;
        std::vector<std::string> parts;
    };
    // Parts are matched as substrings, so spacing counts but member order does not. The field's
    // screen position adds up the panel's (10, 36), its border of 1 and the offset 5, giving (16,
    // 42).
    const Expectation windows[] = {
        {program->frame,
         {"\"pid\": " + pid, "\"parent\": null", "\"class\": \"ScreenFrame\"",
          "\"text\": \"Tree \\\"one\\\"\"",
          "\"rect\": {\"left\": 0, \"top\": 26, \"right\": 240, \"bottom\": 294}",
          "\"visible\": true", "\"focused\": false", "\"font\": null", "\"z\": 0"}},
        {program->panel,
         {"\"parent\": \"" + Hex(program->frame) + "\"", "\"id\": 101",
          "\"class\": \"ScreenPanel\"", "\"text\": \"Panel\"",
          "\"rect\": {\"left\": 10, \"top\": 10, \"right\": 110, \"bottom\": 70}",
          "\"screen\": {\"left\": 10, \"top\": 36, \"right\": 110, \"bottom\": 96}",
          "\"style\": \"0x50800000\"", "\"enabled\": true"}},
        {program->field,
         {"\"parent\": \"" + Hex(program->panel) + "\"", "\"id\": 102", "\"text\": \"Field\"",
          "\"rect\": {\"left\": 5, \"top\": 5, \"right\": 55, \"bottom\": 25}",
          "\"screen\": {\"left\": 16, \"top\": 42, \"right\": 66, \"bottom\": 62}",
          "\"focused\": true",
          "\"font\": {\"face\": \"Nina\", \"height\": 12, \"weight\": 700, \"italic\": false, "
          "\"underline\": true}"}},
    };
    std::istringstream lines(listing.out);
    std::vector<std::string> objects;
    for (std::string line; std::getline(lines, line);) objects.push_back(line);
    for (const Expectation& w : windows) {
        // The member name keeps a child's "parent" entry from matching, and the closing quote
        // keeps a longer handle with the same beginning from matching.
        std::string key = "\"handle\": \"" + Hex(w.handle) + "\"";
        auto found = std::find_if(objects.begin(), objects.end(), [&](const std::string& o) {
            return o.find(key) != std::string::npos;
        });
        ASSERT_NE(found, objects.end()) << key << " in\n" << listing.out;
        for (const std::string& part : w.parts) {
            EXPECT_NE(found->find(part), std::string::npos) << part << " in\n" << *found;
        }
    }
    EXPECT_EQ(objects.size(), 5u) << listing.out;  // "[", three windows, "]"
}

TEST_F(ScreenTest, TapReachesTheWindowUnderThePointOnAPocketPcOnly) {
    ToolRun refused = Devicectl({"tap", "10", "10"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("no touch screen"), std::string::npos) << refused.err;

    // The profile is switched before the program starts, so that program and tool both work under
    // it.
    UseProfile("pocketpc5");
    auto program = Start({0, 26, 240, 294}, "FFFFFF", "Taps");
    ASSERT_NE(program, nullptr);
    ToolRun tap = Devicectl({"tap", "20", "45"});  // the field: its client point (4, 3)
    ASSERT_EQ(tap.status, 0) << tap.err;
    // The lParam holds y in the high word and x in the low one: (20, 45) less the field's corner
    // (16, 42) is (4, 3), or 0x30004.
    EXPECT_EQ(program->NextLine(), "input 0x201 0x1 0x30004");
    EXPECT_EQ(program->NextLine(), "input 0x202 0x0 0x30004");
    // The frame ends at y = 294, so no program window lies under this point.
    ToolRun nowhere = Devicectl({"tap", "239", "300"});
    EXPECT_EQ(nowhere.status, 1);
}

}  // namespace

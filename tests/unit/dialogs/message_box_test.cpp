// Message boxes: each kind answered by the keys of the phone (the soft keys, the action key and
// Back) or, on a Pocket PC, by its buttons; the box's caption, text and answer labels; the owner
// disabled while it is open; posted messages dispatched meanwhile.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <ostream>
#include <string>
#include <vector>

#include "device/display.h"
#include "device/profile.h"
#include "device/user.h"
#include "dialog_fixture.h"

// Opens real message boxes and checks the answer, the look and the state of the owner. MessageBoxW
// returns only once the box is answered, so whatever has to happen meanwhile is arranged before
// the call: a WM_APP message posted to the owner, or a timer, either of which the box's own loop
// dispatches. Those callbacks receive nothing from the test, so the two sides share function-local
// statics, which a test sets before it opens the box and reads after it closes. Keys come from the
// callback itself or, in the last suite, from a spawned devicectl process.
extern char** environ;

namespace {

// The test fills in keys; PresserProc fills in the rest. ownerEnabled starts as true, the value
// the test rejects, so it passes only if the procedure ran and saw the owner disabled.
struct Observed {
    std::vector<WPARAM> keys;  // pressed once the box is open
    std::u16string caption;
    std::vector<std::u16string> texts;  // of the box's controls, in order
    bool ownerEnabled = true;
    int dispatched = 0;
};

// One record for the whole process, so it outlives a single case; SetUp replaces it, and keys must
// be set after that.
Observed& Now() {
    static Observed observed;
    return observed;
}

// Runs inside the box's loop: looks at the box, then presses the keys.
LRESULT CALLBACK PresserProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_APP is the test's signal; everything else, including the messages of window creation,
    // gets default handling.
    if (message != WM_APP) return DefWindowProcW(window, message, wParam, lParam);
    Observed& now = Now();
    ++now.dispatched;
    // While the box is open it is the active window, which is how it is found without a handle
    // from MessageBoxW.
    HWND box = GetActiveWindow();
    WCHAR text[256] = {};
    GetWindowTextW(box, text, 256);
    now.caption = text;
    // Walks the children in z-order. The expected lists rely on that order: the message text
    // first, then the answers from left to right.
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        GetWindowTextW(child, text, 256);
        now.texts.push_back(text);
    }
    // window is the owner here, as the signal was posted to it.
    now.ownerEnabled = IsWindowEnabled(window) != FALSE;
    // Queued last and not sent: the box's loop takes the keys only after this procedure returns,
    // so the box cannot close while it is being read.
    for (WPARAM key : now.keys) device::QueueInputMessage(nullptr, WM_KEYDOWN, key, 0);
    return 0;
}

// texts lists every child of the box, an unused soft key included: on the phone, MB_OK gives the
// message, "OK" and an empty string.
struct BoxCase {
    const char* name;
    const char* profile;
    UINT type;
    std::vector<WPARAM> keys;
    int answer;
    std::vector<std::u16string> texts;
};

// Cases print by name in the test list.
void PrintTo(const BoxCase& c, std::ostream* out) {
    *out << c.name;
}

class MessageBoxTest : public DialogTest, public ::testing::WithParamInterface<BoxCase> {
  protected:
    // The device must run with the case's profile before any window is made, and the shared record
    // is cleared before the owner can receive messages.
    void SetUp() override {
        StartDevice(GetParam().profile);
        Now() = Observed{};
        WNDCLASSW wc{};
        wc.lpfnWndProc = PresserProc;
        wc.lpszClassName = u"BoxOwner";
        RegisterClassW(&wc);
        owner_ = Keep(CreateWindowExW(0, u"BoxOwner", u"Quorvel", WS_POPUP | WS_VISIBLE, 0, 0, 240,
                                      320, nullptr, nullptr, nullptr, nullptr));
        ASSERT_NE(owner_, nullptr);
    }
    HWND owner_ = nullptr;
};

// The signal is posted before the box opens and waits in the queue until the box's loop dispatches
// it to the owner. A count of one therefore shows that the loop serves other windows too.
// Afterwards the owner must be enabled and active again.
TEST_P(MessageBoxTest, AnsweredByKeys) {
    const BoxCase& c = GetParam();
    Now().keys = c.keys;
    PostMessageW(owner_, WM_APP, 0, 0);
    int answer = MessageBoxW(owner_, u"Are you sure?", u"Quorvel", c.type);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(Now().dispatched, 1);
    EXPECT_EQ(Now().caption, u"Quorvel");
    EXPECT_EQ(Now().texts, c.texts);
    EXPECT_FALSE(Now().ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(GetActiveWindow(), owner_);
}

// Has to equal the message literal in AnsweredByKeys, since the box's first control is compared
// with it.
const std::u16string kText = u"Are you sure?";

// Back picks Cancel where the kind has it, No for Yes/No, and OK for a lone OK. The phone has two
// soft keys, so Yes/No/Cancel shows only Yes and No there, and Cancel is reached with Back. A
// Pocket PC shows all three as buttons: two Downs move from Yes past No to Cancel, and the action
// key then gives IDCANCEL.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageBoxTest,
    ::testing::Values(
        BoxCase{"ok_left",
                "smartphone5",
                MB_OK | MB_ICONINFORMATION,
                {VK_TSOFT1},
                IDOK,
                {kText, u"OK", u""}},
        BoxCase{"ok_back", "smartphone5", MB_OK, {VK_TBACK}, IDOK, {kText, u"OK", u""}},
        BoxCase{"ok_right_does_nothing",
                "smartphone5",
                MB_OK,
                {VK_TSOFT2, VK_TACTION},
                IDOK,
                {kText, u"OK", u""}},
        BoxCase{"okcancel_right",
                "smartphone5",
                MB_OKCANCEL | MB_ICONEXCLAMATION,
                {VK_TSOFT2},
                IDCANCEL,
                {kText, u"OK", u"Cancel"}},
        BoxCase{"okcancel_action",
                "smartphone5",
                MB_OKCANCEL,
                {VK_TACTION},
                IDOK,
                {kText, u"OK", u"Cancel"}},
        BoxCase{"okcancel_back",
                "smartphone5",
                MB_OKCANCEL,
                {VK_TBACK},
                IDCANCEL,
                {kText, u"OK", u"Cancel"}},
        BoxCase{"yesno_left",
                "smartphone5",
                MB_YESNO | MB_ICONQUESTION,
                {VK_TSOFT1},
                IDYES,
                {kText, u"Yes", u"No"}},
        BoxCase{"yesno_right",
                "smartphone5",
                MB_YESNO | MB_ICONQUESTION,
                {VK_TSOFT2},
                IDNO,
                {kText, u"Yes", u"No"}},
        BoxCase{"yesno_back", "smartphone5", MB_YESNO, {VK_TBACK}, IDNO, {kText, u"Yes", u"No"}},
        BoxCase{"yesno_default2_action",
                "smartphone5",
                MB_YESNO | MB_DEFBUTTON2,
                {VK_TACTION},
                IDNO,
                {kText, u"Yes", u"No"}},
        BoxCase{"yesnocancel_back",
                "smartphone5",
                MB_YESNOCANCEL | MB_ICONHAND,
                {VK_TBACK},
                IDCANCEL,
                {kText, u"Yes", u"No"}},
        BoxCase{"yesnocancel_right",
                "smartphone5",
                MB_YESNOCANCEL,
                {VK_TSOFT2},
                IDNO,
                {kText, u"Yes", u"No"}},
        BoxCase{"pocketpc_action",
                "pocketpc5",
                MB_YESNO | MB_ICONQUESTION,
                {VK_TACTION},
                IDYES,
                {kText, u"Yes", u"No"}},
        BoxCase{"pocketpc_down_action",
                "pocketpc5",
                MB_YESNOCANCEL,
                {VK_DOWN, VK_DOWN, VK_TACTION},
                IDCANCEL,
                {kText, u"Yes", u"No", u"Cancel"}},
        BoxCase{"dense_yesno",
                "smartphone5-192",
                MB_YESNO | MB_ICONQUESTION,
                {VK_TSOFT1},
                IDYES,
                {kText, u"Yes", u"No"}},
        BoxCase{"dense_pocketpc",
                "pocketpc5-192",
                MB_OKCANCEL | MB_ICONEXCLAMATION,
                {VK_TACTION},
                IDOK,
                {kText, u"OK", u"Cancel"}},
        BoxCase{"pocketpc_back",
                "pocketpc5",
                MB_OKCANCEL,
                {VK_TBACK},
                IDCANCEL,
                {kText, u"OK", u"Cancel"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The box on the screen: over the whole screen below the title bar, the icon's colour at its
// top left. Looked at from a timer, which comes once the box has painted.
struct LookCase {
    const char* name;
    // Combined with MB_OK in the call; 0 adds no icon flag.
    UINT icon;
    std::uint32_t colour;  // 0: no icon, the background stays white
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// LookCase.
void PrintTo(const LookCase& c, std::ostream* out) {
    *out << c.name;
}

// Written by the timer callback while the box is open and read by the test once MessageBoxW has
// returned.
struct Looked {
    RECT box{};
    std::uint32_t iconPixel = 0;
};

Looked& Seen() {
    static Looked looked;
    return looked;
}

void CALLBACK LookAtTheBox(HWND, UINT, UINT_PTR timer, DWORD) {
    // A timer repeats until it is killed. It was set without a window, so the id passed in, with a
    // null window, is what identifies it.
    KillTimer(nullptr, timer);
    HWND box = GetActiveWindow();
    GetWindowRect(box, &Seen().box);
    POINT inside{10, 36};  // within the icon, below the first line of text
    // The composed image covers the whole screen, so the point inside the box has to be turned
    // into screen coordinates first.
    ClientToScreen(box, &inside);
    Seen().iconPixel = device::ComposeScreen().at(inside.x, inside.y);
    // Comes after the rectangle and the pixel are taken, because the action key closes the box.
    device::QueueInputMessage(nullptr, WM_KEYDOWN, VK_TACTION, 0);
}

class MessageBoxLookTest : public DialogTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(MessageBoxLookTest, FillsTheScreenBelowTheTitleBarWithItsIcon) {
    Seen() = Looked{};
    // Set before the box opens, as this thread is then held in MessageBoxW; the box's loop
    // delivers the timer.
    ASSERT_NE(SetTimer(nullptr, 0, 0, LookAtTheBox), 0u);
    EXPECT_EQ(MessageBoxW(nullptr, u"Counter reset.", u"Quorvel", MB_OK | GetParam().icon), IDOK);
    const device::Profile& profile = device::CurrentProfile();
    const RECT& box = Seen().box;
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, profile.captionHeight);
    EXPECT_EQ(box.right, profile.screenWidth);
    EXPECT_EQ(box.bottom, profile.screenHeight);
    // Translates the table's 0 into opaque white, the background expected where no icon is drawn.
    EXPECT_EQ(Seen().iconPixel, GetParam().colour == 0 ? 0xFFFFFFFFu : GetParam().colour);
}

INSTANTIATE_TEST_SUITE_P(Icons, MessageBoxLookTest,
                         ::testing::Values(LookCase{"hand", MB_ICONHAND, 0xFFC80000u},
                                           LookCase{"exclamation", MB_ICONEXCLAMATION, 0xFFE6AA00u},
                                           LookCase{"question", MB_ICONQUESTION, 0xFF005AC8u},
                                           LookCase{"information", MB_ICONINFORMATION, 0xFF005AC8u},
                                           LookCase{"none", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys pressed by another process: `devicectl key` reaches the box through the process channel
// while its loop runs, for each set of answers.
struct RemoteCase {
    const char* name;
    const char* profile;
    UINT type;
    std::vector<std::string> keys;  // devicectl's key names
    int answer;
};

void PrintTo(const RemoteCase& c, std::ostream* out) {
    *out << c.name;
}

// Hands the running case to SpawningProc; it must be set before WM_APP is posted.
RemoteCase& Remote() {
    static RemoteCase current;
    return current;
}

// Returns a reference so that posix_spawn can store the child's id through it; the test later
// waits for that same id.
pid_t& Presser() {
    static pid_t pid = 0;
    return pid;
}

// Starts devicectl and returns without waiting for it. The key can reach the box only while the
// box's loop runs, and waiting here would hold that loop up.
LRESULT CALLBACK SpawningProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_APP) return DefWindowProcW(window, message, wParam, lParam);
    std::vector<std::string> args{DEVICECTL_PROGRAM, "key"};
    args.insert(args.end(), Remote().keys.begin(), Remote().keys.end());
    std::vector<char*> argv;
    // The pointers refer into the strings of args, so args must be complete before this loop and
    // outlive the spawn call. Keys "down" and "action" give the program, "key", "down", "action"
    // and the closing null pointer that posix_spawn requires.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&Presser(), DEVICECTL_PROGRAM, nullptr, nullptr, argv.data(), environ),
              0);
    return 0;
}

class MessageBoxByAnotherProcessTest : public DialogTest,
                                       public ::testing::WithParamInterface<RemoteCase> {
  protected:
    void SetUp() override { StartDevice(GetParam().profile); }
};

TEST_P(MessageBoxByAnotherProcessTest, AnsweredByDevicectlKey) {
    Remote() = GetParam();
    WNDCLASSW wc{};
    wc.lpfnWndProc = SpawningProc;
    wc.lpszClassName = u"SpawningOwner";
    RegisterClassW(&wc);
    HWND owner = Keep(CreateWindowExW(0, u"SpawningOwner", u"Quorvel", WS_POPUP | WS_VISIBLE, 0, 0,
                                      240, 320, nullptr, nullptr, nullptr, nullptr));
    ASSERT_NE(owner, nullptr);
    PostMessageW(owner, WM_APP, 0, 0);
    // An EXPECT and not an ASSERT, so that a wrong answer still leads on to the wait for the child
    // below.
    EXPECT_EQ(MessageBoxW(owner, u"Reset the counter?", u"Quorvel", GetParam().type),
              GetParam().answer);
    int status = -1;
    // The box may close while devicectl is still finishing; this blocks until it ends and collects
    // its exit status.
    ASSERT_EQ(waitpid(Presser(), &status, 0), Presser());
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// On the Pocket PC a single Down moves from Yes to No, so the action key answers IDNO here, where
// the two Downs of the earlier table reach Cancel.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageBoxByAnotherProcessTest,
    ::testing::Values(
        RemoteCase{"ok_action", "smartphone5", MB_OK | MB_ICONINFORMATION, {"action"}, IDOK},
        RemoteCase{"okcancel_right", "smartphone5", MB_OKCANCEL, {"softright"}, IDCANCEL},
        RemoteCase{
            "okcancel_left", "smartphone5", MB_OKCANCEL | MB_ICONEXCLAMATION, {"softleft"}, IDOK},
        RemoteCase{"yesno_right", "smartphone5", MB_YESNO | MB_ICONQUESTION, {"softright"}, IDNO},
        RemoteCase{"yesno_left", "smartphone5", MB_YESNO | MB_ICONQUESTION, {"softleft"}, IDYES},
        RemoteCase{
            "yesnocancel_back", "smartphone5", MB_YESNOCANCEL | MB_ICONHAND, {"back"}, IDCANCEL},
        RemoteCase{"yesnocancel_right", "smartphone5", MB_YESNOCANCEL, {"softright"}, IDNO},
        RemoteCase{"pocketpc_down_action", "pocketpc5", MB_YESNOCANCEL, {"down", "action"}, IDNO}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

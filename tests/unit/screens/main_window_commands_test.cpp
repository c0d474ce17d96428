// The main window driven by its keys: the focused folder row, the popup, clearing a folder,
// resetting the counter, starting the SMS application, the Back key, and the window that ends
// at once when the shell refuses to size it or to make its bar.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "accounting/counter_file.h"
#include "accounting/counter_record.h"
#include "accounting/screen_hooks.h"
#include "aygshell.h"
#include "device/display.h"
#include "device/gdi.h"
#include "device/install.h"
#include "device/shell.h"
#include "main_window_fixture.h"
#include "resources/resource_ids.h"
#include "screens/main_window.h"
#include "screens/screen_hook_setup.h"
#include "store/app_context.h"
#include "store/folder_table.h"
#include "tool_run.h"

namespace main_window_test {
namespace {

// The order is also the one in which VK_DOWN visits the rows: from the title, one press reaches
// the Inbox and five reach Sent Items. The scripts below count their presses by it.
const int kFolderRowIds[] = {IDC_INBOX, IDC_DRAFTS, IDC_OUTBOX, IDC_DELETED_ITEMS, IDC_SENT_ITEMS};

// Gives 0 when no window of this thread has the focus, so a waiting condition can call it at any
// moment.
int FocusedId() {
    HWND focus = GetFocus();
    return focus == nullptr ? 0 : GetDlgCtrlID(focus);
}

// Asks the control which font it draws with now. A control whose font can't be described counts as
// not underlined.
bool Underlined(int id) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(MainWindowTest::Item(id), WM_GETFONT, 0, 0));
    device::FontDescription description;
    return device::DescribeFont(font, &description) && description.underline;
}

// Pixels of a control on the composed screen that are clearly blue, and clearly dark grey or
// black (text in the default colour).
struct Inks {
    int blue = 0;
    int dark = 0;
};

// Counts on the composed screen, so it sees what was really drawn and not what a control was told
// to draw. The rectangle is cut at the right and bottom edges only; the control must not begin
// left of or above the screen.
Inks InksOf(const device::ScreenImage& screen, HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    Inks inks;
    for (int y = rect.top; y < rect.bottom && y < screen.height; ++y) {
        for (int x = rect.left; x < rect.right && x < screen.width; ++x) {
            const std::uint32_t pixel = screen.at(x, y);
            // A pixel holds red, green and blue from the high byte down. Pure blue 0x0000FF counts
            // as blue and black as dark; a blended edge such as 0x8080FF counts as neither, so
            // smoothed text doesn't blur the two counts.
            const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            if (b > 200 && r < 90 && g < 90) ++inks.blue;
            if (r < 90 && g < 90 && b < 90) ++inks.dark;
        }
    }
    return inks;
}

// Counts the WM_SETTEXT messages one control receives while it is watched.
int setTextCount = 0;
// There is one slot for the replaced procedure, so one control can be watched at a time.
WNDPROC watchedProcedure = nullptr;

// Counts first and then hands every message on, so the watched control still takes its text and
// paints as before.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) ++setTextCount;
    return CallWindowProcW(watchedProcedure, window, message, wParam, lParam);
}

// Replaces the control's procedure and keeps the old one for CountingProc to call. Each Watch
// needs its Unwatch before the next: watching a control twice would store CountingProc as its own
// predecessor, and it would call itself without end.
void Watch(HWND control) {
    setTextCount = 0;
    watchedProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(CountingProc)));
}

void Unwatch(HWND control) {
    SetWindowLongPtrW(control, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(watchedProcedure));
}

// Each script step either runs at once or, with When, waits for its condition. The final VK_TSOFT1
// closes the main window, which lets Run return.
TEST_F(MainWindowTest, OneFolderRowAtATimeIsUnderlinedAndBlueAndLeavingItRewritesTheTexts) {
    UseDevice();
    Run({[] {
             EXPECT_EQ(FocusedId(), IDC_TITLE);
             for (int id : kFolderRowIds) EXPECT_FALSE(Underlined(id)) << id;
             // The title row keeps the default colour, even with the focus.
             const Inks title = InksOf(device::ComposeScreen(), MainWindowTest::Item(IDC_TITLE));
             EXPECT_EQ(title.blue, 0);
             // A margin of 10 pixels asks for real text and not a few stray dots.
             EXPECT_GT(title.dark, 10);
             Press(VK_DOWN);
         },
         When([] { return FocusedId() == IDC_INBOX; },
              [] {
                  const device::ScreenImage screen = device::ComposeScreen();
                  for (int id : kFolderRowIds) {
                      const Inks inks = InksOf(screen, MainWindowTest::Item(id));
                      // Comparing with id == IDC_INBOX checks both sides at once: the focused row
                      // is underlined and the other four are not.
                      EXPECT_EQ(Underlined(id), id == IDC_INBOX) << id;
                      if (id == IDC_INBOX) {
                          EXPECT_GT(inks.blue, 10) << id;
                          // No dark pixel may remain, so the whole text has changed colour and not
                          // just part of it.
                          EXPECT_EQ(inks.dark, 0) << id;
                      } else {
                          EXPECT_EQ(inks.blue, 0) << id;
                          EXPECT_GT(inks.dark, 10) << id;
                      }
                  }
                  // The heading, which never takes the focus, stays in the default colour.
                  EXPECT_GT(InksOf(screen, MainWindowTest::Item(IDC_FOLDERS_HEADING)).dark, 10);
                  // The total is changed in memory only and nothing is told to redraw. The new
                  // month text in the next step can therefore only come from the focus leaving the
                  // Inbox row.
                  counterRecord.periodTotal = 321;
                  Watch(MainWindowTest::Item(IDC_DAY));
                  Press(VK_DOWN);
              }),
         When([] { return FocusedId() == IDC_DRAFTS; },
              [] {
                  Unwatch(MainWindowTest::Item(IDC_DAY));
                  // One move takes the focus from one row and gives it to another, yet the texts
                  // are rewritten once, not once for each of the two.
                  EXPECT_EQ(setTextCount, 1);
                  EXPECT_EQ(MainWindowTest::Text(IDC_MONTH), u"Month: 321 / 500");
                  for (int id : kFolderRowIds) EXPECT_EQ(Underlined(id), id == IDC_DRAFTS) << id;
                  const device::ScreenImage screen = device::ComposeScreen();
                  EXPECT_EQ(InksOf(screen, MainWindowTest::Item(IDC_INBOX)).blue, 0);
                  EXPECT_GT(InksOf(screen, MainWindowTest::Item(IDC_DRAFTS)).blue, 10);
                  Press(VK_TSOFT1);
              })});
}

// The popup's command ids in order, separators as 0.
std::vector<UINT> PopupItems(HMENU popup) {
    std::vector<UINT> items;
    for (int i = 0; i < GetMenuItemCount(popup); ++i) items.push_back(GetMenuItemID(popup, i));
    return items;
}

// The popup belongs to the menu bar, so the bar is found from the main window and then asked for
// the submenu under IDM_MENU.
HMENU MainPopup() {
    HWND bar = SHFindMenuBar(MainWindowTest::Window());
    return reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, IDM_MENU));
}

// GetMenuState answers -1 for an id that isn't in the menu, which has every bit set, so a missing
// item also reads as grayed. The comparison of PopupItems with the full list is what shows that
// the item is there.
bool Grayed(HMENU popup, UINT id) {
    return (GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// The active window is a message box whose text is `text`.
std::function<bool()> BoxSays(std::u16string text) {
    // The text is captured by value because the condition runs long after BoxSays has returned.
    return [text] {
        if (!BoxOpen()) return false;
        const std::vector<std::u16string> texts = MainWindowTest::ActiveWindowTexts();
        // The first text is the message and the buttons follow it. Texts may still be missing
        // while a box is coming up, so an empty list means not yet.
        return !texts.empty() && texts[0] == text;
    };
}

// Inside the open popup: chooses the item `downs` presses below the first.
void ChooseFromMenu(int downs) {
    // Counts from the first item, so it works only in a popup that has just opened. With the
    // highlight already lower, the same presses would reach another item.
    for (int i = 0; i < downs; ++i) MainWindowTest::Press(VK_DOWN);
    MainWindowTest::Press(VK_TACTION);
}

// The popup opens with its first item highlighted; down skips the separators.
constexpr int kNewMessageItem = 0;
constexpr int kClearMessagesItem = 1;
// These numbers count presses and not menu positions. Reset Counter takes two presses, though it
// stands at position 3 in PopupItems, after a separator.
constexpr int kResetCounterItem = 2;
constexpr int kOptionsItem = 3;
constexpr int kAboutItem = 4;

// Back cannot close the popup here: the shell takes it for the window's Back override first.
// So the popup is left by choosing Reset Counter or Clear Messages and answering No.
TEST_F(MainWindowTest, ThePopupGraysClearMessagesOnTheTitleRowAndNeverShowsExit) {
    UseDevice();
    // Exact comparison with this list is what proves that no Exit item appears. The steps refer to
    // it by reference, which holds because they all run before Run returns.
    const std::vector<UINT> shown = {IDM_NEW_MESSAGE, IDM_CLEAR_MESSAGES, 0, IDM_RESET_COUNTER, 0,
                                     IDM_OPTIONS,     IDM_ABOUT};
    Run({[] { Press(VK_TSOFT2); },
         When(PopupOpen,
              [&shown] {  // inside the popup's loop
                  HMENU popup = MainPopup();
                  // A failed ASSERT leaves this step only; the rest of the script still plays.
                  ASSERT_NE(popup, nullptr);
                  EXPECT_EQ(PopupItems(popup), shown);
                  EXPECT_TRUE(Grayed(popup, IDM_CLEAR_MESSAGES));
                  EXPECT_FALSE(Grayed(popup, IDM_RESET_COUNTER));
                  // The refused choice leaves the highlight on Clear Messages, so the next step
                  // needs a single press down to reach Reset Counter.
                  ChooseFromMenu(kClearMessagesItem);  // refused: the popup stays
              }),
         When(PopupOpen,
              [] {
                  // Had the grayed item been accepted, its question would be open by now.
                  EXPECT_FALSE(BoxOpen());
                  Press(VK_DOWN);
                  Press(VK_TACTION);  // Reset Counter
              }),
         When(BoxOpen, [] { Press(VK_TSOFT2); }),  // No
         When(MainWindowActive,
              [] {
                  EXPECT_FALSE(PopupOpen());
                  EXPECT_EQ(FocusedId(), IDC_TITLE);
                  // The same popup is opened again from a folder row, so the only thing that
                  // changed for Clear Messages is the focus.
                  Press(VK_DOWN);  // onto the Inbox row
                  Press(VK_TSOFT2);
              }),
         When(PopupOpen,
              [&shown] {
                  HMENU popup = MainPopup();
                  EXPECT_EQ(PopupItems(popup), shown);
                  EXPECT_FALSE(Grayed(popup, IDM_CLEAR_MESSAGES));
                  ChooseFromMenu(kClearMessagesItem);
              }),
         When(BoxOpen, [] { Press(VK_TSOFT2); }),  // No
         When(MainWindowActive, [] { Press(VK_TSOFT1); })});
}

// The stores are filled through the device's command-line tool and not through the program, so the
// counts the window shows come from real messages.
class ClearMessagesTest : public MainWindowTest {
  protected:
    // Three saved messages in Drafts and one in Deleted Items, then the store started as the
    // program starts it.
    void SetUpStore() {
        // Needs UseDevice first, since the tool works on device_->base(). A failed ASSERT returns
        // from SetUpStore but doesn't stop the case that called it.
        for (const char* text : {"one", "two", "three"}) {
            const auto run =
                test_support::RunTool({DEVICECTL_PROGRAM, "sms", "compose", text}, device_->base());
            ASSERT_EQ(run.status, 0) << run.err;
        }
        // A received message arrives in the Inbox, so it takes a second step to bring it to
        // Deleted Items. It is still unread there, which gives that row (1 / 1), while the
        // composed drafts show as (0 / 3).
        const auto received = test_support::RunTool(
            {DEVICECTL_PROGRAM, "sms", "receive", "--from", "+100", "hi"}, device_->base());
        ASSERT_EQ(received.status, 0) << received.err;
        const auto list =
            test_support::RunTool({DEVICECTL_PROGRAM, "sms", "list", "Inbox"}, device_->base());
        // The id is the first field of the listing, up to a space or tab. The Inbox holds just
        // this one message, so the first line is the right one.
        const std::string id = list.out.substr(0, list.out.find_first_of(" \t"));
        const auto moved = test_support::RunTool(
            {DEVICECTL_PROGRAM, "sms", "move", id, "Deleted Items"}, device_->base());
        ASSERT_EQ(moved.status, 0) << moved.err << list.out;
        // Started last, so that the messages are already there when the store opens.
        StartStore();
    }
};

const std::u16string kDraftQuestion =
    u"Are you sure you want to permanently delete all messages in the \"Draft\" folder?";
// The question says "Deleted Items" while the row in the window reads "Delete Items:". The cases
// expect each text exactly as it stands here.
const std::u16string kDeletedQuestion =
    u"Are you sure you want to permanently delete all messages in the \"Deleted Items\" folder?";

// Follows the whole path: popup, question, deletion, report, and the recount when the main window
// becomes active again.
TEST_F(ClearMessagesTest, YesDeletesTheFocusedFolderAndReportsTheCount) {
    UseDevice();
    SetUpStore();
    // Lives outside the steps, so the caption noted while the question was open can be checked
    // after the box has gone.
    std::u16string caption;
    Run({[] {
             EXPECT_EQ(Text(IDC_DRAFTS), u"Draft: (0 / 3)");
             Press(VK_DOWN);
             Press(VK_DOWN);  // the Draft row
             Press(VK_TSOFT2);
         },
         When(PopupOpen, [] { ChooseFromMenu(kClearMessagesItem); }),
         When(BoxSays(kDraftQuestion),
              [&caption] {
                  caption = TextOf(GetActiveWindow());
                  EXPECT_EQ(ActiveWindowTexts(),
                            (std::vector<std::u16string>{kDraftQuestion, u"Yes", u"No"}));
                  Press(VK_TSOFT1);
              }),
         When(BoxSays(u"3 messages deleted."),
              [] {
                  EXPECT_EQ(ActiveWindowTexts(),
                            (std::vector<std::u16string>{u"3 messages deleted.", u"OK", u""}));
                  EXPECT_EQ(TextOf(GetActiveWindow()), u"Quorvel");
                  Press(VK_TSOFT1);
              }),
         When(MainWindowActive, [] {  // activated again: recounted, the focus where it was
             EXPECT_EQ(GetActiveWindow(), Window());
             EXPECT_EQ(FocusedId(), IDC_DRAFTS);
             // The three drafts are gone, and the Deleted Items row below still counts one
             // message, so they were deleted outright and not moved there.
             EXPECT_EQ(Text(IDC_DRAFTS), u"Draft: (0 / 0)");
             EXPECT_EQ(Text(IDC_DELETED_ITEMS), u"Delete Items: (1 / 1)");
             Press(VK_TSOFT1);
         })});
    EXPECT_EQ(caption, u"Quorvel");
}

// Looks at both folders after the No: neither the focused one nor the other may have lost a
// message.
TEST_F(ClearMessagesTest, NoKeepsTheFolderAndTheDeletedItemsQuestionNamesItInFull) {
    UseDevice();
    SetUpStore();
    Run({[] {
             for (int i = 0; i < 4; ++i) Press(VK_DOWN);  // the Deleted Items row
             Press(VK_TSOFT2);
         },
         When(PopupOpen, [] { ChooseFromMenu(kClearMessagesItem); }),
         When(BoxSays(kDeletedQuestion),
              [] {
                  EXPECT_EQ(ActiveWindowTexts(),
                            (std::vector<std::u16string>{kDeletedQuestion, u"Yes", u"No"}));
                  Press(VK_TSOFT2);
              }),
         When(MainWindowActive, [] {
             // A report would be a message box and would be the active window here in place of the
             // main window.
             EXPECT_EQ(GetActiveWindow(), Window());  // no report follows a No
             EXPECT_EQ(Text(IDC_DELETED_ITEMS), u"Delete Items: (1 / 1)");
             EXPECT_EQ(Text(IDC_DRAFTS), u"Draft: (0 / 3)");
             Press(VK_TSOFT1);
         })});
}

// The question is asked even with no store behind the window, and a Yes then ends in a report of
// zero.
TEST_F(MainWindowTest, WithoutAStoreClearingReportsNothingDeleted) {
    UseDevice();
    // Set by hand, since no store counts the folder. The 9 is expected again at the end, which
    // shows that clearing doesn't zero the row by itself.
    folderTable.folders[SentItems].totalCount = 9;
    Run({[] {
             for (int i = 0; i < 5; ++i) Press(VK_DOWN);  // the Sent Items row
             Press(VK_TSOFT2);
         },
         When(PopupOpen, [] { ChooseFromMenu(kClearMessagesItem); }),
         When(BoxOpen, [] { Press(VK_TSOFT1); }),
         When(BoxSays(u"0 messages deleted."),
              [] {
                  EXPECT_EQ(ActiveWindowTexts(),
                            (std::vector<std::u16string>{u"0 messages deleted.", u"OK", u""}));
                  Press(VK_TSOFT1);
              }),
         When(MainWindowActive, [] {
             EXPECT_EQ(Text(IDC_SENT_ITEMS), u"Sent Items: (0 / 9)");
             Press(VK_TSOFT1);
         })});
}

// One case for each answer: the key that gives it and the four rows the window must show
// afterwards.
struct ResetCase {
    const char* name;
    UINT answerKey;
    std::u16string day, month, lastMonth, lifetime;
};

void PrintTo(const ResetCase& c, std::ostream* out) {
    *out << c.name;
}

class ResetCounterTest : public MainWindowTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetCounterTest, TheAnswerDecides) {
    const ResetCase& c = GetParam();
    UseDevice();
    // The day totals start at index 0 for the first of the month, so this is the 9th, the day the
    // case's clock stands on. The Day row shows the 4 again after a No.
    counterRecord.dayTotals[9 - 1] = 4;
    counterRecord.periodTotal = 10;
    counterRecord.lastPeriodTotal = 20;
    counterRecord.lifetimeTotal = 30;
    // The answer key is the only thing that differs between the cases, so any difference in the
    // rows comes from the answer.
    Run({[] { Press(VK_TSOFT2); }, When(PopupOpen, [] { ChooseFromMenu(kResetCounterItem); }),
         When(BoxOpen,
              [&c] {
                  EXPECT_EQ(ActiveWindowTexts(),
                            (std::vector<std::u16string>{
                                u"Are you sure you want to reset the counter?", u"Yes", u"No"}));
                  EXPECT_EQ(TextOf(GetActiveWindow()), u"Quorvel");
                  Press(c.answerKey);
              }),
         When(MainWindowActive, [&c] {
             EXPECT_EQ(Text(IDC_DAY), c.day);
             EXPECT_EQ(Text(IDC_MONTH), c.month);
             EXPECT_EQ(Text(IDC_LAST_MONTH), c.lastMonth);
             EXPECT_EQ(Text(IDC_LIFETIME), c.lifetime);
             Press(VK_TSOFT1);
         })});
    // No counter file is written before the script, so being able to read one afterwards is the
    // sign of a save. The record's fields count only when the read succeeded.
    CounterRecord saved{};
    const bool read = ReadCounterFile(counterPath, &saved, 1);
    EXPECT_EQ(read, c.answerKey == VK_TSOFT1);  // only a reset writes the file here
    if (read) {
        // The reset reached the file and not only the window, and the lifetime total of 30 came
        // through it.
        EXPECT_EQ(saved.periodTotal, 0);
        EXPECT_EQ(saved.lifetimeTotal, 30);
    }
}

// After a Yes the day, the month and the last month fall to 0 while the lifetime stays at 30;
// after a No all four keep the values set in the case.
INSTANTIATE_TEST_SUITE_P(Answers, ResetCounterTest,
                         ::testing::Values(ResetCase{"yes", VK_TSOFT1, u"Day: 0", u"Month: 0 / 500",
                                                     u"Last Month: 0", u"Lifetime: 30"},
                                           ResetCase{"no", VK_TSOFT2, u"Day: 4", u"Month: 10 / 500",
                                                     u"Last Month: 20", u"Lifetime: 30"}));

// The system's SMS application stands in as a recorder of its command line, which it writes to
// a FIFO the case reads.
class SmsApplicationTest : public MainWindowTest {
  protected:
    // The recorder is installed under the name and folder in which the program looks for the SMS
    // application. The FIFO and the environment variable must both be ready before a script runs,
    // because a started process inherits the environment as it is at that moment.
    void SetUp() override {
        UseDevice();
        std::string error;
        ASSERT_TRUE(
            device::InstallProgram(RECORDER_PROGRAM, u"\\Windows", "tmail.exe", &error).has_value())
            << error;
        fifo_ = device_->base() / "command-lines";
        ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
        ::setenv("QUORVEL_RECORDED_COMMAND_LINE", fifo_.c_str(), 1);
    }
    // The variable is removed before the device goes, so programs started by later cases don't get
    // the path of a FIFO that belongs to this one.
    void TearDown() override {
        ::unsetenv("QUORVEL_RECORDED_COMMAND_LINE");
        MainWindowTest::TearDown();
    }

    // The lines the programs started so far write, read until every writer has closed (at
    // most a minute, so that a program that never starts fails the case instead of hanging
    // it). A writer waits in its open until this reader is there.
    std::vector<std::string> ReadLines() const {
        // Without O_NONBLOCK the open itself would wait for a writer with no time limit; this way
        // the waiting is left to poll, which has one.
        const int reader = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(reader, 0);
        if (reader < 0) return {};
        std::string all;
        for (;;) {
            // Before any writer has opened the FIFO, Linux reports no hang-up on it, so the poll
            // waits for the first program. The 60000 ms start afresh at each wait, and a timeout
            // or an error ends the reading with what has come so far.
            pollfd wait{reader, POLLIN, 0};
            if (::poll(&wait, 1, 60000) <= 0) break;
            char buffer[256];
            const ssize_t got = ::read(reader, buffer, sizeof buffer);
            // Data goes before the end: poll can report a hang-up while bytes are still in the
            // pipe, so the loop stops only once a read brings nothing more.
            if (got > 0) {
                all.append(buffer, static_cast<std::size_t>(got));
            } else if ((wait.revents & POLLHUP) != 0 || got == 0) {
                break;
            }
        }
        ::close(reader);
        std::vector<std::string> lines;
        // Splits at newlines, and a last line without one is still kept: "a\nb" gives "a" and "b",
        // "a\n" gives just "a", and no input gives no lines. At npos the length is huge, but
        // substr cuts it to what is left.
        for (std::size_t start = 0; start < all.size();) {
            const std::size_t end = all.find('\n', start);
            lines.push_back(all.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return lines;
    }

    std::filesystem::path fifo_;
};

// The line is read after Run has returned, which works because the recorder waits in its open for
// a reader.
TEST_F(SmsApplicationTest, NewMessageStartsTheEditorWithEmptyFields) {
    Run({[] { Press(VK_TSOFT2); }, When(PopupOpen, [] { ChooseFromMenu(kNewMessageItem); }),
         When([] { return MainWindowActive() && !PopupOpen(); }, [] { Press(VK_TSOFT1); })});
    EXPECT_EQ(ReadLines(),
              (std::vector<std::string>{"-service \"SMS\" -to \"\" -subject \"\" -body \"\""}));
}

// Reading inside the script, between the two presses, keeps the lines of the Outbox apart from
// those of Deleted Items.
TEST_F(SmsApplicationTest, TheActionKeyOnAnyFolderRowOpensTheApplicationAndOnTheTitleNothing) {
    std::vector<std::string> first, second;
    // If this press started the application too, its line would turn up in the first reading,
    // which must hold exactly one.
    Run({[] { Press(VK_TACTION); },  // on the title row: nothing
         [] {
             Press(VK_DOWN);
             Press(VK_DOWN);
             Press(VK_DOWN);  // the Outbox row
             Press(VK_TACTION);
         },
         When([] { return FocusedId() == IDC_OUTBOX; },
              [&] {
                  first = ReadLines();
                  Press(VK_DOWN);  // the Deleted Items row
                  Press(VK_TACTION);
              }),
         When([] { return FocusedId() == IDC_DELETED_ITEMS; },
              [&] {
                  second = ReadLines();
                  Press(VK_TSOFT1);
              })});
    EXPECT_EQ(first, (std::vector<std::string>{"-service \"SMS\""}));
    EXPECT_EQ(second, (std::vector<std::string>{"-service \"SMS\""}));
}

// The other window is created before the main one opens, so the main window comes up in front of
// it and Back has somewhere to go.
TEST_F(MainWindowTest, BackNavigatesBackToTheWindowBehind) {
    UseDevice();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"BehindTheMainWindow";
    RegisterClassW(&wc);
    HWND behind = CreateWindowExW(0, u"BehindTheMainWindow", u"behind", WS_POPUP | WS_VISIBLE, 0,
                                  26, 240, 268, nullptr, nullptr, nullptr, nullptr);
    Run({[] {
             EXPECT_EQ(GetForegroundWindow(), Window());
             Press(VK_TBACK);
         },
         When([behind] { return GetForegroundWindow() == behind; },
              [] {
                  EXPECT_NE(Window(), nullptr);  // still open, behind
                  // The main window no longer gets the keys, so the script closes it directly.
                  // Posting lets this step finish before the window starts to close.
                  PostMessageW(Window(), WM_CLOSE, 0, 0);
              })});
    DestroyWindow(behind);
}

// ---- Options and About ------------------------------------------------------------------

struct OptionsCase {
    // The expected month text has " / 500" only while an allowance is set, so it tells along with
    // barShown whether the emptied field was stored.
    const char* name;
    UINT closingKey;  // OK or Cancel
    bool barShown;
    std::u16string month;
};

void PrintTo(const OptionsCase& c, std::ostream* out) {
    *out << c.name;
}

class OptionsCommandTest : public MainWindowTest,
                           public ::testing::WithParamInterface<OptionsCase> {};

// The allowance emptied in the Options dialog: OK stores 0, so the bar's row goes.
TEST_P(OptionsCommandTest, AfterTheDialogTheWindowIsLaidOutAgainWithTheFocusOnTheTitle) {
    // Both ways of closing run the same edit, so Cancel has to discard a real change and not an
    // untouched field.
    const OptionsCase& c = GetParam();
    UseDevice();
    counterRecord.periodTotal = 123;
    Run({[] {
             Press(VK_DOWN);  // the Inbox row
             Press(VK_TSOFT2);
         },
         When(PopupOpen, [] { ChooseFromMenu(kOptionsItem); }),
         When([] { return BoxOpen() && GetDlgItem(GetActiveWindow(), IDC_ALLOWANCE) != nullptr; },
              [&c] {
                  HWND edit = GetDlgItem(GetActiveWindow(), IDC_ALLOWANCE);
                  // Selects the whole field and sends it a backspace character, which deletes the
                  // selection. These messages are sent and not posted, so the field is empty
                  // before the closing key is pressed.
                  SetFocus(edit);
                  SendMessageW(edit, EM_SETSEL, 0, -1);
                  SendMessageW(edit, WM_CHAR, VK_BACK, 1);
                  Press(c.closingKey);
              }),
         When(MainWindowActive, [&c] {
             // The focus was on the Inbox row when the dialog opened, so finding it on the title
             // shows that the window moved it, after OK and after Cancel alike.
             EXPECT_EQ(FocusedId(), IDC_TITLE);
             EXPECT_EQ(IsWindowVisible(Item(IDC_USAGE_BAR)) != FALSE, c.barShown);
             // Without the bar the rows below it stand 21 pixels higher, here 80 - 21 = 59 and for
             // Sent Items 238 - 21 = 217, the same places the layout cases give at 96 dpi.
             EXPECT_EQ(PlaceOf(Item(IDC_NEXT_BILLING_DATE)),
                       c.barShown ? "(5, 80, 235 x 16)" : "(5, 59, 235 x 16)");
             EXPECT_EQ(PlaceOf(Item(IDC_SENT_ITEMS)),
                       c.barShown ? "(23, 238, 217 x 20)" : "(23, 217, 217 x 20)");
             EXPECT_EQ(Text(IDC_MONTH), c.month);
             Press(VK_TSOFT1);
         })});
}

// OK stores the emptied allowance and hides the bar; Cancel keeps 500 and the bar.
INSTANTIATE_TEST_SUITE_P(Closings, OptionsCommandTest,
                         ::testing::Values(OptionsCase{"ok", VK_TSOFT1, false, u"Month: 123"},
                                           OptionsCase{"cancel", VK_TSOFT2, true,
                                                       u"Month: 123 / 500"}));

TEST_F(MainWindowTest, AboutOpensOwnedAndLeavesTheFocusWhereItWas) {
    UseDevice();
    Run({[] {
             Press(VK_DOWN);  // the Inbox row
             Press(VK_TSOFT2);
         },
         When(PopupOpen, [] { ChooseFromMenu(kAboutItem); }),
         When([] { return BoxOpen() && GetDlgItem(GetActiveWindow(), IDC_DISCLAIMER) != nullptr; },
              [] {
                  // An owner that is disabled while the dialog is up is what makes it modal: the
                  // main window takes no input until the dialog ends.
                  EXPECT_EQ(GetWindow(GetActiveWindow(), GW_OWNER), Window());
                  EXPECT_FALSE(IsWindowEnabled(Window()));
                  Press(VK_TSOFT1);
              }),
         When(MainWindowActive, [] {
             // Unlike after Options, the row that had the focus has it again.
             EXPECT_EQ(FocusedId(), IDC_INBOX);
             Press(VK_TSOFT1);
         })});
}

// Checks the hooks before, during and after the window's life, because the accounting reaches the
// window only through them.
TEST_F(MainWindowTest, TheAccountingRefreshesTheWindowThroughTheHooksOnlyWhileItIsOpen) {
    UseDevice();
    InstallScreenHooks();
    EXPECT_FALSE(HookMainWindowOpen());
    EXPECT_FALSE(HookTimeChangeDialogOpen());
    RefreshMainWindowIfOpen();  // harmless while closed
    Run({[] {
        EXPECT_TRUE(HookMainWindowOpen());
        // Changing the record alone doesn't touch the window; the text follows when the refresh
        // goes through the hook.
        counterRecord.lifetimeTotal = 4321;
        RefreshMainWindowIfOpen();
        EXPECT_EQ(Text(IDC_LIFETIME), u"Lifetime: 4321");
        Press(VK_TSOFT1);
    }});
    EXPECT_FALSE(HookMainWindowOpen());
    // The hooks are shared by the whole process, so they are emptied here to keep them from
    // reaching into later cases.
    SetScreenHooks(ScreenHooks{});
}

// The clock set back before the stored period: the window's own billing check at its opening
// brings up the Time change dialog (through the hooks), and its Cancel shows the fresh totals
// in the window.
TEST_F(MainWindowTest, AClockBeforeThePeriodOpensTheTimeChangeDialogAndCancelShowsFreshTotals) {
    // The hooks have to be installed before Run, since the billing check runs while the window
    // opens and uses them to bring up the dialog.
    UseDevice();
    InstallScreenHooks();
    counterRecord.periodTotal = 77;
    counterRecord.lifetimeTotal = 900;
    // The third field is the day of the week, so this is Wednesday 20 May 2026 at 10:00. The clock
    // must stand there before the window opens.
    FreezeClock(SYSTEMTIME{2026, 5, 3, 20, 10, 0, 0, 0});  // before 1 June, the period's start
    // The script begins by waiting for the dialog, recognised by its date picker, because it is up
    // before the main window takes a key.
    Run({When([] { return BoxOpen() && GetDlgItem(GetActiveWindow(), IDC_DATE_PICKER) != nullptr; },
              [] {
                  EXPECT_EQ(TextOf(GetActiveWindow()), u"Update Time");
                  Press(VK_TSOFT2);  // Cancel
              }),
         When(MainWindowActive, [] {
             // The period's 77 has been cleared although the dialog was cancelled, while the
             // lifetime total of 900 stays. Seen from 20 May, the next billing day is 1 June.
             EXPECT_EQ(Text(IDC_MONTH), u"Month: 0 / 500");
             EXPECT_EQ(Text(IDC_LIFETIME), u"Lifetime: 900");
             EXPECT_EQ(Text(IDC_NEXT_BILLING_DATE), u"Next billing date: 01 Jun");
             Press(VK_TSOFT1);
         })});
    SetScreenHooks(ScreenHooks{});
}

// ---- The shell refusing the window -------------------------------------------------------

struct Seen {
    int shows = 0;
    int paints = 0;
};
// A global, because a window procedure receives nothing that belongs to the case. The case clears
// it before each run.
Seen seen;

// Stands in front of the real procedure: it counts paints and requests to show, but not to hide,
// and passes every message on unchanged.
INT_PTR CALLBACK WatchedMainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SHOWWINDOW && wParam != FALSE) ++seen.shows;
    if (message == WM_PAINT) ++seen.paints;
    return MainWindowProc(window, message, wParam, lParam);
}

class RefusedWindowTest : public MainWindowTest,
                          public ::testing::WithParamInterface<device::ShellCall> {};

// Runs once for each shell call that can refuse the window.
TEST_P(RefusedWindowTest, EndsAtOnceWithItsFontsDeletedAndNothingShown) {
    UseDevice();
    seen = Seen{};
    // Arms a single failure, so it must come after the device is set up and right before the
    // window that is to meet it.
    device::FailNextShellCall(GetParam());
    // The script is empty: no key closes the window, so it has to end by itself for Run to return.
    Run({}, WatchedMainWindowProc);
    EXPECT_EQ(seen.shows, 0);
    EXPECT_EQ(seen.paints, 0);
    EXPECT_EQ(appContext.mainWindow, nullptr);
    // Fonts and GDI objects: checked as every case ends.
}

INSTANTIATE_TEST_SUITE_P(Calls, RefusedWindowTest,
                         ::testing::Values(device::ShellCall::InitDialog,
                                           device::ShellCall::CreateMenuBar),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so each call gets a plain word.
                             return info.param == device::ShellCall::InitDialog ? "SHInitDialog"
                                                                                : "SHCreateMenuBar";
                         });

}  // namespace
}  // namespace main_window_test

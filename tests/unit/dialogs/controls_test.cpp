// The standard controls: list box and edit behaviours as tables of steps, the notifications
// they send their parent, and the push button's click; on the screen, where the look is the
// behaviour, the edit's caret, the static's alignment, colours and images.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "device/display.h"
#include "device/gdi.h"
#include "dialog_fixture.h"

namespace {

// One list for the whole test program, so entries would carry over from test to test if SetUp did
// not clear it. Each entry is the wParam of a WM_COMMAND: the control id in the low word, the
// notification code in the high word.
std::vector<WPARAM>& Notifications() {
    static std::vector<WPARAM> seen;
    return seen;
}

// Keeps only wParam, in order of arrival. The sender's handle in lParam is dropped, so a test
// tells its controls apart by their ids.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) Notifications().push_back(wParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

class ControlsTest : public DialogTest {
  protected:
    void SetUp() override {
        // Attaches the device first; the window calls below run on it.
        DialogTest::SetUp();
        Notifications().clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = u"ControlParent";
        // The result is not tested here: without the class, CreateWindowExW fails and the assert
        // on parent_ ends the test before its body runs.
        RegisterClassW(&wc);
        parent_ = Keep(CreateWindowExW(0, u"ControlParent", u"p", WS_POPUP | WS_VISIBLE, 0, 0, 240,
                                       320, nullptr, nullptr, nullptr, nullptr));
        ASSERT_NE(parent_, nullptr);
    }

    // For a child window the menu parameter carries the control id, hence the casts. The control
    // is not passed to Keep, because it goes when TearDown destroys its parent.
    HWND Control(LPCWSTR className, DWORD style, int id, int height = 20) {
        return CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 100, height,
                               parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                               nullptr);
    }

    // Returns at most 127 characters, since the buffer also holds the terminator; a longer text
    // comes back cut.
    static std::u16string Text(HWND window) {
        WCHAR buffer[128] = {};
        GetWindowTextW(window, buffer, 128);
        return buffer;
    }

    // LB_GETTEXT takes no buffer size, so an item must be at most 63 characters long. A refused
    // index gives "<err>", which cannot be mistaken for an empty item when lists are compared.
    static std::u16string ItemText(HWND list, int index) {
        WCHAR buffer[64] = {};
        if (SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(buffer)) == LB_ERR)
            return u"<err>";
        return buffer;
    }

    // A count of LB_ERR (-1) runs the loop zero times and looks like an empty list, which is why
    // the operations test also compares LB_GETCOUNT itself.
    static std::vector<std::u16string> Items(HWND list) {
        std::vector<std::u16string> items;
        auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < count; ++i) items.push_back(ItemText(list, i));
        return items;
    }

    HWND parent_ = nullptr;
};

// The pointer is passed on without a copy. String literals live as long as the program, so a table
// can hold them and send them later.
LPARAM T(const char16_t* text) {
    return reinterpret_cast<LPARAM>(text);
}

TEST_F(ControlsTest, ListBoxOperations) {
    HWND list = Control(u"LISTBOX", LBS_NOTIFY, 10, 60);
    ASSERT_NE(list, nullptr);
    // The steps share one list box, so each starts from the state the step before left. `answer`
    // is the message's own result; `items` and `selected` are the state after it.
    struct Step {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer;
        std::vector<std::u16string> items;
        LRESULT selected;
    };
    // An insert index of -1 appends, while 9 is past the four items and is refused. With "c"
    // selected at 2, inserting at 0 moves the selection to 3 and deleting item 0 brings it back to
    // 2. LB_SETCURSEL with -1 clears the selection and answers LB_ERR even though it worked, so
    // the answer alone does not tell success from failure.
    const std::vector<Step> steps = {
        {LB_GETCURSEL, 0, 0, LB_ERR, {}, LB_ERR},
        {LB_ADDSTRING, 0, T(u"b"), 0, {u"b"}, LB_ERR},
        {LB_ADDSTRING, 0, T(u"c"), 1, {u"b", u"c"}, LB_ERR},
        {LB_INSERTSTRING, 0, T(u"a"), 0, {u"a", u"b", u"c"}, LB_ERR},
        {LB_INSERTSTRING, static_cast<WPARAM>(-1), T(u"d"), 3, {u"a", u"b", u"c", u"d"}, LB_ERR},
        {LB_INSERTSTRING, 9, T(u"x"), LB_ERR, {u"a", u"b", u"c", u"d"}, LB_ERR},
        {LB_SETCURSEL, 2, 0, 2, {u"a", u"b", u"c", u"d"}, 2},
        {LB_SETCURSEL, 7, 0, LB_ERR, {u"a", u"b", u"c", u"d"}, 2},            // out of range: kept
        {LB_INSERTSTRING, 0, T(u"0"), 0, {u"0", u"a", u"b", u"c", u"d"}, 3},  // follows its item
        {LB_DELETESTRING, 0, 0, 4, {u"a", u"b", u"c", u"d"}, 2},
        {LB_DELETESTRING, 2, 0, 3, {u"a", u"b", u"d"}, LB_ERR},  // the selected item went
        {LB_DELETESTRING, 5, 0, LB_ERR, {u"a", u"b", u"d"}, LB_ERR},
        {LB_GETTEXTLEN, 1, 0, 1, {u"a", u"b", u"d"}, LB_ERR},
        {LB_GETTEXTLEN, 3, 0, LB_ERR, {u"a", u"b", u"d"}, LB_ERR},
        {LB_SETCURSEL, 1, 0, 1, {u"a", u"b", u"d"}, 1},
        {LB_SETCURSEL, static_cast<WPARAM>(-1), 0, LB_ERR, {u"a", u"b", u"d"}, LB_ERR},
        {LB_RESETCONTENT, 0, 0, 0, {}, LB_ERR},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        // Adds the step's index to the failures below, which otherwise would not say which row of
        // the table they belong to.
        SCOPED_TRACE(i);
        EXPECT_EQ(SendMessageW(list, step.message, step.wParam, step.lParam), step.answer);
        EXPECT_EQ(Items(list), step.items);
        EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(step.items.size()));
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), step.selected);
    }
    // LB_SETCURSEL reports nothing to the parent; only the user's changes do.
    EXPECT_TRUE(Notifications().empty());
}

TEST_F(ControlsTest, ListBoxKeysMoveTheSelectionAndNotify) {
    HWND list = Control(u"ListBox", LBS_NOTIFY, 11, 60);
    for (const char16_t* day : {u"1", u"2", u"3"}) SendMessageW(list, LB_ADDSTRING, 0, T(day));
    struct Step {
        WPARAM key;
        LRESULT selected;
        bool notified;
    };
    // The first Down goes from no selection to item 0. The fourth Down, already at item 2, and the
    // Up at item 0 change nothing, so no LBN_SELCHANGE is expected for them.
    for (Step step : {Step{VK_DOWN, 0, true}, Step{VK_DOWN, 1, true}, Step{VK_DOWN, 2, true},
                      Step{VK_DOWN, 2, false}, Step{VK_UP, 1, true}, Step{VK_HOME, 0, true},
                      Step{VK_UP, 0, false}, Step{VK_END, 2, true}}) {
        // Cleared for each key, so that the list compared below holds only what this key caused.
        Notifications().clear();
        SendMessageW(list, WM_KEYDOWN, step.key, 0);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), step.selected) << step.key;
        std::vector<WPARAM> expected;
        if (step.notified) expected.push_back(MAKEWPARAM(11, LBN_SELCHANGE));
        EXPECT_EQ(Notifications(), expected) << step.key;
    }
    // Without LBS_NOTIFY the parent hears nothing.
    HWND quiet = Control(u"ListBox", 0, 12, 60);
    SendMessageW(quiet, LB_ADDSTRING, 0, T(u"x"));
    Notifications().clear();
    SendMessageW(quiet, WM_KEYDOWN, VK_DOWN, 0);
    // The selection still moves: the missing style silences the notification, not the key.
    EXPECT_EQ(SendMessageW(quiet, LB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(Notifications().empty());
}

struct EditCase {
    // Also becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters, digits and underscores.
    const char* name;
    DWORD style;
    int limit;              // 0: none set
    const char16_t* start;  // text set first
    std::u16string typed;   // characters sent as WM_CHAR; '\b' is Backspace
    const char16_t* text;
    int changes;  // EN_CHANGE notifications while typing
};

// Cases print by name in the test list.
void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.name;
}

class EditTest : public ControlsTest, public ::testing::WithParamInterface<EditCase> {};

// The limit is set before the start text, so that a case can show that text set by the program is
// not cut by it. Only the typed characters are held to the limit.
TEST_P(EditTest, TypingGivesTheText) {
    const EditCase& c = GetParam();
    HWND edit = Control(u"Edit", c.style | ES_AUTOHSCROLL, 20);
    ASSERT_NE(edit, nullptr);
    // Zero is not sent, because EM_LIMITTEXT gives it a meaning of its own: the largest size the
    // control allows.
    if (c.limit != 0) SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(c.limit), 0);
    SetWindowTextW(edit, c.start);
    // Setting the text leaves the caret at the start. Without End, the backspaces of
    // "number_backspace" would have nothing before them to delete.
    SendMessageW(edit, WM_KEYDOWN, VK_END, 0);
    // Drops whatever setting the text and the limit may have sent, so that only typing is counted.
    Notifications().clear();
    for (char16_t typed : c.typed) SendMessageW(edit, WM_CHAR, typed, 0);
    EXPECT_EQ(Text(edit), std::u16string(c.text));
    EXPECT_EQ(GetWindowTextLengthW(edit), static_cast<int>(std::u16string(c.text).size()));
    int changes = 0;
    // Other codes may arrive as well, such as EN_MAXTEXT for a refused character, so only
    // EN_CHANGE is counted.
    for (WPARAM n : Notifications()) changes += HIWORD(n) == EN_CHANGE ? 1 : 0;
    EXPECT_EQ(changes, c.changes);
}

// "number_backspace" goes 450, 45, 4, 47: three changes. "limit_below_text_set" keeps all of
// "abcd" despite the limit of 2, refuses "x" without a change, then Backspace leaves "abc": one
// change.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditTest,
    ::testing::Values(EditCase{"plain", 0, 0, u"", u"ab1", u"ab1", 3},
                      EditCase{"number_refuses_letters", ES_NUMBER, 0, u"", u"1a2-b 3", u"123", 3},
                      EditCase{"number_backspace", ES_NUMBER, 0, u"450", u"\b\b7", u"47", 3},
                      EditCase{"backspace_at_start_is_nothing", 0, 0, u"", u"\b", u"", 0},
                      EditCase{"limit", 0, 3, u"", u"abcde", u"abc", 3},
                      EditCase{"limit_below_text_set", 0, 2, u"abcd", u"x\b", u"abc", 1},
                      EditCase{"uppercase", ES_UPPERCASE, 0, u"", u"aB", u"AB", 2},
                      EditCase{"readonly", ES_READONLY, 0, u"keep", u"x\b", u"keep", 0},
                      EditCase{"controls_are_no_text", 0, 0, u"a", u"\r\t\x1b", u"a", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlsTest, EditSelectionReplacedByTyping) {
    HWND edit = Control(u"Edit", ES_AUTOHSCROLL, 21);
    SetWindowTextW(edit, u"12345");
    // Starts at 9 so that the zeros below prove EM_GETSEL wrote both values.
    DWORD start = 9, end = 9;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);  // setting the text puts the caret at its start
    EXPECT_EQ(end, 0u);
    SendMessageW(edit, EM_SETSEL, 3, 1);  // reversed: normalised
    // With null pointers the range comes back only in the result: start in the low word, end in
    // the high word.
    LRESULT both = SendMessageW(edit, EM_GETSEL, 0, 0);
    EXPECT_EQ(LOWORD(both), 1);
    EXPECT_EQ(HIWORD(both), 3);
    // The selection from 1 to 3 covers "23", so "12345" becomes "1" + "9" + "45".
    SendMessageW(edit, WM_CHAR, u'9', 0);
    EXPECT_EQ(Text(edit), u"1945");
    // From 0 to -1 selects the whole text; Backspace then removes the selection instead of a
    // single character.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_CHAR, u'\b', 0);
    EXPECT_EQ(Text(edit), u"");
    SendMessageW(edit, EM_SETSEL, 0, 0);
    // The caret ends up after the inserted "xy", so one Left puts it between the two letters.
    SendMessageW(edit, EM_REPLACESEL, FALSE, T(u"xy"));
    SendMessageW(edit, WM_KEYDOWN, VK_LEFT, 0);
    SendMessageW(edit, WM_CHAR, u'-', 0);
    EXPECT_EQ(Text(edit), u"x-y");
}

TEST_F(ControlsTest, EditWithoutAutoScrollRefusesTextWiderThanItself) {
    HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 0, 0, 30, 20, parent_,
                                reinterpret_cast<HMENU>(22), nullptr, nullptr);
    for (int i = 0; i < 40; ++i) SendMessageW(edit, WM_CHAR, u'W', 0);
    // How many letters fit in 30 pixels depends on the font, so the test asks only that some were
    // kept and some refused.
    int kept = GetWindowTextLengthW(edit);
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 40);
    bool maxText = false;
    for (WPARAM n : Notifications()) maxText |= HIWORD(n) == EN_MAXTEXT;
    EXPECT_TRUE(maxText);
}

// The x of the caret on the screen: a black column from the edit's second row to its last but
// one; -1 when there is none.
int CaretColumn(HWND edit) {
    device::ScreenImage screen = device::ComposeScreen();
    RECT rect{};
    GetWindowRect(edit, &rect);
    for (int x = rect.left; x < rect.right; ++x) {
        bool column = true;
        // The first and last rows are left out. The height must be more than two rows: with none
        // left to look at, `column` stays true and the left edge would be reported as a caret.
        for (int y = rect.top + 1; y < rect.bottom - 1 && column; ++y) {
            column = screen.at(x, y) == 0xFF000000u;
        }
        if (column) return x;
    }
    return -1;
}

TEST_F(ControlsTest, EditCaretShowsWithTheFocusAndAutoScrollKeepsItInView) {
    // Below the title bar, which the screen shows over the top of the parent.
    HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 60,
                                100, 20, parent_, reinterpret_cast<HMENU>(23), nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    SendMessageW(edit, WM_CHAR, u'1', 0);
    // Lets the pending paint run before the screen is read; the same holds for each Pump before
    // CaretColumn below.
    Pump(parent_);
    RECT rect{};
    GetWindowRect(edit, &rect);
    const int early = CaretColumn(edit);
    EXPECT_GT(early, rect.left);  // just after the one digit
    EXPECT_LT(early, rect.left + 20);
    // Far wider than the edit: all kept, the text scrolled so that the caret stays in view.
    for (int i = 0; i < 40; ++i) SendMessageW(edit, WM_CHAR, u'W', 0);
    Pump(parent_);
    // The digit and the 40 letters.
    EXPECT_EQ(GetWindowTextLengthW(edit), 41);
    for (WPARAM n : Notifications()) EXPECT_NE(HIWORD(n), EN_MAXTEXT);
    const int late = CaretColumn(edit);
    // The edit is 100 wide, so the caret must stand in its last fifth, yet still inside it.
    EXPECT_GT(late, rect.left + 80);
    EXPECT_LT(late, rect.right);
    // Home scrolls back to the start.
    SendMessageW(edit, WM_KEYDOWN, VK_HOME, 0);
    Pump(parent_);
    EXPECT_EQ(CaretColumn(edit), rect.left + 1);
    // Without the focus there is no caret.
    SetFocus(parent_);
    Pump(parent_);
    EXPECT_EQ(CaretColumn(edit), -1);
}

// The left and right ends of the dark pixels inside a window on the screen.
std::pair<int, int> InkSpan(HWND window) {
    device::ScreenImage screen = device::ComposeScreen();
    RECT rect{};
    GetWindowRect(window, &rect);
    // Starts as an empty span, with left greater than right. A window without ink returns it
    // unchanged, and the caller's ASSERT_LT catches that.
    int left = rect.right, right = rect.left - 1;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            // Looks at the lowest byte only, which is blue. That is enough for black or grey on
            // white; pure red would count as dark and pure blue would not.
            if ((screen.at(x, y) & 0xFF) < 0x80) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

TEST_F(ControlsTest, StaticTextAlignment) {
    enum class Edge { kLeft, kMiddle, kRight };
    struct Case {
        DWORD style;
        Edge edge;     // which part of the ink is measured
        int expected;  // its screen x; the static spans 20 to 219
    };
    for (Case c : {Case{SS_LEFT, Edge::kLeft, 20}, Case{SS_CENTER, Edge::kMiddle, 120},
                   Case{SS_RIGHT, Edge::kRight, 219}}) {
        HWND label = CreateWindowExW(0, u"Static", u"Billing", WS_CHILD | WS_VISIBLE | c.style, 20,
                                     60, 200, 20, parent_, nullptr, nullptr, nullptr);
        ASSERT_NE(label, nullptr);
        Pump(parent_);
        auto [left, right] = InkSpan(label);
        ASSERT_LT(left, right) << c.style;
        const int measured =
            c.edge == Edge::kLeft ? left : (c.edge == Edge::kRight ? right : (left + right) / 2);
        EXPECT_NEAR(measured, c.expected, 2) << c.style;
        // Were the whole static dark, the span would be 20 to 219 with its middle at 119, and all
        // three alignments would pass the check above.
        EXPECT_LT(right - left, 100) << "the text alone is dark";
        // The next label takes the same place, so this one must be gone before the screen is read
        // again.
        DestroyWindow(label);
    }
}

TEST_F(ControlsTest, BitmapStaticShowsTheImageItIsGiven) {
    HWND picture = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_BITMAP, 20, 60, 40,
                                   40, parent_, nullptr, nullptr, nullptr);
    ASSERT_NE(picture, nullptr);
    // The bitmaps are made to match the screen's DC. A new memory DC holds a monochrome bitmap,
    // and bitmaps matched to that would lose their colours.
    HDC screenDc = GetDC(nullptr);
    HBITMAP red = CreateCompatibleBitmap(screenDc, 10, 10);
    HBITMAP blue = CreateCompatibleBitmap(screenDc, 10, 10);
    ReleaseDC(nullptr, screenDc);
    for (auto [bitmap, colour] :
         {std::pair{red, RGB(255, 0, 0)}, std::pair{blue, RGB(0, 0, 255)}}) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, 10, 10};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        // Takes the bitmap out of the DC before the DC is deleted and the static gets it, as a
        // bitmap can be selected into only one DC at a time.
        SelectObject(dc, previous);
        DeleteDC(dc);
    }
    EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(red)), 0);
    EXPECT_EQ(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(red));
    Pump(parent_);
    // The static is at (20, 60), so this point lies 5 pixels into the 10 by 10 bitmap. The next,
    // 25 pixels in, is past the bitmap but still inside the 40 by 40 static.
    EXPECT_EQ(device::ComposeScreen().at(25, 65), 0xFFFF0000u);
    EXPECT_EQ(device::ComposeScreen().at(45, 85), 0xFFFFFFFFu) << "beyond the bitmap";
    // The next image hands back the one before; the static owns neither.
    EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(blue)),
              reinterpret_cast<LRESULT>(red));
    Pump(parent_);
    EXPECT_EQ(device::ComposeScreen().at(25, 65), 0xFF0000FFu);
    DestroyWindow(picture);
    BITMAP info{};
    // GetObjectW can fill the structure only if the bitmap outlived the static that showed it, so
    // the test has to delete both bitmaps itself.
    EXPECT_EQ(GetObjectW(blue, sizeof info, &info), static_cast<int>(sizeof info));
    DeleteObject(red);
    DeleteObject(blue);
}

TEST_F(ControlsTest, PushButtonClicksOnActionKeyAndBmClick) {
    HWND button = Control(u"Button", BS_DEFPUSHBUTTON, 30);
    EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    SendMessageW(button, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageW(button, BM_CLICK, 0, 0);
    SendMessageW(button, BM_SETSTYLE, BS_PUSHBUTTON, FALSE);
    EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    // One click from the key and one from BM_CLICK; changing the style adds none.
    EXPECT_EQ(Notifications(),
              (std::vector<WPARAM>{MAKEWPARAM(30, BN_CLICKED), MAKEWPARAM(30, BN_CLICKED)}));
}

TEST_F(ControlsTest, ControlsKeepTheFontTheyAreGiven) {
    HFONT font = reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    for (LPCWSTR name : {u"Static", u"ListBox", u"Edit", u"Button"}) {
        HWND control = Control(name, 0, 40);
        ASSERT_NE(control, nullptr);
        // Zero until a font is set, meaning the control uses the system font.
        EXPECT_EQ(SendMessageW(control, WM_GETFONT, 0, 0), 0);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), font);
        DestroyWindow(control);
    }
}

// WM_CTLCOLORSTATIC before each paint of a static: the text colour the parent sets is used; an
// answer that is no brush (TRUE) leaves the white background, a brush paints it.
struct ColourCase {
    const char* name;
    INT_PTR answer;  // 0: FALSE; 1: TRUE; 2: a yellow brush
    COLORREF text;   // what the parent sets (ignored for FALSE)
    // As the screen holds it, 0xAARRGGBB, whereas a COLORREF has red in the low byte: RGB(0, 0,
    // 255) is 0x00FF0000 there and 0xFF0000FF here.
    std::uint32_t expectedText;
    std::uint32_t expectedBackground;
};

void PrintTo(const ColourCase& c, std::ostream* out) {
    *out << c.name;
}

// Within a quarter of the range of `colour` in each channel.
bool Near(std::uint32_t pixel, std::uint32_t colour) {
    // The shifts leave out the top byte, so alpha plays no part. Against a channel of 0, a value
    // of 64 still passes and 65 fails.
    for (int shift : {0, 8, 16}) {
        int a = static_cast<int>((pixel >> shift) & 0xFF),
            b = static_cast<int>((colour >> shift) & 0xFF);
        if (a - b > 64 || b - a > 64) return false;
    }
    return true;
}

// Hands the current case to ColouringProc, which reads it at each colour request. It must
// therefore be set before the dialog is created.
ColourCase& Colouring() {
    static ColourCase current{};
    return current;
}

// The brush is used after the dialog procedure has returned it, so it cannot be a local that is
// deleted on the way out. It is created at the first call only.
HBRUSH YellowBrush() {
    static HBRUSH brush = CreateSolidBrush(RGB(255, 255, 0));
    return brush;
}

INT_PTR CALLBACK ColouringProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        MoveWindow(dialog, 0, 26, 240, 268, FALSE);  // below the title bar
        return TRUE;
    }
    // For this message wParam is the DC to set up and lParam the static's window. Only 3001 is
    // answered, so 3002 shows the default look in the same dialog.
    if (message != WM_CTLCOLORSTATIC || GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) != 3001)
        return FALSE;
    const ColourCase& c = Colouring();
    if (c.answer == 0) return FALSE;
    SetTextColor(reinterpret_cast<HDC>(wParam), c.text);
    // For the colour messages a dialog procedure returns the brush itself as its result, not just
    // TRUE for handled.
    return c.answer == 1 ? TRUE : reinterpret_cast<INT_PTR>(YellowBrush());
}

class StaticColourTest : public DialogTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(StaticColourTest, ParentChoosesTheColours) {
    Colouring() = GetParam();
    HWND dialog =
        Keep(CreateDialogIndirectParamW(nullptr, TemplatePointer(103), nullptr, ColouringProc, 0));
    ASSERT_NE(dialog, nullptr);
    Pump(dialog);
    device::ScreenImage screen = device::ComposeScreen();
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, 3001), &rect);
    int textPixels = 0, backgroundPixels = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            std::uint32_t pixel = screen.at(x, y);
            textPixels += Near(pixel, GetParam().expectedText) ? 1 : 0;  // glyph edges blend
            // The background is compared exactly, unlike the text, and must fill more than half of
            // the static.
            backgroundPixels += pixel == GetParam().expectedBackground ? 1 : 0;
        }
    }
    EXPECT_GT(textPixels, 10);
    EXPECT_GT(backgroundPixels, (rect.right - rect.left) * (rect.bottom - rect.top) / 2);
    // The plain static beside it keeps the default look: black on white.
    GetWindowRect(GetDlgItem(dialog, 3002), &rect);
    int black = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            black += Near(screen.at(x, y), 0xFF000000u) ? 1 : 0;
    EXPECT_GT(black, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, StaticColourTest,
    ::testing::Values(ColourCase{"false_gives_the_default", 0, 0, 0xFF000000u, 0xFFFFFFFFu},
                      ColourCase{"true_keeps_the_background", 1, RGB(0, 0, 255), 0xFF0000FFu,
                                 0xFFFFFFFFu},
                      ColourCase{"brush_paints_it", 2, RGB(0, 0, 255), 0xFF0000FFu, 0xFFFFFF00u}),
    [](const auto& info) { return std::string(info.param.name); });

// An icon static of the template loads its icon resource, draws it, and releases it with itself.
TEST_F(DialogTest, IconStaticShowsTheTemplatesIconAndReleasesIt) {
    // Answer 0 makes ColouringProc return before it reaches YellowBrush, so no brush is created
    // between the two counts of GDI objects.
    Colouring() = ColourCase{"plain", 0, 0, 0, 0};
    int before = device::LiveGdiObjects();
    HWND dialog = Keep(CreateDialogIndirectParamW(GetModuleHandleW(nullptr), TemplatePointer(103),
                                                  nullptr, ColouringProc, 0));
    ASSERT_NE(dialog, nullptr);
    HWND icon = GetDlgItem(dialog, 3003);
    ASSERT_NE(SendMessageW(icon, STM_GETIMAGE, IMAGE_ICON, 0), 0);
    // The image is handed out only under its own type.
    EXPECT_EQ(SendMessageW(icon, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    Pump(dialog);
    device::ScreenImage screen = device::ComposeScreen();
    RECT rect{};
    GetWindowRect(icon, &rect);
    int coloured = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            coloured += screen.at(x, y) != 0xFFFFFFFFu ? 1 : 0;
    EXPECT_GT(coloured, (rect.right - rect.left) * (rect.bottom - rect.top) / 4);
    // Destroyed here so that the count can be taken. TearDown asks IsWindow first and so passes
    // over the kept handle.
    DestroyWindow(dialog);
    EXPECT_EQ(device::LiveGdiObjects(), before);
}

// SetDlgItemInt and GetDlgItemInt through the edit of a dialog.
TEST_F(DialogTest, DialogItemNumbersAsTable) {
    HWND dialog =
        Keep(CreateDialogIndirectParamW(nullptr, TemplatePointer(100), nullptr, PassiveProc, 0));
    ASSERT_NE(dialog, nullptr);
    struct Case {
        const char16_t* text;
        BOOL isSigned;
        BOOL translated;
        UINT value;
    };
    // 4294967295 is the largest unsigned value and one more fails. Signed, 2147483648 is one too
    // many, while -2147483648 just fits and comes back as 0x80000000. A failure gives 0, so only
    // `translated` tells it from a real zero.
    for (Case c :
         {Case{u"12", FALSE, TRUE, 12}, Case{u" 7", FALSE, TRUE, 7},
          Case{u"-5", TRUE, TRUE, static_cast<UINT>(-5)}, Case{u"-5", FALSE, FALSE, 0},
          Case{u"4294967295", FALSE, TRUE, 4294967295u}, Case{u"4294967296", FALSE, FALSE, 0},
          Case{u"2147483648", TRUE, FALSE, 0}, Case{u"-2147483648", TRUE, TRUE, 0x80000000u},
          Case{u"12a", FALSE, FALSE, 0}, Case{u"", FALSE, FALSE, 0}}) {
        SetDlgItemTextW(dialog, 1008, c.text);
        // Neither TRUE nor FALSE, so a call that left it unwritten would fail the comparison
        // below.
        BOOL translated = 2;
        EXPECT_EQ(GetDlgItemInt(dialog, 1008, &translated, c.isSigned), c.value)
            << "text " << c.value;
        EXPECT_EQ(translated, c.translated);
    }
    ASSERT_TRUE(SetDlgItemInt(dialog, 1008, static_cast<UINT>(-40), TRUE));
    WCHAR text[16] = {};
    EXPECT_EQ(GetDlgItemTextW(dialog, 1008, text, 16), 3u);
    EXPECT_EQ(std::u16string(text), u"-40");
    ASSERT_TRUE(SetDlgItemInt(dialog, 1008, 4000000000u, FALSE));
    EXPECT_EQ(GetDlgItemInt(dialog, 1008, nullptr, FALSE), 4000000000u);
    EXPECT_EQ(GetDlgItemTextW(dialog, 9999, text, 16), 0u);  // no such control
    // The buffer still held "-40", so this shows that the failed call emptied it.
    EXPECT_EQ(text[0], 0);
}

}  // namespace

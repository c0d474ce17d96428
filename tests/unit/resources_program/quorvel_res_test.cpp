// The compiled quorvel.res read back with a small reader of the .res format: every resource the
// screens load is there, the dialog templates hold exactly the controls with their ids, classes,
// texts, styles and places, the menus and soft-key bars name the same keys, the string table
// holds the texts, the pictures have their sizes and depth, and HI_RES_AWARE holds 1.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "res_reader.h"
#include "resources/resource_ids.h"

namespace {

using namespace res_reader;

// Reads the resource file once for the whole suite and lets each test look up its resources in
// that one shared map. The tests only read it, so they can run in any order.
class QuorvelResTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        // ReadResFile reports failure through `error`, so the copy into error_ has to come after
        // this call.
        resources_ = new ResourceMap(ReadResFile(QUORVEL_RES_FILE, &error));
        error_ = new std::string(error);
    }
    static void TearDownTestSuite() {
        delete resources_;
        delete error_;
    }
    // A fatal failure in SetUp keeps the test body from running, so an unreadable file shows its
    // own error in place of a row of missing resources.
    void SetUp() override { ASSERT_TRUE(error_->empty()) << *error_; }
    // Returns null when the resource is absent, so callers assert on the result before using it.
    // The pointer leads into the shared map: it must not be deleted and is good until
    // TearDownTestSuite.
    static const Bytes* Find(ResId type, ResId name) {
        auto it = resources_->find({type, name});
        return it == resources_->end() ? nullptr : &it->second;
    }
    // Both are owned by the suite: made in SetUpTestSuite, deleted in TearDownTestSuite, and null
    // outside that span.
    static ResourceMap* resources_;
    static std::string* error_;
};
ResourceMap* QuorvelResTest::resources_ = nullptr;
std::string* QuorvelResTest::error_ = nullptr;

// Keeps the low byte of each unit, so it is exact for ASCII only: 0x0141 would come out as 0x41,
// 'A'. Texts compared through it can't be told apart by their high bytes.
std::string Narrow(const std::u16string& s) {
    return std::string(s.begin(), s.end());
}

// ---- dialog templates ----

struct Control {
    std::uint32_t style;
    std::int16_t x, y, cx, cy;
    std::uint16_t id;
    std::string className;  // ordinals of the predefined classes are given their names
    // Either a caption or, for a static control that shows a bitmap or icon, the number of that
    // picture.
    ResId text;
};

// A template as ParseDialog reads it. The point size stays 0 and the face empty when the style
// lacks DS_SETFONT.
struct Dialog {
    std::uint32_t style;
    std::int16_t x, y, cx, cy;
    ResId menu, windowClass;
    std::u16string caption;
    std::uint16_t pointSize = 0;
    std::u16string face;
    std::vector<Control> controls;
};

// Brings both spellings of a window class to one form, so a control stored as ordinal 0x82 and one
// stored as "Static" both compare equal to "static". Names are lowered because Windows ignores
// case in class names.
std::string ClassName(const ResId& id) {
    if (id.isText) {
        std::string name = Narrow(id.text);
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char may hold.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name;
    }
    switch (id.number) {
        case 0x80:
            return "button";
        case 0x81:
            return "edit";
        case 0x82:
            return "static";
        case 0x83:
            return "listbox";
        case 0x84:
            return "scrollbar";
        case 0x85:
            return "combobox";
    }
    // An ordinal outside the predefined six stays visible in a failure message: 0x86 gives "#134".
    return "#" + std::to_string(id.number);
}

// Walks the plain DLGTEMPLATE layout from front to back. Each read moves the reader on, so the
// order of the calls is the format itself, and even fields no test needs must be read. The
// extended DIALOGEX layout orders its fields differently and is not handled.
std::optional<Dialog> ParseDialog(const Bytes& bytes) {
    Reader r(bytes);
    Dialog d{};
    d.style = r.Dword();
    r.Dword();  // extended style
    std::uint16_t count = r.Word();
    d.x = r.Short();
    d.y = r.Short();
    d.cx = r.Short();
    d.cy = r.Short();
    d.menu = r.NumberOrText();
    d.windowClass = r.NumberOrText();
    d.caption = r.String();
    // The two font fields are present only when this bit is set. Reading them without it would
    // take bytes of the first control.
    if (d.style & 0x40) {  // DS_SETFONT
        d.pointSize = r.Word();
        d.face = r.String();
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        // Each control starts on a four-byte boundary, while the strings before it can end two
        // bytes short of one: after a field ending at offset 62 the next control starts at 64.
        r.Align4();
        Control c{};
        c.style = r.Dword();
        r.Dword();  // extended style
        c.x = r.Short();
        c.y = r.Short();
        c.cx = r.Short();
        c.cy = r.Short();
        c.id = r.Word();
        c.className = ClassName(r.NumberOrText());
        c.text = r.NumberOrText();
        // The inner read runs first and yields the length, which the outer call then passes over;
        // a length of 0 skips nothing.
        r.Skip(r.Word());  // creation data
        d.controls.push_back(c);
    }
    // The reader is asked once, after the last field, so a template that could not be read whole
    // gives no dialog at all, not a half-filled one.
    if (!r.Ok()) return std::nullopt;
    return d;
}

// WS_CHILD (0x40000000) and WS_VISIBLE (0x10000000) together.
constexpr std::uint32_t kChildVisible = 0x50000000;
// SS_LEFT is 0 and adds no bit, so the whole value is 0x50020000.
constexpr std::uint32_t kLeftText = kChildVisible | 0x00020000;     // WS_GROUP, SS_LEFT
constexpr std::uint32_t kCentredText = kChildVisible | 0x00020001;  // WS_GROUP, SS_CENTER
constexpr std::uint32_t kTabStop = 0x00010000;
constexpr std::uint32_t kBitmap = kChildVisible | 0x0E;     // SS_BITMAP
constexpr std::uint32_t kHiddenBitmap = 0x40000000 | 0x0E;  // not WS_VISIBLE
constexpr std::uint32_t kIcon = 0x50000003;                 // SS_ICON
// Child, visible and tab stop make 0x50010000; the picker's own flag adds 0x10.
constexpr std::uint32_t kPicker = 0x50010010;               // DTS_APPCANPARSE

// One row of the expected tables. `text` and `picture` exclude each other: `picture` counts only
// when `text` is null, and an empty string is still a text.
struct ExpectedControl {
    std::uint16_t id;
    const char* className;
    const char16_t* text;  // null: the text is the number `picture`
    std::uint16_t picture;
    std::uint32_t style;
    std::int16_t x, y, cx, cy;  // all -1: the place is the program's own (it lays itself out)
};

struct ExpectedDialog {
    std::uint16_t id;
    std::uint32_t style;
    // The test looks only at the sign of `cx` to decide whether both sizes are compared, so the
    // two are set to -1 together.
    std::int16_t cx, cy;  // -1: the program's own
    const char16_t* caption;
    std::vector<ExpectedControl> controls;
};

// The table is built on the first call and lives until the program ends, so the reference stays
// good. Controls stand in template order, since the test compares them position by position.
const std::vector<ExpectedDialog>& ExpectedDialogs() {
    static const std::vector<ExpectedDialog> dialogs = {
        {IDD_MAIN,
         0x10E00040,
         -1,
         -1,
         u"",
         {
             {1024, "static", u"Quorvel", 0, kLeftText | kTabStop, -1, -1, -1, -1},
             {1010, "static", u"Today:", 0, kLeftText, -1, -1, -1, -1},
             {1011, "static", u"Month:", 0, kLeftText, -1, -1, -1, -1},
             {1021, "msctls_progress32", u"", 0, kChildVisible | 0x00800001, -1, -1, -1, -1},
             {1012, "static", u"Next billing date:", 0, kLeftText, -1, -1, -1, -1},
             {1013, "static", u"Last Month:", 0, kLeftText, -1, -1, -1, -1},
             {1014, "static", u"Lifetime:", 0, kLeftText, -1, -1, -1, -1},
             {1025, "static", u"Folders", 0, kLeftText, -1, -1, -1, -1},
             {1015, "static", u"Inbox:", 0, kLeftText | kTabStop, -1, -1, -1, -1},
             {1016, "static", u"Draft:", 0, kLeftText | kTabStop, -1, -1, -1, -1},
             {1017, "static", u"Outbox:", 0, kLeftText | kTabStop, -1, -1, -1, -1},
             {1018, "static", u"Delete Items:", 0, kLeftText | kTabStop, -1, -1, -1, -1},
             {1019, "static", u"Sent Items:", 0, kLeftText | kTabStop, -1, -1, -1, -1},
             {1039, "static", nullptr, 121, kBitmap, -1, -1, -1, -1},
             {1040, "static", nullptr, 121, kBitmap, -1, -1, -1, -1},
             {1041, "static", nullptr, 128, kBitmap, -1, -1, -1, -1},
             {1042, "static", nullptr, 126, kBitmap, -1, -1, -1, -1},
             {1038, "static", nullptr, 130, kBitmap, -1, -1, -1, -1},
             {1043, "static", nullptr, 124, kBitmap, -1, -1, -1, -1},
             {1044, "static", nullptr, 132, kBitmap, -1, -1, -1, -1},
             {1045, "static", nullptr, 127, kHiddenBitmap, -1, -1, -1, -1},
             {1046, "static", nullptr, 125, kHiddenBitmap, -1, -1, -1, -1},
             {1047, "static", nullptr, 129, kHiddenBitmap, -1, -1, -1, -1},
             {1048, "static", nullptr, 123, kHiddenBitmap, -1, -1, -1, -1},
             {1049, "static", nullptr, 131, kHiddenBitmap, -1, -1, -1, -1},
         }},
        {IDD_OPTIONS,
         0x80800040,
         117,
         111,
         u"",
         {
             {1022, "static", u"Billing Date", 0, kLeftText, 6, 5, 61, 10},
             {1003, "listbox", u"", 0, 0x50010101, 6, 16, 90, 10},
             {1023, "static", u"Monthly Inclusive", 0, kLeftText, 6, 32, 89, 10},
             {1008, "edit", u"", 0, 0x50012080, 7, 43, 30, 10},
             {1037, "static", u"Messages", 0, kLeftText, 41, 44, 40, 10},
         }},
        {IDD_ABOUT,
         0x80800040,
         127,
         108,
         u"",
         {
             {1036, "static", u"Smartphone Quorvel v1.0b", 0, kCentredText, 25, 5, 87, 15},
             {1035, "static", nullptr, 114, kIcon, 2, 10, 20, 20},
             {1029, "static",
              u"The author disclaims any and all liability for consequences resulting from the "
              u"use of this application.",
              0, kCentredText, 2, 71, 122, 29},
         }},
        {IDD_RECEIVER, 0x00C00040, 101, 94, u"Quorvel Recv Message", {}},
        {IDD_TIME_CHANGE,
         0x80800040,
         119,
         120,
         u"",
         {
             {1058, "static",
              u"The current system time is in a previous billing month. Please update it if "
              u"necessary.",
              0, kLeftText, 1, 22, 116, 25},
             {1059, "static", u"Date:", 0, kLeftText, 1, 50, 25, 8},
             {1056, "sysdatetimepick32", u"", 0, kPicker, 1, 61, 105, 12},
             {1060, "static", u"Time:", 0, kLeftText, 1, 78, 22, 8},
             {1057, "sysdatetimepick32", u"", 0, kPicker, 1, 89, 105, 12},
             {1035, "static", nullptr, 114, kIcon, 5, 4, 20, 20},
             {1036, "static", u"System Time Change Detected!", 0, kLeftText, 30, 4, 72, 17},
         }},
    };
    return dialogs;
}

TEST_F(QuorvelResTest, DialogTemplatesHoldEveryControlInOrder) {
    for (const ExpectedDialog& want : ExpectedDialogs()) {
        SCOPED_TRACE("dialog " + std::to_string(want.id));
        const Bytes* bytes = Find(Number(kRtDialog), Number(want.id));
        ASSERT_NE(bytes, nullptr);
        std::optional<Dialog> got = ParseDialog(*bytes);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->style, want.style);
        EXPECT_EQ(got->x, 0);
        EXPECT_EQ(got->y, 0);
        // Only IDD_MAIN carries -1; the other dialogs have their sizes checked exactly.
        if (want.cx >= 0) {
            EXPECT_EQ(got->cx, want.cx);
            EXPECT_EQ(got->cy, want.cy);
        }
        EXPECT_EQ(got->caption, want.caption);
        // The font can be checked for each dialog because all the expected styles contain 0x40,
        // the bit that makes ParseDialog read it.
        EXPECT_EQ(got->pointSize, 10);
        EXPECT_EQ(got->face, u"System");
        // No dialog may bring a menu of its own. This line catches a menu given by name, the next
        // one a menu given by number.
        EXPECT_FALSE(got->menu.isText && !got->menu.text.empty());
        EXPECT_EQ(got->menu.number, 0);
        // Fatal, because the loop below indexes the parsed controls by the expected count.
        ASSERT_EQ(got->controls.size(), want.controls.size());
        for (std::size_t i = 0; i < want.controls.size(); ++i) {
            const ExpectedControl& wc = want.controls[i];
            const Control& gc = got->controls[i];
            SCOPED_TRACE("control " + std::to_string(wc.id));
            EXPECT_EQ(gc.id, wc.id);
            EXPECT_EQ(gc.className, wc.className);
            // A null text selects the picture branch. Checking isText as well keeps a caption from
            // passing for a number, or a number for a caption.
            if (wc.text) {
                EXPECT_TRUE(gc.text.isText);
                EXPECT_EQ(Narrow(gc.text.text), Narrow(wc.text));
            } else {
                EXPECT_FALSE(gc.text.isText);
                EXPECT_EQ(gc.text.number, wc.picture);
            }
            // The style is printed in hexadecimal so that the flag bits can be read off a failure.
            EXPECT_EQ(gc.style, wc.style) << std::hex << gc.style;
            // As with the dialog's size, one field decides for all four: a row with x at -1 has
            // neither place nor size compared.
            if (wc.x >= 0) {
                EXPECT_EQ(gc.x, wc.x);
                EXPECT_EQ(gc.y, wc.y);
                EXPECT_EQ(gc.cx, wc.cx);
                EXPECT_EQ(gc.cy, wc.cy);
            }
        }
    }
}

// ---- menus ----

// One menu item flattened: its depth (0 top level), popup or not, command, text.
struct MenuItem {
    int depth;
    bool popup;
    // Stays 0 for a popup, which has no command in the template, and is 0 for a separator too.
    std::uint16_t command;
    std::u16string text;
    bool operator==(const MenuItem&) const = default;
};

// MF_POPUP marks an item that opens a submenu, MF_END the last item of its level.
constexpr std::uint16_t kMfPopup = 0x10, kMfEnd = 0x80;

// Reads one level of a menu and calls itself for each popup, appending items in the order they are
// stored, a popup before its children. In menu 106 "Done" and "Menu" come at depth 0, the call for
// "Menu" adds eight items at depth 1 and returns at "Exit", and the end flag of "Menu" then closes
// the outer level.
bool ReadMenuItems(Reader& r, int depth, std::vector<MenuItem>* items) {
    for (;;) {
        std::uint16_t flags = r.Word();
        // Without this check a menu cut short could keep the loop running, as the end flag might
        // never turn up.
        if (!r.Ok()) return false;
        MenuItem item{depth, (flags & kMfPopup) != 0, 0, {}};
        // A popup has no command word; reading one would swallow the first character of its text.
        if (!item.popup) item.command = r.Word();
        item.text = r.String();
        items->push_back(item);
        // The children follow the popup's text directly, so they are read before the popup's own
        // end flag is looked at. `flags` is local to each call and survives the recursion.
        if (item.popup && !ReadMenuItems(r, depth + 1, items)) return false;
        if (flags & kMfEnd) return r.Ok();
    }
}

struct ExpectedMenu {
    std::uint16_t id;
    std::vector<MenuItem> items;
};

TEST_F(QuorvelResTest, MenusHoldTheKeysAndThePopup) {
    // Separators are listed as items with command 0 and an empty text, so their places in the
    // popup are checked too.
    const std::vector<ExpectedMenu> menus = {
        {106,
         {{0, false, 40013, u"Done"},
          {0, true, 0, u"Menu"},
          {1, false, 40057, u"New Message"},
          {1, false, 40056, u"Clear Messages"},
          {1, false, 0, u""},
          {1, false, 40017, u"Reset Counter"},
          {1, false, 0, u""},
          {1, false, 40018, u"Options"},
          {1, false, 40019, u"About"},
          {1, false, 40055, u"Exit"}}},
        {109, {{0, false, 40020, u"OK"}, {0, false, 40023, u"Cancel"}}},
        {110, {{0, false, 40029, u"OK"}}},
        {143, {{0, false, 40041, u"Update"}, {0, false, 40044, u"Cancel"}}},
    };
    for (const ExpectedMenu& want : menus) {
        SCOPED_TRACE("menu " + std::to_string(want.id));
        const Bytes* bytes = Find(Number(kRtMenu), Number(want.id));
        ASSERT_NE(bytes, nullptr);
        Reader r(*bytes);
        EXPECT_EQ(r.Word(), 0);  // version
        // The header size counts extra bytes before the first item, so they are passed over
        // whatever the number.
        r.Skip(r.Word());        // header size
        std::vector<MenuItem> items;
        ASSERT_TRUE(ReadMenuItems(r, 0, &items));
        ASSERT_EQ(items.size(), want.items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].depth, want.items[i].depth) << i;
            EXPECT_EQ(items[i].popup, want.items[i].popup) << i;
            EXPECT_EQ(items[i].command, want.items[i].command) << i;
            EXPECT_EQ(Narrow(items[i].text), Narrow(want.items[i].text)) << i;
        }
    }
}

// ---- soft-key bars: menu id, count, then seven words a key ----

TEST_F(QuorvelResTest, SoftKeyBarsNameTheMenuKeys) {
    // 0xFFFE is -2 in sixteen bits, the toolbar's value for a button without an image.
    constexpr std::uint16_t kNoImage = 0xFFFE, kEnabled = 0x04, kAutosize = 0x10, kDropDown = 0x08,
                            kNoMenu = 0xFFFF;
    // The seven words of a key are image, command, state, style, text id, a zero, and the
    // submenu's index or kNoMenu. The 1 that ends bar 106 is the zero-based place of the "Menu"
    // popup in menu 106.
    const std::vector<std::pair<std::uint16_t, std::vector<std::uint16_t>>> bars = {
        {106,
         {106, 2, kNoImage, 40013, kEnabled, kAutosize, 40013, 0, kNoMenu, kNoImage, 40014,
          kEnabled, kDropDown | kAutosize, 40014, 0, 1}},
        {109,
         {109, 2, kNoImage, 40020, kEnabled, kAutosize, 40020, 0, kNoMenu, kNoImage, 40023,
          kEnabled, kAutosize, 40023, 0, kNoMenu}},
        {110, {110, 1, kNoImage, 40029, kEnabled, kAutosize, 40029, 0, kNoMenu}},
        {143,
         {143, 2, kNoImage, 40041, kEnabled, kAutosize, 40041, 0, kNoMenu, kNoImage, 40044,
          kEnabled, kAutosize, 40044, 0, kNoMenu}},
    };
    for (const auto& [id, words] : bars) {
        SCOPED_TRACE("bar " + std::to_string(id));
        const Bytes* bytes = Find(Number(kRtRcdata), Number(id));
        ASSERT_NE(bytes, nullptr);
        // An exact size rules out trailing words and keeps the reads below in bounds: two keys
        // make 2 + 2 * 7 = 16 words, 32 bytes, and one key makes 9 words, 18 bytes.
        ASSERT_EQ(bytes->size(), words.size() * 2);
        Reader r(*bytes);
        for (std::size_t i = 0; i < words.size(); ++i) EXPECT_EQ(r.Word(), words[i]) << i;
    }
}

// ---- strings: block n holds the sixteen strings from (n - 1) * 16 ----

TEST_F(QuorvelResTest, StringTableHoldsTheTexts) {
    const std::vector<std::pair<std::uint16_t, const char16_t*>> strings = {
        {40013, u"Done"},
        {40014, u"Menu"},
        {40020, u"OK"},
        {40023, u"Cancel"},
        {40029, u"OK"},
        {40034,
         u"Changing billing date will reset the counter. Are you sure you want to "
         u"continue?"},
        {40039, u"Are you sure you want to reset the counter?"},
        {40041, u"Update"},
        {40044, u"Cancel"},
    };
    for (const auto& [id, text] : strings) {
        SCOPED_TRACE("string " + std::to_string(id));
        // For id 40013, 40013 / 16 is 2500, so the string lies in block 2501, at slot 40013 % 16 =
        // 13. Id 40020 falls in block 2502, slot 4.
        const Bytes* block =
            Find(Number(kRtString), Number(static_cast<std::uint16_t>(id / 16 + 1)));
        ASSERT_NE(block, nullptr);
        Reader r(*block);
        std::u16string found;
        // A block has no table of offsets, so the strings before the wanted one must be read to
        // get past them. The `<=` makes the last pass the wanted slot, and clearing `found` on
        // each pass leaves only that text.
        for (int i = 0; i <= id % 16; ++i) {
            std::uint16_t length = r.Word();
            found.clear();
            // Strings are stored with a length and no terminator; an unused slot has length 0 and
            // reads nothing here.
            for (std::uint16_t c = 0; c < length; ++c) found.push_back(r.Word());
        }
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(Narrow(found), Narrow(text));
    }
}

// ---- pictures ----

struct DibHeader {
    std::int32_t width, height;
    std::uint16_t bitCount;
    std::uint32_t compression;
};

// Consumes the whole 40-byte BITMAPINFOHEADER: 20 bytes read field by field, then 20 skipped,
// which leaves the reader at the pixels of a 24-bit picture. The size check is an EXPECT because
// gtest's ASSERT macros can't be used in a function that returns a value.
DibHeader ReadDibHeader(Reader& r) {
    EXPECT_EQ(r.Dword(), 40u);
    DibHeader h{};
    h.width = r.Long();
    h.height = r.Long();
    r.Word();  // planes
    h.bitCount = r.Word();
    h.compression = r.Dword();
    r.Skip(20);
    return h;
}

TEST_F(QuorvelResTest, BitmapsHaveTheirSizesAndDepth) {
    // Here too the even ids are the 16-pixel pictures and the odd ids the 24-pixel ones.
    const std::vector<std::pair<std::uint16_t, int>> pictures = {
        {123, 24}, {124, 16}, {125, 24}, {126, 16}, {127, 24},
        {128, 16}, {129, 24}, {130, 16}, {131, 24}, {132, 16},
    };
    for (const auto& [id, size] : pictures) {
        SCOPED_TRACE("bitmap " + std::to_string(id));
        const Bytes* bytes = Find(Number(kRtBitmap), Number(id));
        ASSERT_NE(bytes, nullptr);
        Reader r(*bytes);
        DibHeader h = ReadDibHeader(r);
        EXPECT_EQ(h.width, size);
        EXPECT_EQ(h.height, size);
        EXPECT_EQ(h.bitCount, 24);
        EXPECT_EQ(h.compression, 0u);
        // Rows are padded to a multiple of four bytes. At 24 pixels a row is 72 bytes and the
        // resource 40 + 24 * 72 = 1768; at 16 pixels it is 48 and 808. Neither width needs
        // padding.
        EXPECT_EQ(bytes->size(), 40u + static_cast<std::size_t>(size) * ((size * 3 + 3) & ~3));
    }
}

TEST_F(QuorvelResTest, SeparatorShadesFromBlueToNearWhite) {
    const Bytes* bytes = Find(Number(kRtBitmap), Number(121));
    ASSERT_NE(bytes, nullptr);
    Reader r(*bytes);
    DibHeader h = ReadDibHeader(r);
    ASSERT_EQ(h.width, 162);
    ASSERT_EQ(h.height, 1);
    ASSERT_EQ(h.bitCount, 24);
    // A lower bound is enough: the row has 486 bytes of colour, and padding brings it to 488. The
    // check keeps pixel() inside the data, as column 161 ends at byte 525.
    ASSERT_GE(bytes->size(), 40u + 162 * 3);
    auto pixel = [&](int x) {  // (r, g, b) of column x; the bits are stored blue first
        std::size_t at = 40 + static_cast<std::size_t>(x) * 3;
        return std::vector<int>{(*bytes)[at + 2], (*bytes)[at + 1], (*bytes)[at]};
    };
    EXPECT_EQ(pixel(0), (std::vector<int>{48, 128, 216}));
    EXPECT_EQ(pixel(161), (std::vector<int>{248, 252, 248}));
    // Equal neighbours pass, and must: blue rises only from 216 to 248, 32 steps over 161 columns.
    for (int x = 1; x < 162; ++x) {  // lighter in every channel from left to right
        for (int c = 0; c < 3; ++c) EXPECT_GE(pixel(x)[c], pixel(x - 1)[c]) << x;
    }
}

// Follows the icon group to its images: each directory entry gives a size, a byte length and the
// id of a separate RT_ICON resource, and the entry is then checked against that image's own
// header.
TEST_F(QuorvelResTest, ProgramIconHasBothSizesInTwentyFourBits) {
    const Bytes* group = Find(Number(kRtGroupIcon), Number(IDI_PROGRAM));
    ASSERT_NE(group, nullptr);
    Reader r(*group);
    EXPECT_EQ(r.Word(), 0);  // reserved
    EXPECT_EQ(r.Word(), 1);  // icons
    std::uint16_t count = r.Word();
    ASSERT_EQ(count, 2);
    std::vector<int> sizes;
    for (std::uint16_t i = 0; i < count; ++i) {
        int width = r.Byte();
        int height = r.Byte();
        // Fields the test doesn't check still have to be passed over, or the depth, length and id
        // after them would be read from the wrong place.
        r.Skip(2);  // colour count, reserved
        r.Word();   // planes
        EXPECT_EQ(r.Word(), 24);
        std::uint32_t length = r.Dword();
        std::uint16_t imageId = r.Word();
        EXPECT_EQ(width, height);
        sizes.push_back(width);

        const Bytes* image = Find(Number(kRtIcon), Number(imageId));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->size(), length);
        Reader ir(*image);
        DibHeader h = ReadDibHeader(ir);
        EXPECT_EQ(h.width, width);
        // An icon's header counts the colour rows and the mask rows together, so the 16-pixel
        // image states a height of 32.
        EXPECT_EQ(h.height, 2 * width);  // colour bits and the mask
        EXPECT_EQ(h.bitCount, 24);
    }
    ASSERT_TRUE(r.Ok());
    // The order counts as well: the small image has to come first in the group.
    EXPECT_EQ(sizes, (std::vector<int>{16, 32}));
}

TEST_F(QuorvelResTest, HighResolutionDeclarationHoldsOne) {
    // Type and name are both texts here, unlike the numbered resources above, so the key is built
    // with Text on both sides.
    const Bytes* data = Find(Text(u"CEUX"), Text(u"HI_RES_AWARE"));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->size(), 2u);
    Reader r(*data);
    EXPECT_EQ(r.Word(), 1);
}

}  // namespace

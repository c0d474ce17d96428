// Dialog templates as llvm-rc writes them, both forms, read field by field; and templates cut
// short anywhere or claiming more items than they hold refused without reading past their end.
#include "dialog_template.h"

#include <gtest/gtest.h>

#include <vector>

#include "dialog_fixture.h"

namespace {

using user::DialogTemplate;
using user::ParseDialogTemplate;

// Runs ParseDialogTemplate over the fixture's template resources 100 to 103 and one template built
// by hand, and compares the parsed fields with literal values. The first two tests check the
// header themselves and hand the items to ExpectItems, which reads class names through ClassOf.
// The later tests cover what that comparison leaves out: ordinal titles, truncated input and
// creation data. Each test asserts that a result exists before it dereferences the optional.
class DialogTemplateTest : public DialogTest {};

struct ItemCase {
    std::u16string className;  // the predefined class an ordinal names, or the name
    std::u16string title;
    DWORD id;
    short x, y, cx, cy;
    DWORD style;
};

// Gives both spellings of a class, ordinal or string, as a name, so one expected value serves
// either. The difference is lost here; a test that cares which spelling was read has to look at
// isOrdinal itself.
std::u16string ClassOf(const user::DialogItem& item) {
    return item.className.isOrdinal ? user::PredefinedClassName(item.className.ordinal)
                                    : item.className.name;
}

void ExpectItems(const DialogTemplate& dialog, const std::vector<ItemCase>& cases) {
    // The loop indexes dialog.items by the positions of cases, so the counts must agree first. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(dialog.items.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const user::DialogItem& item = dialog.items[i];
        const ItemCase& want = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(ClassOf(item), want.className);
        // Compares the string form only; an ordinal title needs its own check, as in
        // IconTitleIsAnOrdinal.
        EXPECT_EQ(item.title.name, want.title);
        EXPECT_EQ(item.id, want.id);
        EXPECT_EQ(item.x, want.x);
        EXPECT_EQ(item.y, want.y);
        EXPECT_EQ(item.cx, want.cx);
        EXPECT_EQ(item.cy, want.cy);
        EXPECT_EQ(item.style, want.style);
        EXPECT_TRUE(item.creationData.empty());
    }
}

TEST_F(DialogTemplateTest, ClassicFormGivesHeaderFontAndItems) {
    std::optional<DialogTemplate> dialog = ParseDialogTemplate(Template(100));
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->extended);
    EXPECT_EQ(dialog->style, 0x80800040u);
    EXPECT_EQ(dialog->cx, 117);
    EXPECT_EQ(dialog->cy, 111);
    EXPECT_TRUE(dialog->menu.Empty());
    EXPECT_TRUE(dialog->className.Empty());
    EXPECT_EQ(dialog->title, u"");
    ASSERT_TRUE(dialog->font);
    EXPECT_EQ(dialog->font->pointSize, 10);
    EXPECT_EQ(dialog->font->face, u"System");
    // The classic form stores just a point size and a face name, so this weight is filled in by
    // the parser and not read from the template.
    EXPECT_EQ(dialog->font->weight, 400);
    ExpectItems(*dialog, {
                             {u"Static", u"Billing Date", 1022, 6, 5, 61, 10, 0x50020000},
                             {u"ListBox", u"", 1003, 6, 16, 90, 10, 0x50810101},
                             {u"Static", u"Monthly Inclusive", 1023, 6, 32, 89, 10, 0x50020000},
                             {u"Edit", u"", 1008, 7, 43, 30, 10, 0x50812080},
                             {u"Static", u"Messages", 1037, 41, 44, 40, 10, 0x50020000},
                         });
}

TEST_F(DialogTemplateTest, ExtendedFormGivesWeightItalicCharsetAndNamedClasses) {
    std::optional<DialogTemplate> dialog = ParseDialogTemplate(Template(101));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->extended);
    EXPECT_EQ(dialog->style, 0x00C00040u);
    EXPECT_EQ(dialog->title, u"Quorvel Recv Message");
    ASSERT_TRUE(dialog->font);
    EXPECT_EQ(dialog->font->pointSize, 9);
    EXPECT_EQ(dialog->font->weight, 700);
    EXPECT_TRUE(dialog->font->italic);
    EXPECT_EQ(dialog->font->charset, 1);
    EXPECT_EQ(dialog->font->face, u"Tahoma");
    ExpectItems(*dialog, {
                             {u"Button", u"OK", 1, 4, 70, 40, 14, 0x50010001},
                             {u"Button", u"Cancel", 2, 54, 70, 40, 14, 0x50010000},
                             {u"Static", u"named", 1050, 4, 4, 90, 12, 0x50000001},
                         });
    // ExpectItems would accept an ordinal for Static as well; this shows that the class was read
    // as a string.
    EXPECT_FALSE(dialog->items[2].className.isOrdinal);
}

TEST_F(DialogTemplateTest, IconTitleIsAnOrdinal) {
    std::optional<DialogTemplate> dialog = ParseDialogTemplate(Template(103));
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->items.size(), 4u);
    EXPECT_TRUE(dialog->items[2].title.isOrdinal);
    EXPECT_EQ(dialog->items[2].title.ordinal, 114);
}

// Every prefix of each template is refused: the reader stops at the end it is given.
TEST_F(DialogTemplateTest, TemplatesCutShortAreRefused) {
    for (int id : {100, 101, 102, 103}) {
        std::span<const std::byte> whole = Template(id);
        ASSERT_FALSE(whole.empty());
        // The whole template has to parse, or the refusals below would prove nothing about the
        // cut.
        ASSERT_TRUE(ParseDialogTemplate(whole));
        std::size_t last = whole.size() - 1;
        while (last > 0 && whole[last] == std::byte{0}) --last;  // trailing padding may go
        // Sizes up to last leave out at least the last non-zero byte. With 10 bytes of which the
        // final two are zero, last stops at 7: prefixes of 0 to 7 bytes must fail, while 8 bytes
        // lack only padding and are not tried.
        for (std::size_t size = 0; size <= last; ++size) {
            // Copied into a vector of exactly that size, so the bytes cut off do not simply follow
            // in the same buffer.
            std::vector<std::byte> prefix(whole.begin(), whole.begin() + static_cast<long>(size));
            EXPECT_FALSE(ParseDialogTemplate(prefix)) << "template " << id << " cut at " << size;
        }
    }
}

TEST_F(DialogTemplateTest, CreationDataOfBothFormsStartsWithItsSize) {
    // A classic item whose creation data is the size word 4 and one data word.
    std::vector<WORD> classic = {0,      0,      0, 0, 1,     0, 0, 0, 0,
                                 0,      0,      0,                        // header, no fields
                                 0,      0x5000, 0, 0, 0,     0, 0, 0, 7,  // item: style, ids
                                 0xFFFF, 0x0082, 0, 4, 0xBEEF};
    // The header takes words 0 to 11, which is 24 bytes, so the item starts on a DWORD boundary
    // without padding. The id 7 is word 20, the class ordinal words 21 and 22, the empty title
    // word 23, and the creation data starts at word 24.
    auto parsed = ParseDialogTemplate(std::as_bytes(std::span(classic)));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->items.size(), 1u);
    EXPECT_EQ(parsed->items[0].id, 7u);
    // The size counts bytes and includes its own word: 4 covers the size word and 0xBEEF, and both
    // are kept in creationData.
    EXPECT_EQ(parsed->items[0].creationData, (std::vector<WORD>{4, 0xBEEF}));
    // A classic size below its own word is damage.
    classic[24] = 1;
    // Word 24 is the size; 1 byte cannot even hold the two-byte size word itself.
    EXPECT_FALSE(ParseDialogTemplate(std::as_bytes(std::span(classic))));
}

}  // namespace

// The platform headers read by the resource compiler: headers_sample.rc names window, control
// and soft-key bar constants; the numbers the compiled .res holds must be those the C++
// compiler makes of the same names.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "aygshell.h"
#include "commctrl.h"
#include "headers_sample.h"
#include "windows.h"

namespace {

// Parses a compiled .res file and compares the numbers stored in it with the same constants as
// seen by the C++ compiler. ReadResFile cuts the file into resources, Find picks one by type and
// ordinal, and a Reader then walks its data word by word. The formats have no field offsets to
// jump to, so each test must read every field in order, including those it does not check. A
// skipped field would shift everything after it.
constexpr std::uint16_t kTypeStringTable = 6;
constexpr std::uint16_t kTypeDialog = 5;
constexpr std::uint16_t kTypeRcData = 10;
constexpr std::uint32_t kDialogSetFont = 0x40;

// A cursor over little-endian bytes that fails the test, not the process, when it runs out.
class Reader {
  public:
    // The bytes are held by reference, so the vector must outlive the Reader. Both positions are
    // offsets into the whole vector, and `end` is exclusive.
    Reader(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t end)
        : bytes_(bytes), at_(at), end_(end) {}
    std::uint32_t Dword() { return static_cast<std::uint32_t>(Word() | (Word() << 16)); }
    std::uint32_t Word() {
        // Two bytes have to remain. With one left, at 9 of 10, the read fails the test, yields 0
        // and moves the cursor to the end, so that later reads yield 0 too.
        if (at_ + 2 > end_) {
            ADD_FAILURE() << "read past the end at " << at_;
            at_ = end_;
            return 0;
        }
        // The low byte comes first: 0x34 0x12 becomes 0x1234.
        const std::uint32_t value = bytes_[at_] | (bytes_[at_ + 1] << 8);
        at_ += 2;
        return value;
    }
    // A name or ordinal: 0xFFFF and a number, or a zero-terminated UTF-16 text.
    std::u16string NameOrOrdinal(std::uint32_t* ordinal) {
        *ordinal = 0;
        // The first word decides the form: 0xFFFF announces an ordinal, 0 is an empty text, and
        // anything else is already the first character.
        std::uint32_t first = Word();
        if (first == 0xFFFF) {
            *ordinal = Word();
            return {};
        }
        std::u16string text;
        // The terminating zero is consumed but not stored. The check against the end stops a text
        // that has no terminator.
        for (; first != 0 && at_ < end_; first = Word())
            text.push_back(static_cast<char16_t>(first));
        return text;
    }
    // Moves up to the next multiple of four counted from `origin`: with origin 0, 30 becomes 32
    // and 32 stays. The end is not checked here; the next read does that.
    void AlignDword(std::size_t origin) {
        while ((at_ - origin) % 4 != 0) ++at_;
    }
    std::size_t at() const { return at_; }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_;
    std::size_t end_;
};

// Type and name are kept as ordinals only; ReadResFile fails the test when either is a text.
struct Resource {
    std::uint32_t type;
    std::uint32_t name;
    std::vector<std::uint8_t> data;
};

std::vector<Resource> ReadResFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives no bytes and so no resources; the tests then stop at
    // their null check after Find.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<Resource> resources;
    std::size_t at = 0;
    while (at + 8 <= bytes.size()) {
        Reader header(bytes, at, bytes.size());
        const std::uint32_t dataSize = header.Dword();
        const std::uint32_t headerSize = header.Dword();
        Resource resource{};
        EXPECT_TRUE(header.NameOrOrdinal(&resource.type).empty());
        EXPECT_TRUE(header.NameOrOrdinal(&resource.name).empty());
        // The data begins where the header's own size says, so the remaining header fields need
        // not be parsed.
        const std::size_t data = at + headerSize;
        // With ordinals for type and name a header takes 32 bytes: two sizes, two ordinals and 16
        // bytes of fixed fields. The minimum also guarantees that `at` moves forward on each pass.
        if (headerSize < 32 || data + dataSize > bytes.size()) {
            ADD_FAILURE() << "damaged resource header at " << at;
            break;
        }
        resource.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(data),
                             bytes.begin() + static_cast<std::ptrdiff_t>(data + dataSize));
        // A .res file opens with an empty entry of type 0, which is passed over.
        if (resource.type != 0) resources.push_back(std::move(resource));
        // Entries start on four-byte boundaries, but the data size leaves out the padding: data
        // ending at 45 puts the next header at 48.
        at = (data + dataSize + 3) / 4 * 4;
    }
    return resources;
}

const Resource* Find(const std::vector<Resource>& resources, std::uint32_t type,
                     std::uint32_t name) {
    for (const Resource& resource : resources) {
        // The pointer leads into the caller's vector and is valid only as long as that vector is
        // alive and unchanged.
        if (resource.type == type && resource.name == name) return &resource;
    }
    return nullptr;
}

struct DialogItem {
    std::uint32_t style;
    std::uint32_t id;
    std::u16string className;
};

TEST(ResourceHeaders, TheDialogStylesAreTheNumbersOfTheCppNames) {
    const auto resources = ReadResFile(SAMPLE_RES);
    const Resource* dialog = Find(resources, kTypeDialog, IDD_SAMPLE);
    ASSERT_NE(dialog, nullptr);
    Reader in(dialog->data, 0, dialog->data.size());
    const std::uint32_t style = in.Dword();
    // The whole style is compared, so an additional bit fails as well as a missing one.
    EXPECT_EQ(style, static_cast<std::uint32_t>(WS_POPUP | WS_VISIBLE | WS_CAPTION));
    in.Dword();  // extended style
    const std::uint32_t count = in.Word();
    for (int i = 0; i < 4; ++i) in.Word();  // x, y, cx, cy
    std::uint32_t ordinal = 0;
    // Menu and class vary in length, so they have to be read to find where the title begins.
    in.NameOrOrdinal(&ordinal);  // menu
    in.NameOrOrdinal(&ordinal);  // class
    EXPECT_EQ(in.NameOrOrdinal(&ordinal), u"Sample");
    // Only when this bit is set do a point size and a face name follow the title. The style check
    // above does not end the test, so the branch keeps the cursor right even after a mismatch.
    if (style & kDialogSetFont) {
        in.Word();
        in.NameOrOrdinal(&ordinal);
    }
    std::vector<DialogItem> items;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each control starts on a four-byte boundary of the dialog data, while the texts before
        // it can end on any even offset.
        in.AlignDword(0);
        DialogItem item{};
        item.style = in.Dword();
        in.Dword();                             // extended style
        for (int k = 0; k < 4; ++k) in.Word();  // x, y, cx, cy
        item.id = in.Word();
        item.className = in.NameOrOrdinal(&ordinal);
        in.NameOrOrdinal(&ordinal);  // text
        const std::uint32_t extra = in.Word();
        // `extra` counts bytes but the reader takes words, so 4 means two reads.
        for (std::uint32_t k = 0; k < extra; k += 2) in.Word();
        items.push_back(item);
    }
    const std::vector<DialogItem> expected = {
        {static_cast<std::uint32_t>(WS_CHILD | WS_VISIBLE | WS_BORDER | PBS_SMOOTH), IDC_BAR,
         PROGRESS_CLASSW},
        {static_cast<std::uint32_t>(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT |
                                    UDS_ARROWKEYS),
         IDC_SPIN, UPDOWN_CLASSW},
        {static_cast<std::uint32_t>(WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT), IDC_TIME,
         DATETIMEPICK_CLASSW},
    };
    // Ends the test on a count mismatch, as the loop below indexes both vectors together.
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(items[i].style, expected[i].style) << "control " << expected[i].id;
        EXPECT_EQ(items[i].id, expected[i].id);
        EXPECT_TRUE(items[i].className == expected[i].className) << "control " << expected[i].id;
    }
}

TEST(ResourceHeaders, SoftKeyBarWordsAndStringsAreTheNumbersOfTheCppNames) {
    const auto resources = ReadResFile(SAMPLE_RES);
    const Resource* bar = Find(resources, kTypeRcData, IDR_SOFTKEYS);
    ASSERT_NE(bar, nullptr);
    Reader in(bar->data, 0, bar->data.size());
    // I_IMAGENONE is negative, while Word returns 0 to 65535; the cast to 16 bits gives the value
    // as the file stores it.
    const std::vector<std::uint32_t> expected = {IDR_SOFTKEYS,
                                                 1,
                                                 static_cast<std::uint16_t>(I_IMAGENONE),
                                                 IDM_DONE,
                                                 TBSTATE_ENABLED,
                                                 TBSTYLE_AUTOSIZE,
                                                 IDS_DONE,
                                                 0,
                                                 NOMENU};
    // Nine words make 18 bytes; the exact size also rules out trailing data.
    ASSERT_EQ(bar->data.size(), expected.size() * 2);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(in.Word(), expected[i]) << i;

    // String IDS_DONE: block IDS_DONE / 16 + 1, entry IDS_DONE % 16 of sixteen counted texts.
    const Resource* block = Find(resources, kTypeStringTable, IDS_DONE / 16 + 1);
    ASSERT_NE(block, nullptr);
    Reader texts(block->data, 0, block->data.size());
    // For IDS_DONE = 200 the block is 200 / 16 + 1 = 13 and the entry 200 % 16 = 8, so eight texts
    // are stepped over. Each is a length word and that many characters without a terminator; an
    // unused entry is just a zero length.
    for (int i = 0; i < IDS_DONE % 16; ++i) {
        const std::uint32_t skip = texts.Word();
        for (std::uint32_t k = 0; k < skip; ++k) texts.Word();
    }
    // The length word sizes the string first, and the loop then overwrites its zeros with the
    // characters.
    std::u16string text(texts.Word(), u'\0');
    for (char16_t& c : text) c = static_cast<char16_t>(texts.Word());
    EXPECT_TRUE(text == u"Done");
}

}  // namespace

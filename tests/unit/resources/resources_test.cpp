// The resources of resources_test.rc, compiled by llvm-rc and embedded into this test, read back
// item by item through the platform's resource functions; damaged images refused.
#include "device/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "menu_template.h"
#include "resource_image.h"
#include "temp_root.h"
#include "windows.h"

namespace {

// Reads the test program's own resources back and compares them with known bytes, texts, menu
// items and pixels. Bytes fetches a resource raw, and WordAt, DwordAt and TextAt pick
// little-endian fields out of it by offset. Pictures are checked by drawing them on a Canvas and
// sampling its pixels. The damage tests go to the parsers directly with menu templates and copies
// of the compiled image. There EntryOffsets finds the entry borders by its own walk, so that the
// expectations do not come from the parser under test.
class ResourcesTest : public TempRootTest {
  protected:
    // The bytes of a resource, found and loaded as a program does.
    static std::vector<unsigned char> Bytes(LPCWSTR name, LPCWSTR type) {
        HRSRC found = FindResourceW(nullptr, name, type);
        // A resource that is missing or cannot be locked comes back empty, so the callers' size or
        // content checks fail before an offset is read.
        if (found == nullptr) return {};
        const auto* data =
            static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, found)));
        if (data == nullptr) return {};
        return {data, data + SizeofResource(nullptr, found)};
    }
};

// The low byte comes first: 0x75, 0x00 gives 117. at() throws past the end, so a short resource
// fails the test instead of reading foreign memory.
WORD WordAt(const std::vector<unsigned char>& bytes, std::size_t at) {
    return static_cast<WORD>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

// Two words, the low one first: 0x0040 and 0x8080 give 0x80800040.
DWORD DwordAt(const std::vector<unsigned char>& bytes, std::size_t at) {
    return WordAt(bytes, at) | (static_cast<DWORD>(WordAt(bytes, at + 2)) << 16);
}

// Stops at the zero word and leaves it out; a text without one runs into the exception of at().
std::u16string TextAt(const std::vector<unsigned char>& bytes, std::size_t at) {
    std::u16string text;
    for (WORD unit; (unit = WordAt(bytes, at)) != 0; at += 2) text.push_back(unit);
    return text;
}

TEST_F(ResourcesTest, DialogTemplatesOfBothFormsComeBackWhole) {
    // DLGTEMPLATE: style, extended style, 2 items, 0,0 117x111, no menu, class or title, font.
    const std::vector<unsigned char> dialog = Bytes(MAKEINTRESOURCEW(107), RT_DIALOG);
    ASSERT_EQ(dialog.size(), 118u);  // 40 bytes of header, 52 and 26 of the two items
    EXPECT_EQ(DwordAt(dialog, 0), 0x80800040u);
    EXPECT_EQ(WordAt(dialog, 8), 2);
    EXPECT_EQ(WordAt(dialog, 14), 117);
    EXPECT_EQ(WordAt(dialog, 16), 111);
    // 18 bytes of fixed fields and three empty words for menu, class and title lead to offset 24.
    // The point size stands there, and the typeface fills 26 to 40: six letters and a terminator,
    // 14 bytes.
    EXPECT_EQ(WordAt(dialog, 24), 10);
    EXPECT_EQ(TextAt(dialog, 26), u"System");
    // Within an item the id follows 16 bytes of styles and position. The class takes two words
    // after it, so the text begins at 18 + 4 = 22.
    EXPECT_EQ(WordAt(dialog, 40 + 16), 1022);
    EXPECT_EQ(TextAt(dialog, 40 + 22), u"Billing Date");
    // Items start on DWORD boundaries: the first takes 18 + 4 + 26 + 2 = 50 bytes, padded to 52,
    // and 40 + 52 = 92.
    EXPECT_EQ(DwordAt(dialog, 92), 0x50810101u);  // llvm-rc adds a list box's WS_BORDER
    EXPECT_EQ(WordAt(dialog, 92 + 16), 1003);

    // DLGTEMPLATEEX: version 1, signature 0xFFFF, then the caption, font and one item.
    const std::vector<unsigned char> dialogEx = Bytes(MAKEINTRESOURCEW(108), RT_DIALOG);
    ASSERT_EQ(dialogEx.size(), 144u);
    EXPECT_EQ(WordAt(dialogEx, 0), 1);
    EXPECT_EQ(WordAt(dialogEx, 2), 0xFFFF);
    EXPECT_EQ(DwordAt(dialogEx, 12), 0x80C00040u);
    EXPECT_EQ(WordAt(dialogEx, 16), 1);
    // 26 bytes of fixed fields and two empty words put the caption at 30. Its 12 bytes end at 42,
    // and 6 bytes of point size, weight, italic and charset put the typeface at 48.
    EXPECT_EQ(TextAt(dialogEx, 30), u"About");
    EXPECT_EQ(TextAt(dialogEx, 48), u"System");
    // The typeface ends at 62, padded to 64. An item of this form begins with a help id and has a
    // DWORD as its own id, so the id is at 20 and the text at 28.
    EXPECT_EQ(DwordAt(dialogEx, 64 + 20), 1036u);
    EXPECT_EQ(TextAt(dialogEx, 64 + 28), u"Smartphone Quorvel v1.0b");
}

TEST_F(ResourcesTest, NamesAndTypesAsIntegersNumberTextsAndTextsIgnoringCase) {
    const std::vector<unsigned char> flag = {1, 0};
    EXPECT_EQ(Bytes(u"HI_RES_AWARE", u"CEUX"), flag);
    EXPECT_EQ(Bytes(u"hi_res_aware", u"ceux"), flag);
    const std::vector<unsigned char> data = {1, 2, 'a', 'b'};
    EXPECT_EQ(Bytes(MAKEINTRESOURCEW(200), RT_RCDATA), data);
    // A text of "#" and digits stands for the integer: "#10" is RT_RCDATA.
    EXPECT_EQ(Bytes(u"#200", u"#10"), data);
    EXPECT_EQ(Bytes(u"named", RT_RCDATA), std::vector<unsigned char>({7, 0}));
}

TEST_F(ResourcesTest, MissingResourcesSayWhatIsMissing) {
    struct Case {
        HMODULE module;
        LPCWSTR name;
        LPCWSTR type;
        DWORD error;
    };
    const HMODULE program = GetModuleHandleW(nullptr);
    const HMODULE other = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x777000));
    // An unknown type and an unknown name under a known type give different errors. "#70000" is an
    // invalid parameter rather than a missing name, because an integer name has 16 bits and ends
    // at 65535.
    const Case cases[] = {
        {program, MAKEINTRESOURCEW(107), RT_DIALOG, ERROR_SUCCESS},
        {program, MAKEINTRESOURCEW(999), RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
        {nullptr, MAKEINTRESOURCEW(107), RT_ACCELERATOR, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {nullptr, u"HI_RES_AWARE", u"CEUY", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {nullptr, u"#70000", RT_RCDATA, ERROR_INVALID_PARAMETER},
        {nullptr, u"#2x", RT_RCDATA, ERROR_INVALID_PARAMETER},
        {other, MAKEINTRESOURCEW(107), RT_DIALOG, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the row that succeeds also shows that a hit leaves the
        // last error alone.
        SetLastError(ERROR_SUCCESS);
        HRSRC found = FindResourceW(c.module, c.name, c.type);
        EXPECT_EQ(found != nullptr, c.error == ERROR_SUCCESS) << c.error;
        EXPECT_EQ(GetLastError(), c.error);
    }
    // Its address serves as a handle that FindResourceW did not give out; the calls must answer
    // null and 0.
    int notAResource = 0;
    EXPECT_EQ(LoadResource(nullptr, reinterpret_cast<HRSRC>(&notAResource)), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, reinterpret_cast<HRSRC>(&notAResource)), 0u);
}

TEST_F(ResourcesTest, StringsFollowTheBufferRules) {
    const std::u16string question = u"Are you sure you want to reset the counter?";
    struct Case {
        UINT id;
        int size;
        std::u16string text;  // what the buffer holds afterwards
        int result;
    };
    // The size counts the terminator: the 43 characters fit whole into 44, lose one at 43, and at
    // 1 only the terminator is left. Strings lie in blocks of 16 ids, so 17, 18 and 31 share the
    // block of 16 to 31, while 1000 falls into another.
    const Case cases[] = {
        {40039, 200, question, 43},
        {40039, 44, question, 43},
        {40039, 43, question.substr(0, 42), 42},  // cut to leave room for the terminator
        {40039, 5, u"Are ", 4},
        {40039, 1, u"", 0},
        {40013, 200, u"Done", 4},
        {40014, 200, u"Menu", 4},
        {17, 200, u"seventeen", 9},
        {31, 200, u"last of its block", 17},
        {18, 200, u"", 0},    // an empty slot of a block that exists
        {1000, 200, u"", 0},  // a block that does not exist
    };
    for (const Case& c : cases) {
        // One element more than LoadStringW is told of, filled with '#', so that a write past the
        // stated size shows up in the last one.
        std::vector<WCHAR> buffer(static_cast<std::size_t>(c.size) + 1, u'#');
        EXPECT_EQ(LoadStringW(nullptr, c.id, buffer.data(), c.size), c.result) << c.id;
        EXPECT_EQ(std::u16string(buffer.data()), c.text) << c.id << " " << c.size;
        EXPECT_EQ(buffer[static_cast<std::size_t>(c.size)], u'#') << "wrote past the buffer";
    }
}

TEST_F(ResourcesTest, StringBufferSizeZeroGivesTheResourceTextItself) {
    const WCHAR* text = nullptr;
    // With size 0 the buffer argument is really the address of a pointer, which receives the place
    // of the text inside the resource. That text need not end in a zero, so the string below is
    // built from pointer and length.
    EXPECT_EQ(LoadStringW(nullptr, 40039, reinterpret_cast<LPWSTR>(&text), 0), 43);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text, 43), u"Are you sure you want to reset the counter?");
    // text still points at the earlier string here, so the null afterwards shows that a missing
    // string resets the pointer.
    EXPECT_EQ(LoadStringW(nullptr, 18, reinterpret_cast<LPWSTR>(&text), 0), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(LoadStringW(nullptr, 40039, nullptr, 10), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ResourcesTest, MenuWithItsPopupsItemByItem) {
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(106));
    ASSERT_NE(menu, nullptr);
    struct Item {
        HMENU menu;
        int position;
        UINT id;  // -1 for a popup
        UINT state;
        std::u16string text;
    };
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    HMENU popup = GetSubMenu(menu, 1);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(GetMenuItemCount(popup), 7);
    // Positions count separators too, which makes "More" number 5 of the popup.
    HMENU more = GetSubMenu(popup, 5);
    ASSERT_NE(more, nullptr);
    ASSERT_EQ(GetMenuItemCount(more), 1);
    const UINT popupItem = 0xFFFFFFFFu;
    // For a popup the state carries the number of its items in the second byte: seven items give
    // 0x700 together with MF_POPUP. A popup has no id of its own and reports all ones, while a
    // separator reports 0.
    const Item items[] = {
        {menu, 0, 40013, MF_ENABLED, u"Done"},
        {menu, 1, popupItem, MF_POPUP | (7u << 8), u"Menu"},
        {popup, 0, 40057, MF_ENABLED, u"New Message"},
        {popup, 1, 40056, MF_ENABLED, u"Clear Messages"},
        {popup, 2, 0, MF_SEPARATOR, u""},
        {popup, 3, 40018, MF_GRAYED, u"Options"},
        {popup, 4, 40019, MF_CHECKED, u"Checked"},
        {popup, 5, popupItem, MF_POPUP | (1u << 8), u"More"},
        {popup, 6, 40055, MF_ENABLED, u"Exit"},
        {more, 0, 40070, MF_ENABLED, u"Deep"},
    };
    for (const Item& item : items) {
        WCHAR text[32];
        const auto position = static_cast<UINT>(item.position);
        EXPECT_EQ(GetMenuItemID(item.menu, item.position), item.id) << item.position;
        EXPECT_EQ(GetMenuState(item.menu, position, MF_BYPOSITION), item.state) << item.position;
        GetMenuStringW(item.menu, position, text, 32, MF_BYPOSITION);
        EXPECT_EQ(std::u16string(text), item.text);
    }
    EXPECT_TRUE(DestroyMenu(menu));
    // Destroying the menu takes its popups along, even the nested one, so the handle kept from
    // before is no longer valid.
    EXPECT_EQ(GetMenuItemCount(more), -1);
    EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(107)), nullptr);  // a dialog, not a menu
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST(MenuTemplate, DamagedTemplatesAreRefused) {
    // Done (40013), then a popup with one item; words in little-endian order.
    const std::vector<WORD> good = {0,   0, 0,      40013, 'D', 0, MF_POPUP | MF_END,
                                    'P', 0, MF_END, 7,     'x', 0};
    // The two leading zeros are the version and the offset to the items. A plain item is flags, id
    // and text; a popup has no id, and its own items follow its text. MF_END closes the level it
    // stands on, so it appears both on the popup and on the item inside.
    HMENU menu = LoadMenuIndirectW(good.data());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 1), 0), 7u);
    DestroyMenu(menu);
    const std::vector<std::vector<WORD>> damaged = {
        {},
        {0},
        {1, 4, 0, 0, MF_END, 1, 'x', 0},          // another version
        {0, 8, MF_END, 1, 'x', 0},                // items offset past the end
        {0, 0, MF_END, 1, 'x'},                   // text without terminator
        {0, 0, 0, 1, 'x', 0},                     // no last item
        {0, 0, MF_POPUP | MF_END, 'P', 0},        // a popup whose items are missing
        {0, 0, MF_POPUP | MF_END, 'P', 0, 0, 2},  // a popup cut inside its item
    };
    for (const auto& words : damaged) {
        // MenuFromTemplate gets the exact length with the bytes, which the bare pointer of
        // LoadMenuIndirectW cannot tell; only so can a cut template be noticed.
        std::vector<std::byte> bytes(words.size() * 2);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bytes.empty()) std::memcpy(bytes.data(), words.data(), bytes.size());
        SetLastError(0);
        EXPECT_EQ(user::MenuFromTemplate(bytes), nullptr) << words.size();
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
    // 40 popups, each the last and only item of the one around it, with a proper item at the
    // bottom. The template is well formed, so only its depth can be the reason for refusing it.
    std::vector<WORD> deep = {0, 0};
    for (int level = 0; level < 40; ++level) deep.insert(deep.end(), {MF_POPUP | MF_END, 'P', 0});
    deep.insert(deep.end(), {MF_END, 1, 'x', 0});
    std::vector<std::byte> bytes(deep.size() * 2);
    std::memcpy(bytes.data(), deep.data(), bytes.size());
    EXPECT_EQ(user::MenuFromTemplate(bytes), nullptr) << "popups nested beyond reason";
}

TEST_F(ResourcesTest, BitmapIsThePackedDibOfTheFile) {
    const std::vector<unsigned char> bitmap = Bytes(MAKEINTRESOURCEW(121), RT_BITMAP);
    // The 64 bytes are the 40-byte header and two rows of four pixels at 3 bytes; 12 bytes a row
    // need no padding.
    ASSERT_EQ(bitmap.size(), 78u - 14u);  // the .bmp file without its BITMAPFILEHEADER
    EXPECT_EQ(DwordAt(bitmap, 0), 40u);
    EXPECT_EQ(DwordAt(bitmap, 4), 4u);
    EXPECT_EQ(DwordAt(bitmap, 8), 2u);
    EXPECT_EQ(WordAt(bitmap, 14), 24);
}

// The colour at (x, y) of a picture drawn at the top left of a white 40 x 40 memory bitmap.
class Canvas {
  public:
    Canvas() {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, 40, 40);
        ReleaseDC(nullptr, screen);
        // The bitmap that was selected before is kept, because it has to go back in before this
        // one can be deleted.
        previous_ = SelectObject(dc_, bitmap_);
        const RECT all = {0, 0, 40, 40};
        // White marks the pixels that a picture does not reach, which is how the icon tests tell a
        // small image from a large one.
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // Order matters: a bitmap still selected into a device context cannot be deleted.
    ~Canvas() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

  private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

TEST_F(ResourcesTest, BitmapLoadsWithItsColours) {
    const HINSTANCE program = GetModuleHandleW(nullptr);
    // Both ways of loading must give the same picture, so one body checks the two handles.
    for (HBITMAP bitmap : {LoadBitmapW(program, MAKEINTRESOURCEW(121)),
                           static_cast<HBITMAP>(LoadImageW(program, MAKEINTRESOURCEW(121),
                                                           IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR))}) {
        ASSERT_NE(bitmap, nullptr);
        BITMAP info{};
        ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
        EXPECT_EQ(info.bmWidth, 4);
        EXPECT_EQ(info.bmHeight, 2);
        Canvas canvas;
        // BitBlt copies between device contexts, so the loaded bitmap needs one of its own as the
        // source.
        HDC source = CreateCompatibleDC(canvas.dc());
        HGDIOBJ previous = SelectObject(source, bitmap);
        BitBlt(canvas.dc(), 0, 0, 4, 2, source, 0, 0, SRCCOPY);
        SelectObject(source, previous);
        DeleteDC(source);
        EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 255));  // the file's BGR triples, top row first
        EXPECT_EQ(canvas.At(2, 0), RGB(255, 0, 0));
        EXPECT_EQ(canvas.At(3, 0), RGB(255, 255, 255));
        EXPECT_EQ(canvas.At(2, 1), RGB(127, 0, 0));
        DeleteObject(bitmap);
    }
    EXPECT_EQ(LoadBitmapW(program, MAKEINTRESOURCEW(999)), nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(121)), nullptr) << "no system bitmaps";
}

TEST_F(ResourcesTest, IconLoadsTheImageOfTheSizeAsked) {
    const HINSTANCE program = GetModuleHandleW(nullptr);
    struct Case {
        HICON icon;
        COLORREF inside;  // at (8, 8)
        COLORREF beyond;  // at (20, 20): only a 32-pixel image reaches it
    };
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), white = RGB(255, 255, 255);
    // The group holds a red image of 16 pixels and a green one of 32. Asking for 20 gives the red
    // one. A size of 0 means the system's icon size with LR_DEFAULTSIZE, and the image's own size
    // without it.
    const Case cases[] = {
        {LoadIconW(program, MAKEINTRESOURCEW(114)), green, green},
        {static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(114), IMAGE_ICON, 16, 16, 0)), red,
         white},
        {static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(114), IMAGE_ICON, 20, 20, 0)), red,
         white},
        {static_cast<HICON>(
             LoadImageW(program, MAKEINTRESOURCEW(114), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)),
         green, green},
        {static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(114), IMAGE_ICON, 0, 0, 0)), red,
         white},  // the first image's own size
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.icon, nullptr);
        Canvas canvas;
        // Zero width and height without DI_DEFAULTSIZE draw the icon at its actual size, so the
        // pixel at (20, 20) tells which image was loaded.
        ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, c.icon, 0, 0, 0, nullptr, DI_NORMAL));
        EXPECT_EQ(canvas.At(8, 8), c.inside);
        EXPECT_EQ(canvas.At(20, 20), c.beyond);
        EXPECT_TRUE(DestroyIcon(c.icon));
    }
    EXPECT_EQ(LoadIconW(program, MAKEINTRESOURCEW(121)), nullptr);  // a bitmap, not an icon
    EXPECT_EQ(LoadImageW(program, MAKEINTRESOURCEW(114), IMAGE_CURSOR, 0, 0, 0), nullptr);
}

TEST_F(ResourcesTest, SharedPicturesAreMadeOnce) {
    const HINSTANCE program = GetModuleHandleW(nullptr);
    auto icon = [program](int size, UINT load) {
        return LoadImageW(program, MAKEINTRESOURCEW(114), IMAGE_ICON, size, size, load);
    };
    HANDLE shared = icon(16, LR_SHARED);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(icon(16, LR_SHARED), shared);
    // The text form of the number finds the same shared picture as the integer form.
    EXPECT_EQ(LoadImageW(program, u"#114", IMAGE_ICON, 16, 16, LR_SHARED), shared);
    HANDLE larger = icon(32, LR_SHARED);
    EXPECT_NE(larger, shared) << "another size is another picture";
    HANDLE own = icon(16, 0);
    EXPECT_NE(own, shared) << "without LR_SHARED every call makes its own";
    // Only the private copy is destroyed; the shared icons are not the caller's to destroy.
    DestroyIcon(static_cast<HICON>(own));
}

TEST_F(ResourcesTest, PicturesFromDeviceFiles) {
    // The files are copied into the device's tree first, because the loads below name them by
    // device paths.
    for (const char* name : {"two_sizes.ico", "four_colours.bmp"}) {
        std::ifstream in(std::string(RESOURCES_DIR) + "/" + name, std::ios::binary);
        MakeHostFile(std::string("Windows/") + name,
                     std::string(std::istreambuf_iterator<char>(in), {}));
    }
    HICON icon = static_cast<HICON>(
        LoadImageW(nullptr, u"\\Windows\\two_sizes.ico", IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    ASSERT_NE(icon, nullptr);
    Canvas canvas;
    DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(canvas.At(8, 8), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(20, 20), RGB(255, 255, 255));
    DestroyIcon(icon);
    // Written in another case than the copied file, so this load also shows that device paths
    // ignore case.
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageW(nullptr, u"\\windows\\FOUR_colours.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 4);
    DeleteObject(bitmap);
    SetLastError(0);
    EXPECT_EQ(LoadImageW(nullptr, u"\\Windows\\none.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ResourcesTest, IconGroupNamesOneImageForEachSize) {
    const std::vector<unsigned char> group = Bytes(MAKEINTRESOURCEW(114), RT_GROUP_ICON);
    // A header of three words, reserved, type and count, then 14 bytes for each image.
    ASSERT_EQ(group.size(), 6u + 2 * 14u);
    EXPECT_EQ(WordAt(group, 2), 1);  // icons
    ASSERT_EQ(WordAt(group, 4), 2);
    for (int i = 0; i < 2; ++i) {
        // The entries begin at 6 and 20. In each, byte 0 is the width, the DWORD at 8 the size of
        // the image data, and the word at 12 the number under which the image is stored as
        // RT_ICON.
        const std::size_t at = 6 + 14 * static_cast<std::size_t>(i);
        const int size = group[at];
        EXPECT_EQ(size, i == 0 ? 16 : 32);
        const std::vector<unsigned char> image =
            Bytes(MAKEINTRESOURCEW(WordAt(group, at + 12)), RT_ICON);
        ASSERT_EQ(image.size(), DwordAt(group, at + 8));
        EXPECT_EQ(DwordAt(image, 4), static_cast<DWORD>(size));
        // An icon's header counts the colour rows and the mask rows together, so the 16-pixel
        // image states a height of 32.
        EXPECT_EQ(DwordAt(image, 8), static_cast<DWORD>(2 * size));  // colour and mask rows
    }
}

// ---- The reader on damaged images -----------------------------------------------------------

std::vector<std::byte> Image() {
    const std::span<const std::byte> image = device::ProgramResourceImage();
    // A copy, so that the cases can damage it while the program's own image stays whole for the
    // other tests.
    return {image.begin(), image.end()};
}

// Writes the low byte first, as the image stores its sizes: 0x2A becomes 2A 00 00 00. An offset
// outside the image throws.
void PutDword(std::vector<std::byte>& image, std::size_t at, DWORD value) {
    for (int i = 0; i < 4; ++i) image.at(at + i) = static_cast<std::byte>(value >> (8 * i));
}

// Offsets of every entry after the format marker.
std::vector<std::size_t> EntryOffsets(const std::vector<std::byte>& image) {
    std::vector<std::size_t> offsets;
    // Each entry starts with its data size and header size. They are used unchecked, so this walk
    // is for the undamaged image only.
    for (std::size_t at = 0; at + 8 <= image.size();) {
        if (at != 0) offsets.push_back(at);
        DWORD data = 0, header = 0;
        std::memcpy(&data, image.data() + at, 4);
        std::memcpy(&header, image.data() + at + 4, 4);
        // Rounds up to the next DWORD boundary: an entry at 32 with a 32-byte header and 2 bytes
        // of data ends at 66, and the next begins at 68.
        at = (at + header + data + 3) & ~std::size_t{3};
    }
    return offsets;
}

TEST(ResourceImage, ReadsEveryEntryOfTheCompiledImage) {
    const auto image = user::ResourceImage::Parse(device::ProgramResourceImage());
    ASSERT_TRUE(image.has_value());
    // 2 dialogs, the menu, 3 string blocks, the bitmap, 2 icons and their group, 3 data items.
    EXPECT_EQ(image->Entries().size(), 13u);
    // The separate walk must agree with the parser, since the damage tests below place their cuts
    // by it.
    EXPECT_EQ(EntryOffsets(Image()).size(), 13u);
    for (const user::ResourceEntry& entry : image->Entries()) EXPECT_EQ(entry.language, 0x0409);
    EXPECT_TRUE(user::ResourceImage::Parse({}).has_value());  // no resources at all
}

TEST(ResourceImage, RefusesDamage) {
    const std::vector<std::byte> good = Image();
    const std::vector<std::size_t> entries = EntryOffsets(good);
    ASSERT_GE(entries.size(), 3u);
    // The damage goes into the second entry, with a whole one before it: the parser must refuse
    // the image altogether and not return the entries it has read so far.
    const std::size_t second = entries[1];
    struct Case {
        const char* what;
        std::function<void(std::vector<std::byte>&)> damage;
    };
    // Cutting 8 bytes reaches into the data, as padding is at most 3. Five stray bytes cannot hold
    // the two size fields. The smallest header, with type and name as integers, has 32 bytes, so
    // 24 is too small, and 0x2A is 42, no multiple of 4. Sizes near the top of the range would
    // wrap round if added in 32 bits. An integer type is 0xFFFF followed by the number, here 0.
    const Case cases[] = {
        {"cut inside a header", [&](auto& i) { i.resize(second + 12); }},
        {"cut inside the data", [&](auto& i) { i.resize(entries[2] - 8); }},
        {"a few stray bytes at the end", [&](auto& i) { i.resize(i.size() + 5); }},
        {"data size beyond the end", [&](auto& i) { PutDword(i, second, 0x7FFFFFF0u); }},
        {"data size of all ones", [&](auto& i) { PutDword(i, second, 0xFFFFFFFFu); }},
        {"header size below the fields", [&](auto& i) { PutDword(i, second + 4, 24); }},
        {"header size not a whole DWORD", [&](auto& i) { PutDword(i, second + 4, 0x2A); }},
        {"header size beyond the end", [&](auto& i) { PutDword(i, second + 4, 0x7FFFFFF0u); }},
        {"no format marker", [&](auto& i) { i.erase(i.begin(), i.begin() + 32); }},
        {"marker with data", [&](auto& i) { PutDword(i, 0, 4); }},
        {"type ordinal 0", [&](auto& i) { PutDword(i, second + 8, 0x0000FFFFu); }},
        {"type text without terminator",
         [&](auto& i) {
             // Fills the 24 bytes after the two sizes, so that a 32-byte header has no zero word
             // left to end the type text.
             for (std::size_t at = second + 8; at < second + 32; ++at) i[at] = std::byte{0x41};
         }},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh copy, so the damages do not add up.
        std::vector<std::byte> damaged = good;
        c.damage(damaged);
        EXPECT_FALSE(user::ResourceImage::Parse(damaged).has_value()) << c.what;
    }
}

TEST(ResourceImage, EveryCutIsRefusedOrKeepsWholeEntries) {
    const std::vector<std::byte> good = Image();
    const auto full = user::ResourceImage::Parse(good);
    ASSERT_TRUE(full.has_value());
    const std::vector<std::size_t> entries = EntryOffsets(good);
    // Tries each length short of the full image, 0 included, where an empty image counts as valid.
    for (std::size_t length = 0; length < good.size(); ++length) {
        const std::span<const std::byte> cut(good.data(), length);
        const auto parsed = user::ResourceImage::Parse(cut);
        std::size_t whole = 0;  // entries that end (with padding) within the cut
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::size_t next = i + 1 < entries.size() ? entries[i + 1] : good.size();
            // An entry is whole once the next one's start lies within the cut: at entries[1] the
            // count is 1, one byte earlier still 0.
            if (next <= length) whole = i + 1;
        }
        // 32 is the length of the format marker alone, which is a valid image without entries.
        const bool atBoundary =
            length == 32 || std::find(entries.begin(), entries.end(), length) != entries.end();
        if (length == 0 || atBoundary) {
            ASSERT_TRUE(parsed.has_value()) << length;
            // A cut on a border loses nothing of the entries before it, so the parser must accept
            // it and find exactly those.
            ASSERT_EQ(parsed->Entries().size(), whole) << length;
        } else if (parsed) {
            // Only the padding after an entry may be missing.
            ASSERT_EQ(parsed->Entries().size(), whole + 1) << length;
        }
        if (parsed) {
            for (std::size_t i = 0; i < parsed->Entries().size(); ++i) {
                // Whatever was accepted must have its full data, so an entry that lost only
                // padding may not come back shortened.
                EXPECT_TRUE(std::ranges::equal(parsed->Entries()[i].data, full->Entries()[i].data));
            }
        }
    }
}

}  // namespace

// quorvel.rc embedded into this test and read through the device's own resource functions, as
// the screens will read it: every resource is found, the strings load, HI_RES_AWARE holds 1.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "resources/resource_ids.h"
#include "windows.h"

namespace {

// Numbers are unique only within a type: 106, 109, 110 and 143 each name both a menu and an
// RT_RCDATA block, so each pair is looked up by type and id together.
TEST(DeviceResourcesTest, EveryResourceIsFound) {
    const std::vector<std::pair<LPCWSTR, int>> resources = {
        {RT_DIALOG, 105}, {RT_DIALOG, 107},     {RT_DIALOG, 108}, {RT_DIALOG, 141},
        {RT_DIALOG, 142}, {RT_MENU, 106},       {RT_MENU, 109},   {RT_MENU, 110},
        {RT_MENU, 143},   {RT_RCDATA, 106},     {RT_RCDATA, 109}, {RT_RCDATA, 110},
        {RT_RCDATA, 143}, {RT_GROUP_ICON, 114}, {RT_BITMAP, 121},
    };
    for (const auto& [type, id] : resources) {
        HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
        // Fatal, because the next line hands the handle to SizeofResource.
        ASSERT_NE(found, nullptr) << id;
        EXPECT_GT(SizeofResource(nullptr, found), 0u) << id;
    }
    // The loop relies on the bitmap ids being consecutive from the first name to the last; a gap
    // between them fails here, and an id outside them goes unchecked.
    for (int id = IDB_DELETED_LARGE; id <= IDB_SENT_SMALL; ++id) {
        EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_BITMAP), nullptr) << id;
    }
}

TEST(DeviceResourcesTest, HighResolutionDeclarationHoldsOne) {
    HRSRC found = FindResourceW(nullptr, u"HI_RES_AWARE", u"CEUX");
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(SizeofResource(nullptr, found), 2u);
    const auto* data =
        static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, found)));
    ASSERT_NE(data, nullptr);
    // The low byte comes first, so the bytes 1, 0 give 1 | (0 << 8) = 1.
    EXPECT_EQ(data[0] | (data[1] << 8), 1);
}

TEST(DeviceResourcesTest, StringsLoad) {
    const std::vector<std::pair<UINT, std::u16string>> strings = {
        {40013, u"Done"},
        {40014, u"Menu"},
        {40020, u"OK"},
        {40023, u"Cancel"},
        {40029, u"OK"},
        {40041, u"Update"},
        {40044, u"Cancel"},
        {40034,
         u"Changing billing date will reset the counter. Are you sure you want to "
         u"continue?"},
        {40039, u"Are you sure you want to reset the counter?"},
    };
    for (const auto& [id, text] : strings) {
        // The longest text has 80 characters, well inside the 200. A text of 200 or more would be
        // cut and fail the length check, since LoadStringW returns the count copied without the
        // terminator.
        WCHAR buffer[200] = {};
        EXPECT_EQ(LoadStringW(nullptr, id, buffer, 200), static_cast<int>(text.size())) << id;
        EXPECT_EQ(std::u16string(buffer), text) << id;
    }
}

}  // namespace

// Version and system parameters from the profile, and the table of known profiles.
#include <set>

#include "device/profile.h"
#include "temp_root.h"
#include "windows.h"

namespace {

// Checks that what a program learns about its device follows the active profile. The fixture's
// tests query version, platform name and work area through the Win32-style calls, some under the
// default profile and some after switching. They also probe short buffers, a missing record size
// and an unknown action, where the call has to fail with a particular last error. A separate test
// needs no device and walks the profile table directly, comparing each family at three densities.
// The last test replaces the profile with hand-written text and checks that keys left out keep
// their defaults.
class SysinfoTest : public TempRootTest {
  protected:
    void UseProfile(const char* name) {
        ASSERT_TRUE(device().UseProfile(name)) << device().error();
    }
};

TEST_F(SysinfoTest, VersionComesFromTheProfile) {
    UseProfile("pocketpc4-131");
    OSVERSIONINFOW info{};
    // The caller states the record's size before the call; the next test shows that a size of 0 is
    // refused.
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 4u);
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_CE));
    EXPECT_EQ(info.szCSDVersion[0], u'\0');
}

TEST_F(SysinfoTest, VersionNeedsTheRecordSize) {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = 0;
    SetLastError(0);
    EXPECT_FALSE(GetVersionExW(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // A refused call leaves the record as it was, here zero from its initialisation.
    EXPECT_EQ(info.dwMajorVersion, 0u);
    EXPECT_FALSE(GetVersionExW(nullptr));
}

TEST_F(SysinfoTest, PlatformTypeFitsOnlyWithItsTerminator) {
    // "Smartphone" is 10 characters: 22 bytes with the terminator.
    WCHAR buffer[20];
    // The filler shows which elements the call wrote: after the refusal the first still has to be
    // `#`.
    for (WCHAR& w : buffer) w = u'#';
    SetLastError(0);
    // The size is counted in bytes, not characters, so 21 is one byte short of the 22 needed, and
    // nothing may be written, not even a shortened name.
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, 21, buffer, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(buffer[0], u'#');
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, 22, buffer, 0));
    EXPECT_EQ(std::u16string(buffer), u"Smartphone");
    // The letters fill elements 0 to 9 and the terminator element 10, so element 11 is the first
    // that has to stay untouched.
    EXPECT_EQ(buffer[11], u'#');
}

// The area starts where the caption ends and reaches the bottom of the screen. The second query
// shows that switching the profile takes effect at once: at 192 dpi the caption is (26 * 192 + 48)
// / 96 = 52 in whole numbers.
TEST_F(SysinfoTest, WorkAreaLiesBelowTheCaption) {
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.top, 26);
    EXPECT_EQ(area.right, 240);
    EXPECT_EQ(area.bottom, 320);
    UseProfile("smartphone5-192");
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(area.top, 52);
    EXPECT_EQ(area.right, 480);
}

TEST_F(SysinfoTest, UnknownActionFails) {
    WCHAR buffer[20];
    EXPECT_FALSE(SystemParametersInfoW(9999, sizeof buffer, buffer, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(ProfileTableTest, EveryFamilyAndVersionAtEveryDensity) {
    struct Expected {
        const char* base;
        std::u16string platformType;
        DWORD osMajor;
        std::u16string smsStore;
        bool textInBody;
    };
    const Expected table[] = {
        {"smartphone3", u"Smartphone", 3, u".DEFAULT", true},
        {"smartphone4", u"Smartphone", 4, u"SMS", false},
        {"smartphone5", u"Smartphone", 5, u"SMS", false},
        {"pocketpc4", u"PocketPC", 4, u"SMS", true},
        {"pocketpc5", u"PocketPC", 5, u"SMS", false},
        {"unknown", u"Jupiter", 5, u"SMS", false},
        {"blank", u"", 5, u"SMS", false},
    };
    for (const Expected& e : table) {
        // Starts afresh for each family, as widths are compared only between densities of the same
        // one. The suffixes have to stay in rising order for that comparison to hold.
        int previousWidth = 0;
        for (const char* suffix : {"", "-131", "-192"}) {
            std::string name = std::string(e.base) + suffix;
            std::optional<device::Profile> profile = device::FindProfile(name);
            ASSERT_TRUE(profile.has_value()) << name;
            EXPECT_EQ(profile->name, name);
            EXPECT_EQ(profile->platformType, e.platformType) << name;
            EXPECT_EQ(profile->osMajor, e.osMajor) << name;
            EXPECT_EQ(profile->smsStore, e.smsStore) << name;
            EXPECT_EQ(profile->smsTextInBody, e.textInBody) << name;
            // Collecting into a set turns the count into a plain membership test, so a repeated
            // entry in the list would not fail it.
            std::set<std::u16string> stores(profile->stores.begin(), profile->stores.end());
            EXPECT_EQ(stores.count(e.smsStore), 1u) << name;
            EXPECT_GE(profile->screenWidth, previousWidth) << name;
            // Scales 26 pixels from 96 dpi, adding half the divisor to round to nearest. At 131
            // dpi this is (3406 + 48) / 96 = 35.
            EXPECT_EQ(profile->captionHeight, (26 * profile->dpi + 48) / 96) << name;
            previousWidth = profile->screenWidth;
        }
        // The suffix for the base density is accepted on lookup, but the profile found carries the
        // plain name.
        EXPECT_EQ(device::FindProfile(std::string(e.base) + "-96")->name, e.base);
    }
    EXPECT_EQ(device::KnownProfiles().front().name, "smartphone5");
    EXPECT_FALSE(device::FindProfile("smartphone6").has_value());
    // A known family is not enough; a density outside the table is refused rather than rounded to
    // a neighbour.
    EXPECT_FALSE(device::FindProfile("smartphone5-100").has_value());
}

TEST_F(SysinfoTest, ProfileFileKeysOverrideTheDefault) {
    // The text holds a comment line and key=value pairs, and a value may contain a space. The
    // single store line becomes the whole list instead of being added to the default's.
    ASSERT_TRUE(device().ReplaceProfile(
        "# hand-written\nplatformType=Pocket PC\nosMajor=6\nstore=SMS\nsmsTextInBody=1\n"));
    const device::Profile& profile = device::CurrentProfile();
    EXPECT_EQ(profile.platformType, u"Pocket PC");
    EXPECT_EQ(profile.osMajor, 6u);
    EXPECT_EQ(profile.stores, std::vector<std::u16string>{u"SMS"});
    EXPECT_TRUE(profile.smsTextInBody);
    EXPECT_EQ(profile.screenWidth, 240);  // left out: the default's
}

}  // namespace

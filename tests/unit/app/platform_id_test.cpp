// Platform identification over device profiles: every family text, case variants and
// neighbours, against every operating-system major version from 2 to 6.
#include "app/platform_id.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "temp_device_test.h"
#include "windows.h"

namespace {

// A temporary device root whose profile names the given platform type and major version.
class PlatformIdTest : public test_support::TempDeviceTest {
  protected:
    PlatformIdTest() : TempDeviceTest({.prefix = "quorvel-platform"}) {}
    void UseDevice(const std::string& platformType, int osMajor) {
        ASSERT_TRUE(device().ReplaceProfile("platformType=" + platformType +
                                            "\nosMajor=" + std::to_string(osMajor) + "\n"));
    }
};

struct FamilyCase {
    const char* platformType;
    int family;
};

constexpr FamilyCase kFamilies[] = {
    {"Smartphone", 1},  {"SMARTPHONE", 1}, {"smartphone", 1}, {"SmartPhone", 1}, {"PocketPC", 2},
    {"POCKETPC", 2},    {"pocketpc", 2},   {"Pocket PC", 0},  {"Pocket", 0},     {"Smartphone2", 0},
    {" Smartphone", 0}, {"Jupiter", 0},    {"", 0},
};

// The code expected for a family and a major version.
int ExpectedCode(int family, int osMajor) {
    if (family == 1 && osMajor == 3) return 21;
    if (family == 1 && osMajor == 4) return 31;
    if (family == 1 && osMajor == 5) return 51;
    if (family == 2 && osMajor == 4) return 32;
    if (family == 2 && osMajor == 5) return 52;
    return 0;
}

TEST_F(PlatformIdTest, EveryFamilyTextAgainstEveryMajorVersion) {
    for (const FamilyCase& c : kFamilies) {
        for (int osMajor = 2; osMajor <= 6; ++osMajor) {
            UseDevice(c.platformType, osMajor);
            EXPECT_EQ(ReadPlatformFamily(), c.family) << '"' << c.platformType << '"';
            EXPECT_EQ(ReadPlatformCode(), ExpectedCode(c.family, osMajor))
                << '"' << c.platformType << "\" OS " << osMajor;
        }
    }
}

TEST_F(PlatformIdTest, TheNamedEdgeCases) {
    struct Case {
        const char* platformType;
        int osMajor;
        int code;
    };
    const Case cases[] = {{"Smartphone", 4, 31}, {"Smartphone", 6, 0}, {"PocketPC", 3, 0},
                          {"PocketPC", 5, 52},   {"pocketpc", 4, 32},  {"SMARTPHONE", 3, 21}};
    for (const Case& c : cases) {
        UseDevice(c.platformType, c.osMajor);
        EXPECT_EQ(ReadPlatformCode(), c.code) << c.platformType << " " << c.osMajor;
    }
}

// A platform type of 20 characters does not fit the 40-byte buffer with its terminator:
// the query fails, and the family is 0.
TEST_F(PlatformIdTest, TextTooLongForTheBufferGivesZero) {
    UseDevice("SmartphoneSmartphone", 5);
    EXPECT_EQ(ReadPlatformFamily(), 0);
    EXPECT_EQ(ReadPlatformCode(), 0);
    UseDevice("SmartphoneSmartphon", 5);  // 19 characters fit, but name no known family
    WCHAR buffer[20] = {};
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof buffer, buffer, 0));
    EXPECT_EQ(ReadPlatformFamily(), 0);
}

TEST_F(PlatformIdTest, RealProfiles) {
    struct Case {
        const char* profile;
        int code;
    };
    const Case cases[] = {{"smartphone3", 21}, {"smartphone4-131", 31}, {"smartphone5-192", 51},
                          {"pocketpc4", 32},   {"pocketpc5-131", 52},   {"unknown", 0},
                          {"blank-192", 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(device().UseProfile(c.profile)) << device().error();
        EXPECT_EQ(ReadPlatformCode(), c.code) << c.profile;
    }
}

}  // namespace

// InitCommonControlsEx: the sets asked for, and the original classes that come with any call.
#include <gtest/gtest.h>

#include "commctrl.h"
#include "temp_device_test.h"
#include "windows.h"

namespace {

// Built on the plain device fixture, not on CommctrlTest, whose SetUp already registers the
// control classes and would defeat the checks that a class is absent.
class InitCommonControlsTest : public test_support::TempDeviceTest {
  protected:
    InitCommonControlsTest()
        : TempDeviceTest({.prefix = "quorvel-icc", .process = u"\\Windows\\icctest.exe"}) {}

    // Whether a window of the class can be made.
    bool Registered(LPCWSTR className) {
        // Creating a window fails for an unregistered class, so the attempt itself is the probe;
        // the window is destroyed at once.
        HWND window = CreateWindowExW(0, className, u"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                                      nullptr, nullptr);
        if (!window) return false;
        DestroyWindow(window);
        return true;
    }
};

TEST_F(InitCommonControlsTest, TheDateClassesBringTheProgressBarAndTheUpDownControlAlong) {
    // Shows that the later success comes from the call below. It relies on no registration
    // surviving from another test.
    EXPECT_FALSE(Registered(PROGRESS_CLASSW));
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_DATE_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&init));
    EXPECT_TRUE(Registered(DATETIMEPICK_CLASSW));
    EXPECT_TRUE(Registered(PROGRESS_CLASSW));
    EXPECT_TRUE(Registered(UPDOWN_CLASSW));
}

TEST_F(InitCommonControlsTest, TheDateClassesComeOnlyWhenAskedFor) {
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    ASSERT_TRUE(InitCommonControlsEx(&init));
    EXPECT_TRUE(Registered(PROGRESS_CLASSW));
    EXPECT_FALSE(Registered(DATETIMEPICK_CLASSW));
}

}  // namespace

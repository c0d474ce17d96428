// Cursors: the system cursors, SetCursor handing back the previous one, and the display counter
// that decides, with the cursor set, what the screen shows.
#include "device/cursor.h"

#include <gtest/gtest.h>

#include "device/channel.h"
#include "device/screen_surfaces.h"
#include "temp_device_test.h"
#include "windows.h"

namespace {

// The rows form one history: each step starts from the cursor and counter the step before left
// behind, so rows cannot be reordered or dropped alone. A step makes at most one call, then
// compares the shape, the counter and the visibility the device reports.
TEST(Cursor, SetCursorAndTheDisplayCounterDecideWhatShows) {
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(wait, nullptr);
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(wait, arrow);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_WAIT), wait) << "the same system cursor every time";

    int changes = 0;
    device::SetCursorObserver([&changes] { ++changes; });
    struct Step {
        const char* what;
        HCURSOR set;       // nullptr: no SetCursor in this step
        int show;          // +1 ShowCursor(TRUE), -1 ShowCursor(FALSE), 0 none
        HCURSOR previous;  // what SetCursor answers
        // Compared with displayCount in rows without a ShowCursor too, so such a row has to repeat
        // the counter of the row before.
        int count;         // what ShowCursor answers
        device::CursorShape shape;
        bool visible;
    };
    using Shape = device::CursorShape;
    // The counter runs -1, 0, 1, 0, -1 and the cursor shows while it is 0 or more, so two shows
    // need two hides before it disappears.
    const Step steps[] = {
        {"at first", nullptr, 0, nullptr, -1, Shape::None, false},
        {"wait set, still hidden", wait, 0, nullptr, -1, Shape::Wait, false},
        {"shown", nullptr, +1, nullptr, 0, Shape::Wait, true},
        {"shown twice", nullptr, +1, nullptr, 1, Shape::Wait, true},
        {"hidden once: counter still 0", nullptr, -1, nullptr, 0, Shape::Wait, true},
        {"hidden", nullptr, -1, nullptr, -1, Shape::Wait, false},
        {"arrow back", arrow, 0, wait, -1, Shape::Arrow, false},
    };
    for (const Step& step : steps) {
        if (step.set != nullptr) {
            EXPECT_EQ(SetCursor(step.set), step.previous) << step.what;
        }
        if (step.show != 0) {
            EXPECT_EQ(ShowCursor(step.show > 0), step.count) << step.what;
        }
        const device::CursorState state = device::CurrentCursor();
        EXPECT_EQ(state.displayCount, step.count) << step.what;
        EXPECT_EQ(state.shape, step.shape) << step.what;
        EXPECT_EQ(state.Visible(), step.visible) << step.what;
    }
    // The first row makes no call; the other six make two SetCursor and four ShowCursor calls.
    // Going from 0 to 1 counts as well, though the cursor was already visible.
    EXPECT_EQ(changes, 6) << "every change is told to the screen";
    EXPECT_EQ(GetCursor(), arrow);
    // The table uses null for "no call", so taking the cursor away is checked here, outside it.
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_EQ(device::CurrentCursor().shape, Shape::None);
    // The observer holds a reference to the local counter, so it has to be removed before this
    // function returns.
    device::SetCursorObserver(nullptr);
}

class PublishedCursor : public test_support::TempDeviceTest {
  protected:
    PublishedCursor()
        : TempDeviceTest({.prefix = "quorvel-cursor", .process = u"\\Windows\\cursor.exe"}) {}
};

TEST_F(PublishedCursor, TheDisplaySeesTheCursorOfTheProcess) {
    const DWORD pid = device::CurrentProcess().pid;
    EXPECT_FALSE(device::CursorOfProcess(pid).Visible()) << "nothing published yet";
    // Only a difference is checked later, not how much the two calls add to the count.
    const std::uint32_t before = device::ScreenChangeCount();
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    ShowCursor(TRUE);
    const device::CursorState shown = device::CursorOfProcess(pid);
    EXPECT_EQ(shown.shape, device::CursorShape::Wait);
    EXPECT_TRUE(shown.Visible());
    EXPECT_NE(device::ScreenChangeCount(), before) << "the screen is told";
    ShowCursor(FALSE);
    EXPECT_FALSE(device::CursorOfProcess(pid).Visible());
    // A pid without a process gives a state that is not visible.
    EXPECT_FALSE(device::CursorOfProcess(pid + 100000).Visible()) << "no such process";
}

// Each call breaks one condition: an integer id that is no system cursor, a system id asked of a
// module instead of null, and a name in place of an id.
TEST(Cursor, OnlySystemCursorsLoad) {
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    EXPECT_EQ(LoadCursorW(GetModuleHandleW(nullptr), IDC_WAIT), nullptr);
    EXPECT_EQ(LoadCursorW(nullptr, u"wait"), nullptr);
}

}  // namespace

// The main window as the screen shows it, at 96, 131 and 192 dots per inch: the screen is
// composed while it is open, and the pieces that carry the look must show there - the green
// share of the usage bar, the blue separators, the folder pictures and text in every row. With
// QUORVEL_SHOTS_DIR set, each screen is also written there as main_window_<profile>.png.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "accounting/counter_record.h"
#include "device/display.h"
#include "main_window_fixture.h"
#include "resources/resource_ids.h"
#include "screens/screen_metrics.h"
#include "store/app_context.h"
#include "store/folder_table.h"

namespace main_window_test {
namespace {

struct Colours {
    int green = 0, blue = 0, dark = 0, other = 0;
};

// What a control's rectangle on the screen holds.
Colours ColoursOf(const device::ScreenImage& screen, int id) {
    RECT rect{};
    GetWindowRect(MainWindowTest::Item(id), &rect);
    Colours colours;
    for (int y = std::max<LONG>(rect.top, 0); y < rect.bottom && y < screen.height; ++y) {
        for (int x = std::max<LONG>(rect.left, 0); x < rect.right && x < screen.width; ++x) {
            const std::uint32_t pixel = screen.at(x, y);
            const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            if (r < 40 && g > 220 && b < 40) {
                ++colours.green;
            } else if (b > 150 && r < 120 && b > g) {
                ++colours.blue;
            } else if (r < 90 && g < 90 && b < 90) {
                ++colours.dark;
            } else if (!(r > 240 && g > 240 && b > 240)) {
                ++colours.other;
            }
        }
    }
    return colours;
}

// Whether the control lies wholly inside the window's client area on the screen (a window
// taller than the screen scrolls, so its lower rows are out of sight).
bool InSight(int id) {
    RECT client{}, rect{};
    GetClientRect(MainWindowTest::Window(), &client);
    MapWindowPoints(MainWindowTest::Window(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    GetWindowRect(MainWindowTest::Item(id), &rect);
    return rect.top >= client.top && rect.bottom <= client.bottom;
}

class MainWindowLookTest : public MainWindowTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(MainWindowLookTest, ShowsTheBarTheSeparatorsThePicturesAndTheTexts) {
    const std::string profile = GetParam();
    UseDevice(profile.c_str());
    counterRecord.dayTotals[9 - 1] = 3;
    counterRecord.periodTotal = 123;
    counterRecord.lastPeriodTotal = 480;
    counterRecord.lifetimeTotal = 9000;
    folderTable.folders[Inbox] = FolderEntry{0, {}, 15, 2};
    folderTable.folders[SentItems] = FolderEntry{0, {}, 40, 0};
    Run({[] { Press(VK_DOWN); },  // the Inbox row takes the focus
         When([] { return GetDlgCtrlID(GetFocus()) == IDC_INBOX; },
              [profile] {
                  const device::ScreenImage screen = device::ComposeScreen();
                  EXPECT_GT(ColoursOf(screen, IDC_USAGE_BAR).green, 20);
                  EXPECT_GT(ColoursOf(screen, IDC_USAGE_BAR).dark, 5);  // the percentage
                  EXPECT_GT(ColoursOf(screen, IDC_SEPARATOR_TOP).blue, 20);
                  EXPECT_GT(ColoursOf(screen, IDC_SEPARATOR_FOLDERS).blue, 20);
                  const bool large = screenMetrics.lineUnit != 16;
                  const int icons[] = {
                      large ? IDC_INBOX_ICON_LARGE : IDC_INBOX_ICON_SMALL,
                      large ? IDC_SENT_ITEMS_ICON_LARGE : IDC_SENT_ITEMS_ICON_SMALL};
                  for (int shown : icons) {
                      if (!InSight(shown)) continue;
                      const Colours icon = ColoursOf(screen, shown);
                      EXPECT_GT(icon.other + icon.blue + icon.green, 10) << shown;
                  }
                  for (int id : {IDC_TITLE, IDC_DAY, IDC_MONTH, IDC_NEXT_BILLING_DATE,
                                 IDC_LAST_MONTH, IDC_LIFETIME, IDC_FOLDERS_HEADING, IDC_DRAFTS}) {
                      if (!InSight(id)) continue;
                      EXPECT_GT(ColoursOf(screen, id).dark, 10) << id;
                  }
                  EXPECT_TRUE(InSight(IDC_INBOX_ICON_SMALL));
                  EXPECT_GT(ColoursOf(screen, IDC_INBOX).blue, 10);  // focused: blue
                  if (const char* folder = std::getenv("QUORVEL_SHOTS_DIR")) {
                      const auto file =
                          std::filesystem::path(folder) / ("main_window_" + profile + ".png");
                      std::string error;
                      EXPECT_TRUE(device::WritePng(screen, file, &error)) << error;
                  }
                  Press(VK_TSOFT1);
              })});
}

INSTANTIATE_TEST_SUITE_P(Densities, MainWindowLookTest,
                         ::testing::Values("smartphone5", "smartphone5-131", "smartphone5-192"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace main_window_test

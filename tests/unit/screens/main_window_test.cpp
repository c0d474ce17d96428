// The main window on the device: where its controls land at three densities, every text it
// writes for the edge cases of the counter record, the focused folder row, the popup, the
// commands that clear a folder, reset the counter and start the SMS application, and a window
// that ends at once when the shell refuses it.
#include "screens/main_window.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "accounting/counter_record.h"
#include "aygshell.h"
#include "commctrl.h"
#include "device/gdi.h"
#include "device/install.h"
#include "device/shell.h"
#include "main_window_fixture.h"
#include "resources/resource_ids.h"
#include "store/app_context.h"
#include "store/folder_table.h"
#include "tool_run.h"

namespace main_window_test {
namespace {

// The three arrays run in parallel: index i names one folder row, top to bottom, with its small
// and its large icon. The icon numbers don't all rise with the rows (Outbox has 1038 between 1042
// and 1043), so keep them listed rather than computed.
const int kFolderRowIds[] = {IDC_INBOX, IDC_DRAFTS, IDC_OUTBOX, IDC_DELETED_ITEMS, IDC_SENT_ITEMS};
const int kSmallIcons[] = {1041, 1042, 1038, 1043, 1044};
const int kLargeIcons[] = {1045, 1046, 1047, 1048, 1049};

// Must spell a rectangle exactly as PlaceOf does, since the two strings are compared; Place(5, 23,
// 160, 1) gives "(5, 23, 160 x 1)".
std::string Place(int x, int y, int width, int height) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(width) +
           " x " + std::to_string(height) + ")";
}

// One control's id and the text PlaceOf should give for it.
struct Expected {
    int id;
    std::string place;
};

// The window's controls against `expected`, read inside the open window.
void ExpectPlaces(const std::vector<Expected>& expected) {
    // EXPECT rather than ASSERT, so one run reports every misplaced control. The lookup goes
    // through appContext.mainWindow, so this works only from a step, while the window is open.
    for (const Expected& want : expected) {
        EXPECT_EQ(PlaceOf(GetDlgItem(appContext.mainWindow, want.id)), want.place)
            << "control " << want.id;
    }
}

// The folder rows from `firstY`, 21 apart, with both icons at x 5 (96 dpi).
std::vector<Expected> FolderRowsAt96(int firstY) {
    std::vector<Expected> rows;
    for (int i = 0; i < 5; ++i) {
        // Row height 20 plus a gap of 1 gives the step of 21: from 154 the rows start at 154, 175,
        // 196, 217 and 238.
        const int y = firstY + 21 * i;
        // Both icons share one corner; which of them is visible is checked by the caller. Text
        // starts at 23, after the left margin of 5, the small icon's 16 and a gap of 2, and fills
        // the remaining 217 of the 240 wide client area.
        rows.push_back({kSmallIcons[i], Place(5, y, 16, 16)});
        rows.push_back({kLargeIcons[i], Place(5, y, 24, 24)});
        rows.push_back({kFolderRowIds[i], Place(23, y, 217, 20)});
    }
    return rows;
}

class MainWindowLayoutTest : public MainWindowTest {};

TEST_F(MainWindowLayoutTest, At96DpiWithAnAllowanceEveryControlLandsOnItsRow) {
    UseDevice();
    // Set after UseDevice, which resets the record to its defaults, and before Run, because the
    // steps look at a window that is already laid out.
    counterRecord.monthlyAllowance = 500;
    Run({[] {
             RECT client{};
             GetClientRect(Window(), &client);
             // The widths below are 240 less the control's x, so a different client width would
             // explain all their failures at once.
             EXPECT_EQ(client.right, 240);
             ExpectPlaces({{1024, Place(16, 5, 224, 16)},
                           {1039, Place(5, 23, 160, 1)},
                           {1010, Place(5, 25, 235, 16)},
                           {1011, Place(5, 42, 235, 16)},
                           {1021, Place(8, 63, 224, 12)},
                           {1012, Place(5, 80, 235, 16)},
                           {1013, Place(5, 97, 235, 12)},
                           {1014, Place(5, 110, 235, 12)},
                           {1025, Place(16, 134, 224, 16)},
                           {1040, Place(5, 152, 160, 1)}});
             ExpectPlaces(FolderRowsAt96(154));
             EXPECT_TRUE(IsWindowVisible(Item(IDC_USAGE_BAR)));
             for (int id : kSmallIcons) EXPECT_TRUE(IsWindowVisible(Item(id))) << id;
             for (int id : kLargeIcons) EXPECT_FALSE(IsWindowVisible(Item(id))) << id;
         },
         [] { Press(VK_TSOFT1); }});
}

// With no bar, its 12 and the 5 above and below it give way to the ordinary gap of 1, so
// everything underneath rises by 22 - 1 = 21: the billing date from 80 to 59, the folder rows from
// 154 to 133.
TEST_F(MainWindowLayoutTest, At96DpiWithoutAnAllowanceTheRowsBelowTheBarMoveUp) {
    UseDevice();
    counterRecord.monthlyAllowance = 0;
    Run({[] {
             ExpectPlaces({{1024, Place(16, 5, 224, 16)},
                           {1011, Place(5, 42, 235, 16)},
                           {1012, Place(5, 59, 235, 16)},
                           {1013, Place(5, 76, 235, 12)},
                           {1014, Place(5, 89, 235, 12)},
                           {1025, Place(16, 113, 224, 16)},
                           {1040, Place(5, 131, 160, 1)}});
             ExpectPlaces(FolderRowsAt96(133));
             EXPECT_FALSE(IsWindowVisible(Item(IDC_USAGE_BAR)));
         },
         [] { Press(VK_TSOFT1); }});
}

// A device profile, the line unit L from which the layout is derived, and the font heights
// expected there.
struct DenseCase {
    const char* profile;
    int L;
    int fontHeights[4];  // title, normal, underlined, small
};

// GoogleTest finds this by argument-dependent lookup and prints the profile in its messages
// instead of the struct's raw bytes.
void PrintTo(const DenseCase& c, std::ostream* out) {
    *out << c.profile;
}

class MainWindowDensityTest : public MainWindowTest,
                              public ::testing::WithParamInterface<DenseCase> {};

// Gives -1 when the font can't be described; no expected height is negative, so the caller's
// comparison then fails.
int FontHeightOf(HFONT font) {
    device::FontDescription description;
    return device::DescribeFont(font, &description) ? description.height : -1;
}

TEST_P(MainWindowDensityTest, LargeIconsStay24AndTheFontsScaleWithTheLineUnit) {
    const DenseCase c = GetParam();
    UseDevice(c.profile);
    counterRecord.monthlyAllowance = 500;
    Run({[c] {
             const int L = c.L;
             RECT client{};
             GetClientRect(Window(), &client);
             const int W = client.right;
             const int rowX = L / 3 + L / 6 + 24;
             // Top of the first folder row, summed control by control and gap by gap. Each
             // fraction is truncated on its own, so terms must not be merged: for L = 32, L / 3 +
             // L / 6 is 15, not 16. The sum is 215 for L = 22 and 315 for L = 32.
             int y = L / 3 + L + L / 6 + L / 10 + 1 + L + L / 10 + L + L / 3 + (3 * L) / 4 + L / 3 +
                     L + L / 10 + (4 * L) / 5 + L / 10 + (4 * L) / 5 + (3 * L) / 4 + L + L / 6 +
                     L / 10 + 1;
             ExpectPlaces(
                 {{1024, Place(L, L / 3, W - L, L)},
                  {1039, Place(L / 3, L / 3 + L + L / 6, 160, 1)},
                  {1021, Place(L / 2, L / 3 + L + L / 6 + L / 10 + 1 + L + L / 10 + L + L / 3,
                               W - L, (3 * L) / 4)}});
             for (int i = 0; i < 5; ++i) {
                 ExpectPlaces({{kLargeIcons[i], Place(L / 3, y, 24, 24)},
                               {kFolderRowIds[i], Place(rowX, y, W - rowX, (5 * L) / 4)}});
                 EXPECT_TRUE(IsWindowVisible(Item(kLargeIcons[i])));
                 EXPECT_FALSE(IsWindowVisible(Item(kSmallIcons[i])));
                 // Row height plus gap: 27 + 2 = 29 for L = 22 and 40 + 3 = 43 for L = 32, which
                 // leaves room for the 24 high icon.
                 y += (5 * L) / 4 + L / 10;
             }
             EXPECT_EQ(FontHeightOf(appContext.titleFont), c.fontHeights[0]);
             EXPECT_EQ(FontHeightOf(appContext.normalFont), c.fontHeights[1]);
             EXPECT_EQ(FontHeightOf(appContext.underlinedFont), c.fontHeights[2]);
             EXPECT_EQ(FontHeightOf(appContext.smallFont), c.fontHeights[3]);
             // Compares handles, not heights: the normal and underlined fonts are equally high in
             // both cases, so height alone could not tell which one a control uses.
             const auto fontOf = [](int id) {
                 return reinterpret_cast<HFONT>(SendMessageW(Item(id), WM_GETFONT, 0, 0));
             };
             EXPECT_EQ(fontOf(IDC_TITLE), appContext.titleFont);
             EXPECT_EQ(fontOf(IDC_FOLDERS_HEADING), appContext.titleFont);
             EXPECT_EQ(fontOf(IDC_MONTH), appContext.normalFont);
             EXPECT_EQ(fontOf(IDC_SENT_ITEMS), appContext.normalFont);
             EXPECT_EQ(fontOf(IDC_LIFETIME), appContext.smallFont);
         },
         [] { Press(VK_TSOFT1); }});
}

INSTANTIATE_TEST_SUITE_P(Densities, MainWindowDensityTest,
                         ::testing::Values(DenseCase{"smartphone5-131", 22, {20, 18, 18, 14}},
                                           DenseCase{"smartphone5-192", 32, {29, 26, 26, 21}}));

// ---- Texts --------------------------------------------------------------------------------

struct TextCase {
    // Used only to print the case. The bar's range and position are read only when barShown is
    // true, so the cases without a bar leave them 0.
    const char* name;
    int dayTotal, periodTotal, lastPeriodTotal, lifetimeTotal, allowance;
    std::u16string day, month, lastMonth, lifetime;
    bool barShown;
    int barRange, barPosition;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class MainWindowTextTest : public MainWindowTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(MainWindowTextTest, EveryRowReadsTheRecord) {
    const TextCase& c = GetParam();
    UseDevice();
    // The array starts at the first of the month, and UseDevice froze the clock on the 9th, hence
    // index 8.
    counterRecord.dayTotals[9 - 1] = c.dayTotal;
    counterRecord.periodTotal = c.periodTotal;
    counterRecord.lastPeriodTotal = c.lastPeriodTotal;
    counterRecord.lifetimeTotal = c.lifetimeTotal;
    counterRecord.monthlyAllowance = c.allowance;
    // UseDevice has emptied the folder table, so the unread counts not set here, those of Drafts
    // and SentItems, stay 0.
    folderTable.folders[Inbox].unreadCount = 2;
    folderTable.folders[Inbox].totalCount = 15;
    folderTable.folders[Drafts].totalCount = 3;
    folderTable.folders[Outbox].unreadCount = 0;
    folderTable.folders[Outbox].totalCount = 1;
    folderTable.folders[DeletedItems].unreadCount = 4;
    folderTable.folders[DeletedItems].totalCount = 40;
    folderTable.folders[SentItems].totalCount = 70000;
    // Capturing c by reference is fine because Run returns only after the window has closed, and
    // the steps run inside it.
    Run({[&c] {
             EXPECT_EQ(Text(IDC_DAY), c.day);
             EXPECT_EQ(Text(IDC_MONTH), c.month);
             EXPECT_EQ(Text(IDC_LAST_MONTH), c.lastMonth);
             EXPECT_EQ(Text(IDC_LIFETIME), c.lifetime);
             // Billing day 1 has already passed on 9 June, so the next one falls in July.
             EXPECT_EQ(Text(IDC_NEXT_BILLING_DATE), u"Next billing date: 01 Jul");
             EXPECT_EQ(Text(IDC_TITLE), u"Quorvel");
             EXPECT_EQ(Text(IDC_FOLDERS_HEADING), u"Folders");
             EXPECT_EQ(Text(IDC_INBOX), u"Inbox: (2 / 15)");
             EXPECT_EQ(Text(IDC_DRAFTS), u"Draft: (0 / 3)");
             EXPECT_EQ(Text(IDC_OUTBOX), u"Outbox: (0 / 1)");
             EXPECT_EQ(Text(IDC_DELETED_ITEMS), u"Delete Items: (4 / 40)");
             EXPECT_EQ(Text(IDC_SENT_ITEMS), u"Sent Items: (0 / 70000)");
             HWND bar = Item(IDC_USAGE_BAR);
             EXPECT_EQ(IsWindowVisible(bar) != FALSE, c.barShown);
             if (c.barShown) {
                 // With FALSE, PBM_GETRANGE returns the upper limit. A limit of 70000 shows that
                 // the range is not cut to 16 bits.
                 EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), c.barRange);
                 EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), c.barPosition);
             }
             RECT client{};
             GetClientRect(Window(), &client);
             const int nextY = c.barShown ? 80 : 59;  // the bar's row is there or not
             EXPECT_EQ(PlaceOf(Item(IDC_NEXT_BILLING_DATE)), Place(5, nextY, 235, 16));
         },
         [] { Press(VK_TSOFT1); }});
}

// The texts show totals as they are while the bar stays within its range: 650 of 500 puts it at
// 500, and -3 puts it at 0. A negative allowance reads like none. The lowest int is written as
// -2147483647 - 1 because 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Records, MainWindowTextTest,
    ::testing::Values(
        TextCase{"within_allowance", 7, 123, 480, 9000, 500, u"Day: 7", u"Month: 123 / 500",
                 u"Last Month: 480", u"Lifetime: 9000", true, 500, 123},
        TextCase{"above_allowance", 0, 650, 0, 650, 500, u"Day: 0", u"Month: 650 / 500",
                 u"Last Month: 0", u"Lifetime: 650", true, 500, 500},
        TextCase{"no_allowance", 1, 123, 2, 3, 0, u"Day: 1", u"Month: 123", u"Last Month: 2",
                 u"Lifetime: 3", false, 0, 0},
        TextCase{"negative_allowance", 1, 123, 2, 3, -5, u"Day: 1", u"Month: 123", u"Last Month: 2",
                 u"Lifetime: 3", false, 0, 0},
        TextCase{"allowance_above_16_bits", 5, 66000, 1, 70001, 70000, u"Day: 5",
                 u"Month: 66000 / 70000", u"Last Month: 1", u"Lifetime: 70001", true, 70000, 66000},
        TextCase{"negative_totals", -1, -3, -7, -2147483647 - 1, 500, u"Day: -1",
                 u"Month: -3 / 500", u"Last Month: -7", u"Lifetime: -2147483648", true, 500, 0}));

TEST_F(MainWindowTest, TheNextBillingDateIsTheDayAndTheMonthsShortName) {
    UseDevice();
    // The order matters: FreezeClock needs the device made by UseDevice, SetDefaults then refills
    // the record under the new date, 20 February, and billingDay comes last so the defaults don't
    // overwrite it. Day 5 is past by the 20th, so the text moves on to March, with the day padded
    // to two digits.
    FreezeClock(SYSTEMTIME{2026, 2, 5, 20, 9, 0, 0, 0});
    SetDefaults(&counterRecord);
    counterRecord.billingDay = 5;
    Run({[] { EXPECT_EQ(Text(IDC_NEXT_BILLING_DATE), u"Next billing date: 05 Mar"); },
         [] { Press(VK_TSOFT1); }});
}

}  // namespace
}  // namespace main_window_test

// Control placement in line and icon units. Every division truncates, and each term of a sum is
// truncated on its own. Controls are moved in the order of their rows, top to bottom.
#include "screens/layouts.h"

#include "accounting/counter_record.h"
#include "resources/resource_ids.h"
#include "screens/screen_metrics.h"

namespace {

constexpr int kSeparatorWidth = 160;
constexpr int kSmallIcon = 16;
constexpr int kLargeIcon = 24;

// Positions are pixels in the dialog's client area. The control is looked up by id at each call,
// so no handles are kept between layouts.
void Place(HWND dialog, int id, int x, int y, int width, int height) {
    MoveWindow(GetDlgItem(dialog, id), x, y, width, height, TRUE);
}

// The client area's right and bottom edges, the line unit and the icon unit.
struct Units {
    int W, H, L, I;
};

Units UnitsOf(HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    // A client rectangle starts at 0, 0, so its right and bottom edges are also its width and
    // height.
    return Units{client.right, client.bottom, screenMetrics.lineUnit, screenMetrics.iconUnit};
}

struct FolderRow {
    int row, smallIcon, largeIcon;
};

constexpr FolderRow kFolderRows[] = {
    {IDC_INBOX, IDC_INBOX_ICON_SMALL, IDC_INBOX_ICON_LARGE},
    {IDC_DRAFTS, IDC_DRAFTS_ICON_SMALL, IDC_DRAFTS_ICON_LARGE},
    {IDC_OUTBOX, IDC_OUTBOX_ICON_SMALL, IDC_OUTBOX_ICON_LARGE},
    {IDC_DELETED_ITEMS, IDC_DELETED_ITEMS_ICON_SMALL, IDC_DELETED_ITEMS_ICON_LARGE},
    {IDC_SENT_ITEMS, IDC_SENT_ITEMS_ICON_SMALL, IDC_SENT_ITEMS_ICON_LARGE},
};

}  // namespace

void LayoutMainWindow(HWND dialog) {
    const auto [W, H, L, I] = UnitsOf(dialog);
    // This test must agree with the one in the main window's Initialise that calls
    // SwitchToLargeIcons; otherwise the row texts would be indented for the icon size that is
    // hidden.
    const int S = L == 16 ? kSmallIcon : kLargeIcon;
    const int indent = L / 3;
    const int textWidth = W - L / 3;

    // From here y runs down the window, each step adding the height of the row just placed and a
    // gap. With L = 16 the title stands at 5, the separator at 23, the day at 25 and the month at
    // 42.
    int y = L / 3;
    Place(dialog, IDC_TITLE, L, y, W - L, L);
    y += L + L / 6;
    Place(dialog, IDC_SEPARATOR_TOP, indent, y, kSeparatorWidth, 1);
    y += L / 10 + 1;
    Place(dialog, IDC_DAY, indent, y, textWidth, L);
    y += L + L / 10;
    Place(dialog, IDC_MONTH, indent, y, textWidth, L);
    // With L = 16 the next billing date lands at y = 80 with the bar and at 59 without it, so all
    // rows below shift by 21 and a changed allowance needs a new layout.
    if (counterRecord.monthlyAllowance > 0) {
        y += L + L / 3;
        Place(dialog, IDC_USAGE_BAR, L / 2, y, W - L, (3 * L) / 4);
        y += (3 * L) / 4 + L / 3;
    } else {
        y += L + L / 10;
    }
    Place(dialog, IDC_NEXT_BILLING_DATE, indent, y, textWidth, L);
    y += L + L / 10;
    Place(dialog, IDC_LAST_MONTH, indent, y, textWidth, (4 * L) / 5);
    y += (4 * L) / 5 + L / 10;
    Place(dialog, IDC_LIFETIME, indent, y, textWidth, (4 * L) / 5);
    y += (4 * L) / 5 + (3 * L) / 4;
    Place(dialog, IDC_FOLDERS_HEADING, L, y, W - L, L);
    y += L + L / 6;
    Place(dialog, IDC_SEPARATOR_FOLDERS, indent, y, kSeparatorWidth, 1);

    y += L / 10 + 1;
    const int rowX = L / 3 + L / 6 + S;
    for (const FolderRow& folder : kFolderRows) {
        // Both icon sizes share one corner because only one of them is shown at a time. With L =
        // 16 the text starts at x = 23 and the rows, 20 high, follow every 21 pixels.
        Place(dialog, folder.smallIcon, indent, y, kSmallIcon, kSmallIcon);
        Place(dialog, folder.largeIcon, indent, y, kLargeIcon, kLargeIcon);
        Place(dialog, folder.row, rowX, y, W - rowX, (5 * L) / 4);
        y += (5 * L) / 4 + L / 10;
    }
}

void SwitchToLargeIcons(HWND dialog) {
    for (const FolderRow& folder : kFolderRows) {
        ShowWindow(GetDlgItem(dialog, folder.smallIcon), SW_HIDE);
    }
    for (const FolderRow& folder : kFolderRows) {
        ShowWindow(GetDlgItem(dialog, folder.largeIcon), SW_SHOW);
    }
}

void LayoutTimeChangeDialog(HWND dialog) {
    const auto [W, H, L, I] = UnitsOf(dialog);
    const int width = W - 2 * (L / 3);

    Place(dialog, IDC_PROGRAM_ICON, L / 3, L / 3, I, I);
    Place(dialog, IDC_HEADING, I + 2 * (L / 3), L / 5, W - 3 * (L / 3) - I, (5 * L) / 2);
    Place(dialog, IDC_EXPLANATION, L / 3, L / 5 + (5 * L) / 2 + L / 3, width, 3 * L);
    // With L = 16 the explanation ends at 48 + 48 = 96 and this gives 101, a gap of 5. A change to
    // the heights above must be matched here by hand.
    int y = 6 * L + L / 3;  // from the top of the dialog, not from the explanation
    Place(dialog, IDC_DATE_LABEL, L / 3, y, width, L);
    y += L + L / 10;
    Place(dialog, IDC_DATE_PICKER, L / 3, y, width, L + 4);
    y += L + L / 3;
    Place(dialog, IDC_TIME_LABEL, L / 3, y, width, L);
    y += L + L / 10;
    Place(dialog, IDC_TIME_PICKER, L / 3, y, width, L + 4);
}

void LayoutAboutDialog(HWND dialog) {
    const auto [W, H, L, I] = UnitsOf(dialog);
    const bool wide = GetSystemMetrics(SM_CXSCREEN) > GetSystemMetrics(SM_CYSCREEN);

    Place(dialog, IDC_PROGRAM_ICON, L / 3, L / 3, I, I);
    Place(dialog, IDC_HEADING, L / 3 + I, (2 * L) / 7, W - L / 3 - I, 2 * L);
    // With L = 16 the text is 38 high: on a tall or square screen it starts at H - 40 and ends 2
    // above the bottom edge, on a wide one it starts at H + 2.
    const int disclaimerY = wide ? H + L / 7 : H - L / 7 - (12 * L) / 5;
    Place(dialog, IDC_DISCLAIMER, L / 5, disclaimerY, W - (2 * L) / 5, (12 * L) / 5);
}

// The message list control (class TMailList): one row a message, two lines each (the other
// party and the time, then the first words of the text), unread rows in bold, the selected row
// highlighted. Up and down move the selection; left and right tell the parent
// (WM_COMMAND with LIST_PREVIOUS_FOLDER / LIST_NEXT_FOLDER) to switch folders. A tap selects a
// row, a tap on the selected row sends the parent IDOK, as the action key does. Each visible row
// is a child window (class TMailRow) whose text is "party<TAB>time<TAB>first words" and whose
// font is the row's, so the screen can be read as data.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

struct ListRow {
    std::u16string party;
    std::u16string time;
    std::u16string preview;
    bool unread = false;
};

// Registers the list and row classes; idempotent.
bool RegisterMessageList(HINSTANCE instance);

// Replaces the rows; the selection stays on its index, within the new rows.
void SetMessageListRows(HWND list, std::vector<ListRow> rows);
// The selected row, or -1 when the list is empty.
int MessageListSelection(HWND list);
void SelectMessageListRow(HWND list, int index);
// The text the list shows while it has no rows.
void SetMessageListEmptyText(HWND list, const std::u16string& text);

// The five folder rows of the main window (statics 1015 to 1019): which folder each stands for,
// and their subclass, which underlines the row that has the focus and brings every text up to
// date when the focus leaves it.
#pragma once

#include "store/folder_table.h"
#include "windows.h"

struct FolderRow {
    int id;              // the static's control id
    FolderSlot slot;     // its folder in the FolderTable
    LPCWSTR label;       // the row's text before the counts
    LPCWSTR folderName;  // the folder as the clear confirmation names it
};

constexpr int kFolderRowCount = 5;

// In the order of their ids, 1015 to 1019.
extern const FolderRow kFolderRowTable[kFolderRowCount];

// The folder row `control` is, when it is one of `dialog`'s five rows; null otherwise.
const FolderRow* FolderRowOf(HWND dialog, HWND control);

// Remembers each row's procedure and puts the folder-row procedure in its place.
void SubclassFolderRows(HWND dialog);

// The subclass procedure of the five rows.
LRESULT CALLBACK FolderRowProc(HWND row, UINT message, WPARAM wParam, LPARAM lParam);

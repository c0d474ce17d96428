// Folder statistics and clearing: opening a special folder by slot, recounting the total and
// unread messages of one folder or all five into the FolderTable, and deleting every message of
// a folder.
#pragma once

#include <cstdint>

#include "cemapi.h"
#include "store/folder_table.h"

// Opens the slot's folder by the identifier read afresh from the store; the caller releases it.
// False (and *folder none) when there is no store or the folder cannot be opened.
bool OpenFolder(IMsgStore* store, FolderSlot slot, IMAPIFolder** folder);

// Recounts one folder into folderTable. False, counts untouched, when the folder, its contents
// table, SetColumns or GetRowCount fails; a failed row read leaves the counts and gives true.
bool RefreshFolderStatistics(IMsgStore* store, FolderSlot slot);

// RefreshFolderStatistics for Drafts to SentItems, stopping at the first false.
bool RefreshAllFolderStatistics(IMsgStore* store);

// Deletes the folder's messages one by one as their rows are read; *deletedCount gets the
// number deleted in every case. False when the folder or its contents table cannot be had.
bool ClearFolder(IMsgStore* store, FolderSlot slot, int32_t* deletedCount);

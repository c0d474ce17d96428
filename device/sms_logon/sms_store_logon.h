// Logon to the device's message store and its SMS store, as a device program does it:
// MAPIInitialize, MAPILogonEx, the stores table walked for the store of the given name, opened
// with MAPI_BEST_ACCESS; and the store's special folders by their entry-id properties.
#pragma once

#include <string_view>

#include "cemapi.h"

struct SmsStoreLogon {
    IMAPISession* session = nullptr;
    IMsgStore* store = nullptr;
};

// Logs on and opens the store named `storeName` (the device's SMS store when empty). False when
// a step fails; what was opened stays in `logon` for LogoffSmsStore.
bool LogonSmsStore(SmsStoreLogon* logon, std::u16string_view storeName = {});

// Releases the store, logs off and releases the session, MAPIUninitialize; `logon` is emptied.
// False when Logoff failed.
bool LogoffSmsStore(SmsStoreLogon* logon);

// The store's special folder of the entry-id property `folderTag` (PR_CE_IPM_INBOX_ENTRYID,
// ...), or null; the caller releases it.
IMAPIFolder* OpenSmsSpecialFolder(IMsgStore* store, ULONG folderTag);

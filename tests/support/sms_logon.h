// Logon to the device's message store and the SMS store, the way a device program that is not
// the program under test does it: MAPIInitialize, MAPILogonEx, the stores table walked for the
// store of the given name, opened with MAPI_BEST_ACCESS.
#pragma once

#include <string_view>

#include "cemapi.h"

namespace test_support {

struct SmsLogon {
    IMAPISession* session = nullptr;
    IMsgStore* store = nullptr;
};

// Logs on and opens the store named `storeName` (the current profile's SMS store when empty).
// False when a step fails; what was opened stays in `logon` for LogoffSms.
bool LogonSms(SmsLogon* logon, std::u16string_view storeName = {});

// Releases the store, logs off and releases the session, MAPIUninitialize; `logon` is emptied.
// False when Logoff failed.
bool LogoffSms(SmsLogon* logon);

// The store's special folder of the entry-id property `folderTag` (PR_CE_IPM_INBOX_ENTRYID,
// ...), or null; the caller releases it.
IMAPIFolder* OpenSpecialFolder(IMsgStore* store, ULONG folderTag);

}  // namespace test_support

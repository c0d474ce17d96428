// The messaging session: logon, the SMS store chosen by the platform, and the ordered
// shut-down of session, store and subscription.
#pragma once

#include "cemapi.h"
#include "store/folder_table.h"

struct StoreSession {
    IMAPISession* session;  // the logged-on session, or none
    IMsgStore* store;       // the opened SMS store, or none
    ULONG connection;       // from IMsgStore::Advise; 0 until then, never reset
};

extern StoreSession storeSession;

// MAPIInitialize, then MAPILogonEx into storeSession.session.
bool OpenSession();

// Finds the store named ".DEFAULT" (kPlatformCodeSmartphone3) or "SMS" (any other) in the session's
// stores table and opens it into storeSession.store.
bool OpenSmsStore(IMAPISession* session);

// Unadvise and release the store, release the sink, log off and release the session (kept when
// the logoff fails), MAPIUninitialize. Always true; safe to run again.
bool StopMessaging();

// The messaging component: start-up, logon and shut-down, plus everything in mapidefs.h and
// mapiutil.h.
#pragma once

#include "mapidefs.h"
#include "mapiutil.h"

HRESULT MAPIInitialize(LPVOID init);
HRESULT MAPILogonEx(ULONG_PTR uiParam, LPWSTR profileName, LPWSTR password, FLAGS flags,
                    LPMAPISESSION* session);
void MAPIUninitialize();

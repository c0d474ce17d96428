// Memory of the messaging interface: buffers handed to callers, and freeing row sets and
// address lists.
#pragma once

#include "mapidefs.h"

SCODE MAPIAllocateBuffer(ULONG size, LPVOID* buffer);
// Allocates memory that is freed together with `base`.
SCODE MAPIAllocateMore(ULONG size, LPVOID base, LPVOID* buffer);
ULONG MAPIFreeBuffer(LPVOID buffer);
void FreeProws(LPSRowSet rows);
void FreePadrlist(LPADRLIST list);

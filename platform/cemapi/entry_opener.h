// Opening a store, folder or message by its entry identifier.
#pragma once

#include <cstdint>

#include "mapidefs.h"

namespace cemapi {

// `storeId` 0 opens anything of the device; otherwise only objects of that store. `iid`, when
// given, must be answered by the object. On success *objectType is MAPI_STORE, MAPI_FOLDER or
// MAPI_MESSAGE and *object holds one reference.
HRESULT OpenEntryById(IMAPISession* session, std::int64_t storeId, ULONG entryIdSize,
                      LPENTRYID entryId, LPCIID iid, ULONG* objectType, LPUNKNOWN* object);

}  // namespace cemapi

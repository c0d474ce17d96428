// The objects of one store whose properties the store computes (the store itself, its
// folders): the session and store they belong to, opening that store's entries, and the
// read-only property interface (ReadOnlyProps).
#pragma once

#include <cstdint>

#include "entry_opener.h"
#include "read_only_props.h"
#include "session.h"

namespace cemapi {

template <class Interface>
class StoreObject : public ReadOnlyProps<Interface> {
  public:
    HRESULT OpenEntry(ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG, ULONG* objectType,
                      LPUNKNOWN* object) override {
        if (object == nullptr) return MAPI_E_INVALID_PARAMETER;
        *object = nullptr;
        return OpenEntryById(session_.get(), storeId_, entryIdSize, entryId, iid, objectType,
                             object);
    }

  protected:
    StoreObject(IMAPISession* session, std::int64_t storeId)
        : session_(session), storeId_(storeId) {}

    IMAPISession* session() const { return session_.get(); }
    std::int64_t storeId() const { return storeId_; }

  private:
    SessionRef session_;
    std::int64_t storeId_;
};

}  // namespace cemapi

// A message store: its properties (the special folders' entry identifiers among them), opening
// its entries, and advise registrations for its changes.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "store_object.h"

namespace cemapi {

class MsgStore final : public StoreObject<IMsgStore> {
  public:
    MsgStore(IMAPISession* session, std::int64_t storeId);
    ~MsgStore() override;

    HRESULT Advise(ULONG entryIdSize, LPENTRYID entryId, ULONG eventMask, LPMAPIADVISESINK sink,
                   ULONG* connection) override;
    HRESULT Unadvise(ULONG connection) override;
    HRESULT CompareEntryIDs(ULONG size1, LPENTRYID entryId1, ULONG size2, LPENTRYID entryId2,
                            ULONG flags, ULONG* result) override;

  private:
    bool Answers(REFIID riid) const override;
    HRESULT LoadProps(Database& db, PropMap* props) override;

    std::mutex lock_;
    std::vector<ULONG> connections_;
};

}  // namespace cemapi

// A message store: its properties (the special folders' entry identifiers among them), opening
// its entries, and advise registrations for its changes.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "read_only_props.h"
#include "session.h"

namespace cemapi {

class MsgStore final : public ReadOnlyProps<IMsgStore> {
  public:
    MsgStore(IMAPISession* session, std::int64_t storeId);
    ~MsgStore() override;

    HRESULT Advise(ULONG entryIdSize, LPENTRYID entryId, ULONG eventMask, LPMAPIADVISESINK sink,
                   ULONG* connection) override;
    HRESULT Unadvise(ULONG connection) override;
    HRESULT CompareEntryIDs(ULONG size1, LPENTRYID entryId1, ULONG size2, LPENTRYID entryId2,
                            ULONG flags, ULONG* result) override;
    HRESULT OpenEntry(ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG flags,
                      ULONG* objectType, LPUNKNOWN* object) override;

  private:
    bool Answers(REFIID riid) const override;
    HRESULT LoadProps(Database& db, PropMap* props) override;

    SessionRef session_;
    std::int64_t storeId_;
    std::mutex lock_;
    std::vector<ULONG> connections_;
};

}  // namespace cemapi

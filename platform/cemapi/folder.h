// A folder: its contents table, creating, moving, copying and deleting its messages, and
// setting their read flags.
#pragma once

#include <cstdint>

#include "store_object.h"

namespace cemapi {

// Holds just a folder id beside what StoreObject keeps, and goes to the database when an operation
// needs its messages or properties. Operations on a list touch only messages that lie in this
// folder when the write runs, and tell of the rest through the result code. CreateMessage hands
// out an object that reaches the database through its own SaveChanges.
class Folder final : public StoreObject<IMAPIFolder> {
  public:
    Folder(IMAPISession* session, std::int64_t storeId, std::int64_t folderId);

    std::int64_t FolderId() const { return folderId_; }

    HRESULT GetContentsTable(ULONG flags, LPMAPITABLE* table) override;
    HRESULT GetHierarchyTable(ULONG flags, LPMAPITABLE* table) override;

    HRESULT CreateMessage(LPCIID iid, ULONG flags, LPMESSAGE* message) override;
    HRESULT CopyMessages(LPENTRYLIST messages, LPCIID iid, LPVOID destinationFolder,
                         ULONG_PTR uiParam, LPMAPIPROGRESS progress, ULONG flags) override;
    HRESULT DeleteMessages(LPENTRYLIST messages, ULONG_PTR uiParam, LPMAPIPROGRESS progress,
                           ULONG flags) override;
    HRESULT SetReadFlags(LPENTRYLIST messages, ULONG_PTR uiParam, LPMAPIPROGRESS progress,
                         ULONG flags) override;

  private:
    bool Answers(REFIID riid) const override;
    HRESULT LoadProps(Database& db, PropMap* props) override;

    std::int64_t folderId_;
};

}  // namespace cemapi

// The messaging session: the stores table, opening stores and entries, logoff.
#pragma once

#include "mapi_object.h"

namespace cemapi {

class Session final : public MapiObject<IMAPISession> {
  public:
    Session();
    ~Session() override;

    HRESULT GetMsgStoresTable(ULONG flags, LPMAPITABLE* table) override;
    HRESULT OpenMsgStore(ULONG_PTR uiParam, ULONG entryIdSize, LPENTRYID entryId, LPCIID iid,
                         ULONG flags, LPMDB* store) override;
    HRESULT OpenEntry(ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG flags,
                      ULONG* objectType, LPUNKNOWN* object) override;
    HRESULT CompareEntryIDs(ULONG size1, LPENTRYID entryId1, ULONG size2, LPENTRYID entryId2,
                            ULONG flags, ULONG* result) override;
    HRESULT Logoff(ULONG_PTR uiParam, ULONG flags, ULONG reserved) override;

  private:
    bool Answers(REFIID riid) const override;
    bool loggedOff_ = false;
};

// Holds one reference on a session for an object that depends on it.
class SessionRef {
  public:
    explicit SessionRef(IMAPISession* session) : session_(session) { session_->AddRef(); }
    SessionRef(const SessionRef& other) : SessionRef(other.session_) {}
    SessionRef& operator=(const SessionRef&) = delete;
    ~SessionRef() { session_->Release(); }
    IMAPISession* get() const { return session_; }

  private:
    IMAPISession* session_;
};

// Compares two entry identifiers byte for byte.
HRESULT CompareEntryIds(ULONG size1, LPENTRYID entryId1, ULONG size2, LPENTRYID entryId2,
                        ULONG* result);

}  // namespace cemapi

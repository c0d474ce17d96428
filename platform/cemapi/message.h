// A message: its properties as read when it was opened plus the caller's changes, its
// recipients, its body as a stream, and saving it.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "mapi_object.h"
#include "prop_values.h"
#include "session.h"
#include "store_db.h"

namespace cemapi {

class Message final : public MapiObject<IMessage> {
  public:
    // A message of the database, loaded now; null if it does not exist (*failed false) or the
    // store fails the read (*failed true).
    static Message* Open(IMAPISession* session, std::int64_t messageId, bool* failed);
    // A new message of `folderId`, written at its first SaveChanges.
    static Message* CreateNew(IMAPISession* session, std::int64_t storeId, std::int64_t folderId);

    HRESULT SaveChanges(ULONG flags) override;
    HRESULT GetProps(LPSPropTagArray tags, ULONG flags, ULONG* count,
                     LPSPropValue* values) override;
    HRESULT GetPropList(ULONG flags, LPSPropTagArray* tags) override;
    HRESULT OpenProperty(ULONG tag, LPCIID iid, ULONG interfaceOptions, ULONG flags,
                         LPUNKNOWN* object) override;
    HRESULT SetProps(ULONG count, LPSPropValue values, LPSPropProblemArray* problems) override;
    HRESULT DeleteProps(LPSPropTagArray tags, LPSPropProblemArray* problems) override;

    HRESULT GetRecipientTable(ULONG flags, LPMAPITABLE* table) override;
    HRESULT ModifyRecipients(ULONG flags, LPADRLIST recipients) override;
    HRESULT SubmitMessage(ULONG flags) override;
    HRESULT SetReadFlag(ULONG flags) override;

    // A writable stream's text, handed back at its Commit.
    void PutStreamed(ULONG tag, std::vector<std::uint8_t> bytes);

  private:
    Message(IMAPISession* session, std::int64_t storeId, std::int64_t folderId);
    bool Answers(REFIID riid) const override;
    HRESULT SaveNew(Database& db);
    HRESULT SaveExisting(Database& db);
    void Reread(Database& db);

    SessionRef session_;
    std::int64_t storeId_;
    std::int64_t folderId_;
    std::int64_t id_ = 0;  // 0 until saved
    std::mutex lock_;
    PropMap props_;
    PropMap changed_;
    std::vector<ULONG> removed_;
    std::vector<PropMap> recipients_;
    bool recipientsChanged_ = false;
};

}  // namespace cemapi

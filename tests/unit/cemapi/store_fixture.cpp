// The message store test fixture.
#include "store_fixture.h"

#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "device/channel.h"
#include "device/mapi_buffers.h"
#include "device/message_store.h"
#include "device/profile.h"
#include "device/root.h"

namespace cemapi_test {

// Backs the message store tests: logs a fresh device on to the SMS store before a case, then logs
// off and compares the counts of live objects and buffers. The helpers reach the store through the
// MAPI interfaces and copy identifiers out as Bytes, so a result outlives the MAPI buffer it came
// from. Entry ids link them: MakeMessage and EntriesOf yield ids, OpenMessage and Move take them.
// An interface that a helper returns must be released by the case before TearDown counts.
Bytes BytesOf(const SBinary& binary) {
    return BytesOf(binary.cb, binary.lpb);
}

// A zero size or a null pointer gives an empty vector, which is how an id absent from a
// notification is recorded.
Bytes BytesOf(ULONG size, const void* data) {
    if (size == 0 || data == nullptr) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return Bytes(bytes, bytes + size);
}

std::string Hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // The high half comes first, so 0x2f becomes "2f"; shift and mask keep both indexes within the
    // sixteen digits.
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

HRESULT RecordingSink::QueryInterface(REFIID riid, void** object) {
    *object = nullptr;
    // An interface other than these two leaves the caller's pointer null.
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IMAPIAdviseSink)) {
        return E_NOINTERFACE;
    }
    *object = this;
    AddRef();
    return S_OK;
}

ULONG RecordingSink::OnNotify(ULONG count, LPNOTIFICATION notifications) {
    batchSizes.push_back(count);
    // Reads the object member of the notification union, so advise this sink only for events that
    // carry one. The ids are copied because the array belongs to the caller.
    for (ULONG i = 0; i < count; ++i) {
        const OBJECT_NOTIFICATION& obj = notifications[i].info.obj;
        seen.push_back(Seen{notifications[i].ulEventType, obj.ulObjType,
                            BytesOf(obj.cbEntryID, obj.lpEntryID),
                            BytesOf(obj.cbParentID, obj.lpParentID),
                            BytesOf(obj.cbOldParentID, obj.lpOldParentID)});
    }
    return 0;
}

bool PumpUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before each wait, so one that already holds returns true without
    // dispatching anything.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        device::WaitForChannel(50);
        device::DispatchPendingDatagrams();
    }
    return true;
}

void PumpPending() {
    // Has no condition to wait for, so it suits checks that nothing further arrives.
    for (int i = 0; i < 5; ++i) {
        device::WaitForChannel(20);
        device::DispatchPendingDatagrams();
    }
}

void StoreTest::SetUp() {
    setup_.profile = profile_.c_str();
    TempDeviceTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so it has to be looked for
    // here before the logon.
    if (HasFatalFailure()) return;
    // Taken before the logon, so buffers the logon leaves behind show up in TearDown's comparison.
    buffersBefore_ = device::LiveMapiBuffers();
    test_support::SmsLogon logon;
    const bool opened = test_support::LogonSms(&logon);
    // Both pointers are stored before the assertion, because TearDown also runs after a failed
    // SetUp and hands back whatever the logon gave.
    session_ = logon.session;
    store_ = logon.store;
    ASSERT_TRUE(opened) << "no logon to the SMS store";
}

void StoreTest::TearDown() {
    test_support::SmsLogon logon{session_, store_};
    EXPECT_TRUE(test_support::LogoffSms(&logon));
    session_ = nullptr;
    store_ = nullptr;
    // Counted after the logoff, when the fixture's own interfaces are given back, so one that a
    // case forgot to release is seen here.
    EXPECT_EQ(device::LiveMapiObjects(), 0);
    EXPECT_EQ(device::LiveMapiBuffers(), buffersBefore_);
    device::DetachProcess();
    TempDeviceTest::TearDown();
}

IMAPIFolder* StoreTest::OpenFolder(ULONG folderTag) {
    return test_support::OpenSpecialFolder(store_, folderTag);
}

Bytes StoreTest::FolderId(ULONG folderTag) {
    SizedSPropTagArray(1, tags) = {1, {folderTag}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    HRESULT hr =
        store_->GetProps(reinterpret_cast<LPSPropTagArray>(&tags), MAPI_UNICODE, &count, &values);
    Bytes id;
    // GetProps answers with a warning instead of S_OK when a value is missing, so only S_OK means
    // that the first value holds an id.
    if (hr == S_OK && count == 1) id = BytesOf(values[0].Value.bin);
    MAPIFreeBuffer(values);
    return id;
}

// The entry id is asked for only after a successful save. A folder that does not open, or a failed
// create, save or id read, gives an empty result.
Bytes StoreTest::MakeMessage(ULONG folderTag, std::u16string_view subject,
                             const std::vector<std::u16string>& recipients,
                             const std::u16string* body) {
    IMAPIFolder* folder = OpenFolder(folderTag);
    if (folder == nullptr) return {};
    IMessage* message = nullptr;
    Bytes id;
    if (folder->CreateMessage(nullptr, 0, &message) == S_OK) {
        // lpszW is not const, so the texts are copied into strings that live until SetProps has
        // returned.
        std::u16string text(subject);
        SPropValue props[2] = {};
        props[0].ulPropTag = PR_SUBJECT_W;
        props[0].Value.lpszW = text.data();
        ULONG count = 1;
        std::u16string bodyText;
        if (body != nullptr) {
            bodyText = *body;
            props[1].ulPropTag = PR_BODY_W;
            props[1].Value.lpszW = bodyText.data();
            count = 2;
        }
        message->SetProps(count, props, nullptr);
        if (!recipients.empty()) {
            std::vector<std::u16string> addresses = recipients;
            std::vector<SPropValue> values(2 * addresses.size());
            LPADRLIST list = nullptr;
            // CbNewADRLIST covers the header and one entry per recipient. Each row gets an
            // allocation of its own because FreePadrlist frees the rows one by one and then the
            // list.
            MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(addresses.size())),
                               reinterpret_cast<void**>(&list));
            list->cEntries = static_cast<ULONG>(addresses.size());
            for (std::size_t i = 0; i < addresses.size(); ++i) {
                LPSPropValue row = nullptr;
                MAPIAllocateBuffer(2 * sizeof(SPropValue), reinterpret_cast<void**>(&row));
                row[0].ulPropTag = PR_EMAIL_ADDRESS_W;
                // Points into addresses, which must outlive ModifyRecipients; FreePadrlist frees
                // the row but not this text.
                row[0].Value.lpszW = addresses[i].data();
                row[1].ulPropTag = PR_RECIPIENT_TYPE;
                row[1].Value.l = MAPI_TO;
                list->aEntries[i] = ADRENTRY{0, 2, row};
            }
            message->ModifyRecipients(0, list);
            FreePadrlist(list);
        }
        if (message->SaveChanges(0) == S_OK) {
            SizedSPropTagArray(1, tags) = {1, {PR_ENTRYID}};
            ULONG n = 0;
            LPSPropValue values = nullptr;
            if (message->GetProps(reinterpret_cast<LPSPropTagArray>(&tags), MAPI_UNICODE, &n,
                                  &values) == S_OK) {
                id = BytesOf(values[0].Value.bin);
            }
            MAPIFreeBuffer(values);
        }
        message->Release();
    }
    folder->Release();
    return id;
}

// The cast relies on the id naming a message, since the type that OpenEntry reports is not
// compared.
IMessage* StoreTest::OpenMessage(const Bytes& entryId) {
    LPUNKNOWN object = nullptr;
    ULONG type = 0;
    Bytes id = entryId;
    if (store_->OpenEntry(static_cast<ULONG>(id.size()), reinterpret_cast<LPENTRYID>(id.data()),
                          nullptr, MAPI_BEST_ACCESS, &type, &object) != S_OK) {
        return nullptr;
    }
    return static_cast<IMessage*>(object);
}

std::vector<Bytes> StoreTest::EntriesOf(ULONG folderTag) {
    std::vector<Bytes> entries;
    IMAPIFolder* folder = OpenFolder(folderTag);
    if (folder == nullptr) return entries;
    IMAPITable* table = nullptr;
    if (folder->GetContentsTable(0, &table) == S_OK) {
        SizedSPropTagArray(1, columns) = {1, {PR_ENTRYID}};
        table->SetColumns(reinterpret_cast<LPSPropTagArray>(&columns), 0);
        for (;;) {
            LPSRowSet rows = nullptr;
            if (table->QueryRows(1, 0, &rows) != S_OK) break;
            // An empty row set marks the end of the table and is itself allocated, so it is freed
            // before the loop stops.
            bool end = rows->cRows != 1;
            if (!end) entries.push_back(BytesOf(rows->aRow[0].lpProps[0].Value.bin));
            FreeProws(rows);
            if (end) break;
        }
        table->Release();
    }
    folder->Release();
    return entries;
}

// One CopyMessages call serves both purposes: MESSAGE_MOVE moves the message, flags of zero copy
// it and leave the original.
HRESULT StoreTest::Move(const Bytes& entryId, ULONG fromTag, ULONG toTag, ULONG flags) {
    IMAPIFolder* from = OpenFolder(fromTag);
    IMAPIFolder* to = OpenFolder(toTag);
    Bytes id = entryId;
    SBinary binary{static_cast<ULONG>(id.size()), id.data()};
    ENTRYLIST list{1, &binary};
    HRESULT hr = from->CopyMessages(&list, nullptr, to, 0, nullptr, flags);
    to->Release();
    from->Release();
    return hr;
}

}  // namespace cemapi_test

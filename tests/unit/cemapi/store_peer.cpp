// A device process for the notification tests. Usage:
//   cemapi_store_peer subscribe OUTPUT READY COUNT
//       subscribes to the whole SMS store (created, deleted, modified, moved), creates READY,
//       and writes one line per notification to OUTPUT ("event type entry parent oldparent",
//       identifiers in hex) until COUNT have come; exits 0, or 3 after 30 s without any.
//   cemapi_store_peer mover COUNT
//       creates one message in Drafts and moves it COUNT times between Drafts and Deleted
//       Items; exits 0, or 4 when a call fails.
//   cemapi_store_peer send
//       creates one message in Drafts, moves it to the Outbox and exits at once.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "cemapi.h"
#include "device/channel.h"
#include "device/profile.h"

namespace {

std::string Hex(ULONG size, const void* data) {
    static const char digits[] = "0123456789abcdef";
    std::string text = size == 0 ? "-" : "";
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (ULONG i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

class LoggingSink final : public IMAPIAdviseSink {
  public:
    explicit LoggingSink(const char* path) : out_(path) {}
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    ULONG OnNotify(ULONG count, LPNOTIFICATION notifications) override {
        for (ULONG i = 0; i < count; ++i) {
            const OBJECT_NOTIFICATION& obj = notifications[i].info.obj;
            out_ << notifications[i].ulEventType << ' ' << obj.ulObjType << ' '
                 << Hex(obj.cbEntryID, obj.lpEntryID) << ' ' << Hex(obj.cbParentID, obj.lpParentID)
                 << ' ' << Hex(obj.cbOldParentID, obj.lpOldParentID) << '\n';
            ++seen;
        }
        out_.flush();
        return 0;
    }
    long seen = 0;

  private:
    std::ofstream out_;
};

struct Logon {
    IMAPISession* session = nullptr;
    IMsgStore* store = nullptr;
};

bool OpenSmsStore(Logon& logon) {
    if (MAPIInitialize(nullptr) != S_OK ||
        MAPILogonEx(0, nullptr, nullptr, 0, &logon.session) != S_OK) {
        return false;
    }
    IMAPITable* table = nullptr;
    if (logon.session->GetMsgStoresTable(MAPI_UNICODE, &table) != S_OK) return false;
    std::u16string wanted = device::CurrentProfile().smsStore;
    for (;;) {
        LPSRowSet rows = nullptr;
        if (table->QueryRows(1, 0, &rows) != S_OK || rows->cRows != 1) {
            FreeProws(rows);
            break;
        }
        const SPropValue* props = rows->aRow[0].lpProps;
        if (logon.store == nullptr && props[1].Value.lpszW == wanted) {
            ULONG type = 0;
            LPUNKNOWN object = nullptr;
            if (logon.session->OpenEntry(props[0].Value.bin.cb,
                                         reinterpret_cast<LPENTRYID>(props[0].Value.bin.lpb),
                                         nullptr, MAPI_BEST_ACCESS, &type, &object) == S_OK) {
                logon.store = static_cast<IMsgStore*>(object);
            }
        }
        FreeProws(rows);
    }
    table->Release();
    return logon.store != nullptr;
}

void Close(Logon& logon) {
    if (logon.store != nullptr) logon.store->Release();
    if (logon.session != nullptr) {
        logon.session->Logoff(0, 0, 0);
        logon.session->Release();
    }
    MAPIUninitialize();
}

IMAPIFolder* OpenFolder(IMsgStore* store, ULONG tag) {
    SizedSPropTagArray(1, tags) = {1, {tag}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    IMAPIFolder* folder = nullptr;
    if (store->GetProps(reinterpret_cast<LPSPropTagArray>(&tags), MAPI_UNICODE, &count, &values) ==
        S_OK) {
        ULONG type = 0;
        LPUNKNOWN object = nullptr;
        if (store->OpenEntry(values[0].Value.bin.cb,
                             reinterpret_cast<LPENTRYID>(values[0].Value.bin.lpb), nullptr,
                             MAPI_BEST_ACCESS, &type, &object) == S_OK) {
            folder = static_cast<IMAPIFolder*>(object);
        }
    }
    MAPIFreeBuffer(values);
    return folder;
}

int Subscribe(const char* output, const char* ready, long count) {
    Logon logon;
    if (!OpenSmsStore(logon)) return 2;
    LoggingSink sink(output);
    ULONG connection = 0;
    if (logon.store->Advise(0, nullptr, 0x3C, &sink, &connection) != S_OK) return 2;
    std::ofstream(ready) << "ready\n";
    auto last = std::chrono::steady_clock::now();
    long before = 0;
    while (sink.seen < count) {
        device::WaitForChannel(100);
        device::DispatchPendingDatagrams();
        auto now = std::chrono::steady_clock::now();
        if (sink.seen != before) {
            before = sink.seen;
            last = now;
        } else if (now - last > std::chrono::seconds(30)) {
            return 3;
        }
    }
    logon.store->Unadvise(connection);
    Close(logon);
    return 0;
}

int Mover(long count) {
    Logon logon;
    if (!OpenSmsStore(logon)) return 4;
    IMAPIFolder* drafts = OpenFolder(logon.store, PR_CE_IPM_DRAFTS_ENTRYID);
    IMAPIFolder* deleted = OpenFolder(logon.store, PR_IPM_WASTEBASKET_ENTRYID);
    IMessage* message = nullptr;
    if (drafts == nullptr || deleted == nullptr ||
        drafts->CreateMessage(nullptr, 0, &message) != S_OK || message->SaveChanges(0) != S_OK) {
        return 4;
    }
    SizedSPropTagArray(1, tags) = {1, {PR_ENTRYID}};
    ULONG n = 0;
    LPSPropValue id = nullptr;
    if (message->GetProps(reinterpret_cast<LPSPropTagArray>(&tags), MAPI_UNICODE, &n, &id) !=
        S_OK) {
        return 4;
    }
    ENTRYLIST list{1, &id[0].Value.bin};
    int status = 0;
    for (long i = 0; i < count && status == 0; ++i) {
        IMAPIFolder* from = i % 2 == 0 ? drafts : deleted;
        IMAPIFolder* to = i % 2 == 0 ? deleted : drafts;
        if (from->CopyMessages(&list, nullptr, to, 0, nullptr, MESSAGE_MOVE) != S_OK) status = 4;
    }
    MAPIFreeBuffer(id);
    message->Release();
    drafts->Release();
    deleted->Release();
    Close(logon);
    return status;
}

int QueueAndLeave() {
    Logon logon;
    if (!OpenSmsStore(logon)) return 4;
    IMAPIFolder* drafts = OpenFolder(logon.store, PR_CE_IPM_DRAFTS_ENTRYID);
    IMAPIFolder* outbox = OpenFolder(logon.store, PR_IPM_OUTBOX_ENTRYID);
    IMessage* message = nullptr;
    if (drafts == nullptr || outbox == nullptr ||
        drafts->CreateMessage(nullptr, 0, &message) != S_OK || message->SaveChanges(0) != S_OK) {
        return 4;
    }
    SizedSPropTagArray(1, tags) = {1, {PR_ENTRYID}};
    ULONG n = 0;
    LPSPropValue id = nullptr;
    int status = 4;
    if (message->GetProps(reinterpret_cast<LPSPropTagArray>(&tags), MAPI_UNICODE, &n, &id) ==
        S_OK) {
        ENTRYLIST list{1, &id[0].Value.bin};
        if (drafts->CopyMessages(&list, nullptr, outbox, 0, nullptr, MESSAGE_MOVE) == S_OK)
            status = 0;
    }
    MAPIFreeBuffer(id);
    message->Release();
    drafts->Release();
    outbox->Release();
    Close(logon);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "subscribe" && argc == 5) return Subscribe(argv[2], argv[3], std::atol(argv[4]));
    if (mode == "mover" && argc == 3) return Mover(std::atol(argv[2]));
    if (mode == "send" && argc == 2) return QueueAndLeave();
    std::fprintf(stderr,
                 "usage: cemapi_store_peer subscribe OUTPUT READY COUNT | mover COUNT | send\n");
    return 64;
}

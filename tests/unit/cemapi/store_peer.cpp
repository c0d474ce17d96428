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
#include "sms_logon.h"
#include "stack_sink.h"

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

class LoggingSink final : public test_support::StackSink {
  public:
    explicit LoggingSink(const char* path) : out_(path) {}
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

int Subscribe(const char* output, const char* ready, long count) {
    test_support::SmsLogon logon;
    if (!test_support::LogonSms(&logon)) return 2;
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
    test_support::LogoffSms(&logon);
    return 0;
}

// A new saved message in `folder`: its PR_ENTRYID value (for MAPIFreeBuffer), or null.
LPSPropValue NewMessageId(IMAPIFolder* folder) {
    IMessage* message = nullptr;
    if (folder->CreateMessage(nullptr, 0, &message) != S_OK) return nullptr;
    SizedSPropTagArray(1, tags) = {1, {PR_ENTRYID}};
    ULONG count = 0;
    LPSPropValue id = nullptr;
    if (message->SaveChanges(0) != S_OK ||
        message->GetProps(reinterpret_cast<LPSPropTagArray>(&tags), MAPI_UNICODE, &count, &id) !=
            S_OK) {
        MAPIFreeBuffer(id);
        id = nullptr;
    }
    message->Release();
    return id;
}

// Creates one message in Drafts and moves it `moves` times, to the folder `otherTag` and back
// in turn; 0, or 4 when a call fails.
int MakeAndMove(ULONG otherTag, long moves) {
    test_support::SmsLogon logon;
    if (!test_support::LogonSms(&logon)) return 4;
    IMAPIFolder* drafts = test_support::OpenSpecialFolder(logon.store, PR_CE_IPM_DRAFTS_ENTRYID);
    IMAPIFolder* other = test_support::OpenSpecialFolder(logon.store, otherTag);
    LPSPropValue id = drafts != nullptr && other != nullptr ? NewMessageId(drafts) : nullptr;
    int status = id == nullptr ? 4 : 0;
    for (long i = 0; i < moves && status == 0; ++i) {
        ENTRYLIST list{1, &id[0].Value.bin};
        IMAPIFolder* from = i % 2 == 0 ? drafts : other;
        IMAPIFolder* to = i % 2 == 0 ? other : drafts;
        if (from->CopyMessages(&list, nullptr, to, 0, nullptr, MESSAGE_MOVE) != S_OK) status = 4;
    }
    MAPIFreeBuffer(id);
    if (drafts != nullptr) drafts->Release();
    if (other != nullptr) other->Release();
    test_support::LogoffSms(&logon);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "subscribe" && argc == 5) return Subscribe(argv[2], argv[3], std::atol(argv[4]));
    if (mode == "mover" && argc == 3)
        return MakeAndMove(PR_IPM_WASTEBASKET_ENTRYID, std::atol(argv[2]));
    if (mode == "send" && argc == 2) return MakeAndMove(PR_IPM_OUTBOX_ENTRYID, 1);
    std::fprintf(stderr,
                 "usage: cemapi_store_peer subscribe OUTPUT READY COUNT | mover COUNT | send\n");
    return 64;
}

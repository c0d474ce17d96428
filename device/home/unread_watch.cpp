// The store watch of unread_watch.h: one sink for the program's life, which asks for no other
// interface and is not reference counted (the store holds it only while the watch is on).
#include "unread_watch.h"

namespace {

constexpr ULONG kWatchedEvents =
    fnevObjectCreated | fnevObjectDeleted | fnevObjectModified | fnevObjectMoved | fnevObjectCopied;

class ChangeSink : public IMAPIAdviseSink {
  public:
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    ULONG OnNotify(ULONG, LPNOTIFICATION) override {
        if (!posted_ && window_ != nullptr) posted_ = PostMessageW(window_, message_, 0, 0) != 0;
        return 0;
    }

    void Watch(HWND window, UINT message) {
        window_ = window;
        message_ = message;
        posted_ = false;
    }
    void Seen() { posted_ = false; }

  private:
    HWND window_ = nullptr;
    UINT message_ = 0;
    bool posted_ = false;  // a posted message not yet handled
};

ChangeSink sink;
IMsgStore* watched = nullptr;
ULONG connection = 0;

}  // namespace

bool WatchStoreChanges(IMsgStore* store, HWND window, UINT message) {
    StopWatchingStore();
    if (store == nullptr) return false;
    sink.Watch(window, message);
    if (store->Advise(0, nullptr, kWatchedEvents, &sink, &connection) != S_OK) return false;
    watched = store;
    return true;
}

void ChangesSeen() {
    sink.Seen();
}

void StopWatchingStore() {
    if (watched != nullptr) watched->Unadvise(connection);
    watched = nullptr;
    connection = 0;
}

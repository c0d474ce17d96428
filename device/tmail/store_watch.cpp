// The store watch: a notification sink that lives as long as the process and posts to a window.
#include "store_watch.h"

#include "sms_messages.h"

namespace {

class ChangeSink : public IMAPIAdviseSink {
  public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IMAPIAdviseSink) && !IsEqualIID(riid, IID_IUnknown)) {
            return E_NOINTERFACE;
        }
        *object = this;
        return S_OK;
    }
    // The sink is a process-wide object: references do not end it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    ULONG OnNotify(ULONG, LPNOTIFICATION) override {
        if (window != nullptr && !posted) posted = PostMessageW(window, message, 0, 0) != FALSE;
        return 0;
    }

    HWND window = nullptr;
    UINT message = 0;
    bool posted = false;
    ULONG connection = 0;
};

ChangeSink sink;

constexpr ULONG kMessageEvents =
    fnevObjectCreated | fnevObjectDeleted | fnevObjectModified | fnevObjectMoved;

}  // namespace

bool WatchSmsStore(HWND window, UINT message) {
    IMsgStore* store = SmsStore();
    if (store == nullptr) return false;
    sink.window = window;
    sink.message = message;
    return store->Advise(0, nullptr, kMessageEvents, &sink, &sink.connection) == S_OK;
}

void SmsStoreChangeHandled() {
    sink.posted = false;
}

void StopWatchingSmsStore() {
    if (sink.connection != 0 && SmsStore() != nullptr) SmsStore()->Unadvise(sink.connection);
    sink.connection = 0;
    sink.window = nullptr;
}

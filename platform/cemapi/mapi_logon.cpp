// MAPIInitialize, MAPILogonEx and MAPIUninitialize. Initialisation is counted per process;
// a logon needs at least one initialisation that has not been undone.
#include <mutex>

#include "cemapi.h"
#include "change_delivery.h"
#include "session.h"
#include "store_db.h"

namespace {

std::mutex initLock;
long initCount = 0;

}  // namespace

HRESULT MAPIInitialize(LPVOID) {
    std::lock_guard guard(initLock);
    ++initCount;
    return S_OK;
}

HRESULT MAPILogonEx(ULONG_PTR, LPWSTR, LPWSTR, FLAGS, LPMAPISESSION* session) {
    if (session == nullptr) return MAPI_E_INVALID_PARAMETER;
    *session = nullptr;
    {
        std::lock_guard guard(initLock);
        if (initCount == 0) return MAPI_E_NOT_INITIALIZED;
    }
    if (cemapi::Db() == nullptr || !cemapi::EnsureDeviceProcess()) return MAPI_E_LOGON_FAILED;
    *session = new cemapi::Session();
    return S_OK;
}

void MAPIUninitialize() {
    std::lock_guard guard(initLock);
    if (initCount > 0) --initCount;
}

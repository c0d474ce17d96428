// The tests' names for the device's SMS store logon (device/sms_logon/sms_store_logon.h), the
// one the device's own programs use.
#pragma once

#include <string_view>

#include "sms_store_logon.h"

namespace test_support {

using SmsLogon = SmsStoreLogon;

inline bool LogonSms(SmsLogon* logon, std::u16string_view storeName = {}) {
    return LogonSmsStore(logon, storeName);
}

inline bool LogoffSms(SmsLogon* logon) {
    return LogoffSmsStore(logon);
}

inline IMAPIFolder* OpenSpecialFolder(IMsgStore* store, ULONG folderTag) {
    return OpenSmsSpecialFolder(store, folderTag);
}

}  // namespace test_support

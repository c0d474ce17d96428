// Device profiles: what kind of phone a device root stands for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "windef.h"

namespace device {

struct Profile {
    std::string name;             // e.g. "smartphone5" (the default), "pocketpc4-192", "unknown"
    std::u16string platformType;  // SPI_GETPLATFORMTYPE text: u"Smartphone", u"PocketPC", ...
    DWORD osMajor = 5;
    DWORD osMinor = 1;
    DWORD osBuild = 0;
    int screenWidth = 240;
    int screenHeight = 320;
    int dpi = 96;         // LOGPIXELSX and LOGPIXELSY
    int colorDepth = 16;  // BITSPIXEL: the 65,536-colour screens of these phones
    int captionHeight = 26;
    int softKeyBarHeight = 26;
    std::vector<std::u16string> stores;  // message stores, in table order
    std::u16string smsStore;             // the store that holds SMS: u"SMS", or u".DEFAULT"
    bool smsTextInBody = false;  // true where the SMS text lives in the body, not the subject
    int smsSendDelayMs = 500;    // how long the transport takes to send one message
    std::string locale = "en-US";
};

// Every known profile, the default first.
const std::vector<Profile>& KnownProfiles();
std::optional<Profile> FindProfile(std::string_view name);

// The profile of the current device root (device::Root()).
const Profile& CurrentProfile();

}  // namespace device

// devicectl profile: shows the device's profile, or the known profiles.
#include <cstdio>

#include "device/profile.h"
#include "device/utf16.h"
#include "verb_registry.h"

namespace {

// Prints the current device's profile as labelled lines, or with --list one line for each known
// profile. Both forms only read profile data, converting its UTF-16 fields to UTF-8 for printf.
// The single profile is looked up only after the arguments are accepted, so --list never asks for
// the current one.
void PrintProfile(const device::Profile& p) {
    std::string stores;
    for (const auto& store : p.stores) {
        // The separator goes before each store but the first, so the list has no trailing comma
        // and stays empty when there are no stores.
        stores += (stores.empty() ? "" : ", ") + device::ToUtf8(store);
    }
    std::printf("name:          %s\n", p.name.c_str());
    // The temporary string from ToUtf8 lives until the end of the full expression, so its c_str()
    // stays valid throughout the call.
    std::printf("platform:      %s\n", device::ToUtf8(p.platformType).c_str());
    std::printf("os version:    %u.%u.%u\n", p.osMajor, p.osMinor, p.osBuild);
    std::printf("screen:        %d x %d at %d dpi\n", p.screenWidth, p.screenHeight, p.dpi);
    std::printf("caption:       %d\n", p.captionHeight);
    std::printf("soft-key bar:  %d\n", p.softKeyBarHeight);
    std::printf("stores:        %s\n", stores.c_str());
    std::printf("sms store:     %s\n", device::ToUtf8(p.smsStore).c_str());
    std::printf("sms text in:   %s\n", p.smsTextInBody ? "body" : "subject");
    std::printf("send delay:    %d ms\n", p.smsSendDelayMs);
    std::printf("locale:        %s\n", p.locale.c_str());
}

int RunProfile(const std::vector<std::string>& args) {
    using namespace devicectl;
    if (WantsHelp(args)) {
        PrintVerbHelp("profile [--list]",
                      "Shows the profile of the device: platform type, OS version, screen, and\n"
                      "the message stores. --list names every known profile instead.\n");
        return kExitSuccess;
    }
    // --list counts only as the sole argument; with another word beside it, the check below
    // refuses the command.
    if (args.size() == 1 && args[0] == "--list") {
        for (const device::Profile& p : device::KnownProfiles()) {
            std::printf("%-16s %s %u.%u, %d dpi\n", p.name.c_str(),
                        device::ToUtf8(p.platformType).c_str(), p.osMajor, p.osMinor, p.dpi);
        }
        return kExitSuccess;
    }
    if (!args.empty()) return UsageError("profile", "unexpected argument \"" + args[0] + "\"");
    PrintProfile(device::CurrentProfile());
    return kExitSuccess;
}

devicectl::VerbRegistrar registrar({"profile", "show the device's profile", RunProfile});

}  // namespace

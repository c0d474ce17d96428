// devicectl init: creates the device, or gives an existing one another profile.
#include <cstdio>

#include "device/profile.h"
#include "device/root.h"
#include "verb_registry.h"

namespace {

// Turns the arguments into a profile name, checks it against the known profiles and passes it with
// an absolute root path to device::CreateDevice, which does the work on disk. Nothing is created
// until the whole command line and the name have been accepted.
std::string KnownProfileNames() {
    std::string names;
    for (const device::Profile& profile : device::KnownProfiles()) {
        names += (names.empty() ? "" : ", ") + profile.name;
    }
    return names;
}

int RunInit(const std::vector<std::string>& args) {
    using namespace devicectl;
    if (WantsHelp(args)) {
        PrintVerbHelp("init [--profile NAME]",
                      "Creates the device at its root (file system, clock, run-time state) with\n"
                      "the named profile; on an existing device, only the profile is replaced.\n"
                      "A device is made only in a new or empty directory.\n"
                      "The default profile is the first of the known ones.\n");
        std::printf("\nknown profiles: %s\n", KnownProfileNames().c_str());
        return kExitSuccess;
    }
    // The default stands until an option replaces it; front() requires that at least one profile
    // is known.
    std::string profile = device::KnownProfiles().front().name;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A trailing --profile without a name fails the second test and is reported as an
        // unexpected argument. When the option is repeated, the last name wins.
        if (args[i] == "--profile" && i + 1 < args.size()) {
            profile = args[++i];
        } else {
            return UsageError("init", "unexpected argument \"" + args[i] + "\"");
        }
    }
    if (!device::FindProfile(profile)) {
        return UsageError(
            "init", "unknown profile \"" + profile + "\"; known profiles: " + KnownProfileNames());
    }
    // The root as named, not device::Root(): that would make a default device first.
    const std::filesystem::path root =
        std::filesystem::absolute(device::DefaultRootPath()).lexically_normal();
    std::string error;
    if (!device::CreateDevice(root, profile, &error)) return Fail("init", error);
    std::printf("device at %s, profile %s\n", root.c_str(), profile.c_str());
    return kExitSuccess;
}

devicectl::VerbRegistrar registrar({"init", "create the device, or change its profile", RunInit});

}  // namespace

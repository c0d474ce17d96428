// devicectl install: links a host program into the device file system.
#include <cstdio>

#include "device/install.h"
#include "device/utf16.h"
#include "verb_registry.h"

namespace {

// Splits the arguments into options and two positional words, then lets device::InstallProgram
// make the link and return the device path, which is printed alone on stdout so that a script can
// pass it on to run. Options may stand before, between or after the positional words.
int RunInstall(const std::vector<std::string>& args) {
    using namespace devicectl;
    if (WantsHelp(args)) {
        PrintVerbHelp(
            "install PROGRAM DEVICE-DIR [--name NAME]",
            "Makes the host executable PROGRAM part of the device: a link to it in the\n"
            "device directory DEVICE-DIR (created if needed), named NAME or like the\n"
            "program; the name ends in .exe and holds no \\ or /, so that run can start\n"
            "it. Prints the device path to start it by.\n\n"
            "example: devicectl install build/app/Quorvel.exe '\\Program Files\\Quorvel'\n");
        return kExitSuccess;
    }
    std::vector<std::string> positional;
    std::string name;
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Only the first -- ends the options; from then on each word is positional, even one that
        // starts with two dashes or is a second --.
        if (options && args[i] == "--") {
            options = false;
        } else if (options && args[i] == "--name" && i + 1 < args.size()) {
            name = args[++i];
        } else if (options && args[i].starts_with("--")) {
            return UsageError("install", "unknown option " + args[i]);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) return UsageError("install", "needs PROGRAM and DEVICE-DIR");
    // An empty name here means that --name was not given.
    std::string error;
    const auto installed =
        device::InstallProgram(positional[0], device::ToUtf16(positional[1]), name, &error);
    if (!installed) return Fail("install", error);
    std::printf("%s\n", device::ToUtf8(*installed).c_str());
    return kExitSuccess;
}

devicectl::VerbRegistrar registrar({"install", "install a host program into the device",
                                    RunInstall});

}  // namespace

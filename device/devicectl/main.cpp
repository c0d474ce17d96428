// devicectl: the device's control tool. `devicectl [--root DIR] VERB [ARGS...]`; the device
// root is DIR, else $DEVICE_ROOT, else the default device.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "device/root.h"
#include "verb_registry.h"

namespace {

// Reads the tool's own options, finds the verb among the registered ones, makes sure there is a
// device for it to work on and runs it with the remaining words. Its result becomes the exit code.
// The root must be settled before the device check and the verb, since both depend on it.
void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: devicectl [--root DIR] VERB [ARGS...]\n\n"
                 "Controls a device: its root is DIR, else $DEVICE_ROOT, else the default "
                 "device.\n\nverbs:\n");
    for (const devicectl::Verb& verb : devicectl::RegisteredVerbs()) {
        std::fprintf(out, "  %-10s %s\n", verb.name, verb.summary);
    }
    std::fprintf(out, "\n'devicectl VERB --help' tells more about one verb.\n");
}

// The root goes to two places: the environment, which child processes inherit, and the device
// library of this process. It is made absolute first, so a later change of directory cannot alter
// its meaning.
void UseRootDirectory(const std::string& dir) {
    const std::filesystem::path root = std::filesystem::absolute(dir).lexically_normal();
    ::setenv("DEVICE_ROOT", root.c_str(), 1);
    device::UseRoot(root);
}

// Every verb but init works on a device that exists: a directory named by --root or
// $DEVICE_ROOT must be one already; the default device is made on first use. False with the
// reason on stderr.
bool DeviceIsThere(bool named) {
    const std::filesystem::path root =
        std::filesystem::absolute(device::DefaultRootPath()).lexically_normal();
    const device::RootInspection inspection = device::InspectRoot(root);
    if (inspection.kind == device::RootKind::kRefused) {
        std::fprintf(stderr, "devicectl: %s\n", inspection.reason.c_str());
        return false;
    }
    // A vacant root passes when nobody named it, because the default device may be made on first
    // use; a named one is more likely a mistyped path and is refused.
    if (inspection.kind == device::RootKind::kVacant && named) {
        std::fprintf(stderr,
                     "devicectl: %s is not a device\n(create one with: devicectl --root '%s' "
                     "init)\n",
                     root.c_str(), root.c_str());
        return false;
    }
    const std::string fault = device::RootFault();
    if (!fault.empty()) std::fprintf(stderr, "devicectl: %s\n", fault.c_str());
    return fault.empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    const char* environmentRoot = std::getenv("DEVICE_ROOT");
    // A DEVICE_ROOT that is set but empty counts as not named.
    bool named = environmentRoot != nullptr && *environmentRoot != 0;
    std::size_t i = 0;
    // Stops at the first word without a leading dash, leaving the verb's own options alone. With
    // "--root d ps --json", i skips d and ends at 2, so the verb is ps and its arguments are just
    // --json.
    for (; i < words.size() && words[i].starts_with("-"); ++i) {
        if (words[i] == "--help" || words[i] == "-h") {
            PrintUsage(stdout);
            return devicectl::kExitSuccess;
        }
        if (words[i] == "--root") {
            if (i + 1 == words.size() || words[i + 1].empty()) {
                std::fprintf(stderr, "devicectl: --root needs a directory\n\n");
                PrintUsage(stderr);
                return devicectl::kExitUsage;
            }
            UseRootDirectory(words[++i]);
            named = true;
            continue;
        }
        std::fprintf(stderr, "devicectl: unknown option %s\n\n", words[i].c_str());
        PrintUsage(stderr);
        return devicectl::kExitUsage;
    }
    if (i == words.size()) {
        std::fprintf(stderr, "devicectl: no verb given\n\n");
        PrintUsage(stderr);
        return devicectl::kExitUsage;
    }
    const devicectl::Verb* verb = devicectl::FindVerb(words[i]);
    if (!verb) {
        std::fprintf(stderr, "devicectl: unknown verb \"%s\"\n\n", words[i].c_str());
        PrintUsage(stderr);
        return devicectl::kExitUsage;
    }
    const std::vector<std::string> args(words.begin() + static_cast<long>(i) + 1, words.end());
    const bool makesDevice = std::string_view(verb->name) == "init";
    // init is exempt because it makes the device, and a request for help because it needs none;
    // the order of the tests keeps DeviceIsThere from running in either case.
    if (!makesDevice && !devicectl::WantsHelp(args) && !DeviceIsThere(named)) {
        return devicectl::kExitFailure;
    }
    return verb->run(args);
}

// devicectl: the device's control tool. `devicectl [--root DIR] VERB [ARGS...]`; the device
// root is DIR, else $DEVICE_ROOT, else the default device.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/root.h"
#include "verb_registry.h"

namespace {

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

void UseRootDirectory(const std::string& dir) {
    const std::filesystem::path root = std::filesystem::absolute(dir).lexically_normal();
    ::setenv("DEVICE_ROOT", root.c_str(), 1);
    device::UseRoot(root);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    std::size_t i = 0;
    for (; i < words.size() && words[i].starts_with("-"); ++i) {
        if (words[i] == "--help" || words[i] == "-h") {
            PrintUsage(stdout);
            return devicectl::kExitSuccess;
        }
        if (words[i] == "--root" && i + 1 < words.size()) {
            UseRootDirectory(words[++i]);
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
    return verb->run(
        std::vector<std::string>(words.begin() + static_cast<long>(i) + 1, words.end()));
}

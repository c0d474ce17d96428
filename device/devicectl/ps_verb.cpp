// devicectl ps: lists the device's live processes, as a table or as JSON.
#include <cstdio>
#include <string>

#include "device/channel.h"
#include "device/utf16.h"
#include "verb_registry.h"

namespace {

// Takes one snapshot of the device's processes and prints it as a table or as a JSON array. Both
// forms derive the name from the device path by cutting after the last backslash, so
// \Windows\tmail.exe is shown as tmail.exe, and a path without a backslash is shown whole.
std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    // Read as unsigned, so that UTF-8 bytes from 0x80 up are not negative and mistaken for control
    // characters; they are copied unchanged.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void PrintJson(const std::vector<device::ProcessInfo>& processes) {
    std::printf("[");
    for (std::size_t i = 0; i < processes.size(); ++i) {
        const std::string path = device::ToUtf8(processes[i].exePath);
        // The comma is written before each object but the first, since JSON allows none after the
        // last.
        std::printf("%s\n  {\"pid\": %u, \"name\": %s, \"path\": %s}", i ? "," : "",
                    processes[i].pid, JsonString(FileName(path)).c_str(), JsonString(path).c_str());
    }
    // An empty list closes on the same line and gives [].
    std::printf("%s]\n", processes.empty() ? "" : "\n");
}

int RunPs(const std::vector<std::string>& args) {
    using namespace devicectl;
    if (WantsHelp(args)) {
        PrintVerbHelp("ps [--json]",
                      "Lists the device's live processes: process id, executable name and device\n"
                      "path. --json prints an array of {\"pid\", \"name\", \"path\"} objects.\n");
        return kExitSuccess;
    }
    const bool json = args.size() == 1 && args[0] == "--json";
    if (!args.empty() && !json) return UsageError("ps", "unexpected argument \"" + args[0] + "\"");
    const auto processes = device::ListProcesses();
    if (json) {
        PrintJson(processes);
        return kExitSuccess;
    }
    std::printf("%-8s %-20s %s\n", "PID", "NAME", "PATH");
    for (const auto& process : processes) {
        const std::string path = device::ToUtf8(process.exePath);
        std::printf("%-8u %-20s %s\n", process.pid, FileName(path).c_str(), path.c_str());
    }
    return kExitSuccess;
}

devicectl::VerbRegistrar registrar({"ps", "list the device's processes", RunPs});

}  // namespace

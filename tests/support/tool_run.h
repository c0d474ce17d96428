// Runs a host program (devicectl, a test's helper process) to its end, as a shell would: the
// words as its arguments, `input` on its standard input, this process's environment (and so
// the DEVICE_ROOT of a TempDevice), its standard output and error kept.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct ToolRun {
    int status = -1;  // the exit status; -1 when it could not start or did not exit normally
    std::string out;
    std::string err;
};

// words[0] is the program's path. The streams pass through files in `scratch`.
ToolRun RunTool(std::vector<std::string> words, const std::filesystem::path& scratch,
                const std::string& input = {});

}  // namespace test_support

// RunTool: posix_spawn with the three streams redirected to files.
#include "tool_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

// Runs a program with files as its standard streams, so a child that writes a lot cannot block on
// a full pipe while RunTool waits for it. The file names in the scratch folder are fixed: each run
// overwrites the last, and runs at the same time need separate folders.
extern char** environ;

namespace test_support {

namespace {

std::string ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

ToolRun RunTool(std::vector<std::string> words, const std::filesystem::path& scratch,
                const std::string& input) {
    const auto in = scratch / "stdin", out = scratch / "stdout", err = scratch / "stderr";
    // The temporary stream closes at the end of this statement, so the input is complete before
    // the child opens it.
    std::ofstream(in, std::ios::binary | std::ios::trunc) << input;
    std::vector<char*> argv;
    // These pointers lead into words, which must stay unchanged until the spawn.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ToolRun run;
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    // A child ended by a signal keeps status -1, yet its output is still read below.
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = ReadWhole(out);
    run.err = ReadWhole(err);
    return run;
}

}  // namespace test_support

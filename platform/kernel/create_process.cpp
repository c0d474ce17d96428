// CreateProcessW: starts a device program from its place in the device file system, with no
// shell in between. The child is executed by the host path of its entry below fs/ (a link
// installed there stays a link, so the child can tell its device path from argv[0]); it gets
// the device root in DEVICE_ROOT and the exact command line text in DEVICE_COMMAND_LINE.
// Its standard input and output are /dev/null; standard error is the caller's.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/command_line.h"
#include "device/root.h"
#include "device/utf16.h"
#include "errhandlingapi.h"
#include "host_process.h"
#include "process_object.h"
#include "processthreadsapi.h"
#include "winerror.h"

extern char** environ;

namespace kernel {
namespace {

class ThreadObject : public KernelObject {};

// Device programs without a directory are looked for in \Windows; a name without an
// extension means ".exe".
std::u16string CompleteProgramPath(std::u16string program) {
    if (program.empty() || program.front() != u'\\') program = u"\\Windows\\" + program;
    const std::size_t slash = program.find_last_of(u'\\');
    if (program.find(u'.', slash) == std::u16string::npos) program += u".exe";
    return program;
}

// The host file to execute, or the error to report.
std::optional<std::filesystem::path> LocateProgram(std::u16string_view program, DWORD& error) {
    auto host = device::ToHostPath(program);
    struct stat info {};
    if (!host || ::stat(host->parent_path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    if (::stat(host->c_str(), &info) != 0) {
        error = ERROR_FILE_NOT_FOUND;
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode) || ::access(host->c_str(), X_OK) != 0) {
        error = ERROR_ACCESS_DENIED;
        return std::nullopt;
    }
    return host;
}

// The parent's environment with the device's two variables set for the child.
std::vector<std::string> ChildEnvironment(std::u16string_view arguments) {
    std::vector<std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        if (text.starts_with("DEVICE_ROOT=") || text.starts_with("DEVICE_COMMAND_LINE=")) continue;
        variables.emplace_back(text);
    }
    variables.push_back("DEVICE_ROOT=" + device::Root().string());
    variables.push_back("DEVICE_COMMAND_LINE=" + device::ToUtf8(arguments));
    return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

DWORD ErrorForSpawn(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case EACCES:
            return ERROR_ACCESS_DENIED;
        case ENOEXEC:
            return ERROR_BAD_EXE_FORMAT;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// Children nobody holds a handle to are reaped at the next start, so they do not linger.
void ReapUnwatched(pid_t add) {
    static std::mutex lock;
    static auto* unwatched = new std::vector<pid_t>;
    std::lock_guard guard(lock);
    std::erase_if(*unwatched, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
    if (add > 0) unwatched->push_back(add);
}

void FillInformation(pid_t pid, LPPROCESS_INFORMATION information) {
    if (!information) {
        ReapUnwatched(pid);
        return;
    }
    const auto host = proc::ReadHostProcess(pid);
    information->hProcess = AddHandle(std::make_unique<ProcessObject>(
        pid, host ? host->startStamp : 0, PROCESS_ALL_ACCESS, true));
    information->hThread = AddHandle(std::make_unique<ThreadObject>());
    information->dwProcessId = static_cast<DWORD>(pid);
    information->dwThreadId = static_cast<DWORD>(pid);
}

}  // namespace
}  // namespace kernel

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCWSTR, LPSTARTUPINFOW,
                    LPPROCESS_INFORMATION processInformation) {
    using namespace kernel;
    // With a program name the command line holds only the arguments; without one, the
    // program is its first word.
    std::u16string program;
    std::u16string_view arguments = commandLine ? std::u16string_view(commandLine) : u"";
    if (applicationName && *applicationName) {
        program = applicationName;
    } else if (commandLine) {
        program = device::SplitProgramName(commandLine, &arguments);
    }
    if (program.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD error = 0;
    const auto host = LocateProgram(CompleteProgramPath(program), error);
    if (!host) {
        SetLastError(error);
        return FALSE;
    }
    std::vector<std::string> argv{host->string()};
    for (const auto& argument : device::SplitArguments(arguments)) {
        argv.push_back(device::ToUtf8(argument));
    }
    std::vector<std::string> environment = ChildEnvironment(arguments);
    auto argvPointers = Pointers(argv);
    auto environmentPointers = Pointers(environment);
    // A device program has no console: no input, and its output goes nowhere (so a caller that
    // reads our output is not kept waiting by the child); its diagnostics still reach stderr.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, host->c_str(), &actions, nullptr, argvPointers.data(),
                                      environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        SetLastError(ErrorForSpawn(spawned));
        return FALSE;
    }
    FillInformation(pid, processInformation);
    return TRUE;
}

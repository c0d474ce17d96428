// A fresh temporary device root per test, and forked test children.
#include "temp_device.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "device/channel.h"
#include "device/root.h"

namespace process_test {

// Gives a test its own device in a fresh directory with the test process attached, and afterwards
// kills what is still listed there before deleting the directory. Children run a function in a
// fork and hand its result back as their exit code. The two sides signal over a Pipe, which must
// exist before the fork to be shared.
void TempDeviceTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-proc-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = std::filesystem::path(pattern) / "device";
    std::string error;
    ASSERT_TRUE(device::CreateDevice(root_, "smartphone5", &error)) << error;
    device::UseRoot(root_);
    ::setenv("DEVICE_ROOT", root_.c_str(), 1);
    ASSERT_TRUE(device::AttachProcess(u"\\Windows\\proctest.exe"));
}

void TempDeviceTest::TearDown() {
    // Whatever still runs in this temporary device was started by the test: end it.
    for (const auto& process : device::ListProcesses()) {
        if (process.pid != static_cast<DWORD>(::getpid()))
            ::kill(static_cast<pid_t>(process.pid), SIGKILL);
    }
    device::DetachProcess();
    std::error_code ignored;
    std::filesystem::remove_all(root_.parent_path(), ignored);
}

pid_t ForkChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    // _exit keeps the child from returning into the test or running exit handlers; only the low 8
    // bits of the result survive.
    if (pid == 0) ::_exit(body());
    return pid;
}

int WaitChild(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Pipe::Pipe() {
    if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
}

Pipe::~Pipe() {
    if (fds_[0] >= 0) ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
}

void Pipe::Signal(int count) {
    for (int i = 0; i < count; ++i) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(fds_[1], &byte, 1);
    }
}

bool Pipe::Await() {
    char byte = 0;
    // End of file gives false, but it comes only when every copy of the write end is closed.
    return ::read(fds_[0], &byte, 1) == 1;
}

void Pipe::CloseWriteEnd() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
}

}  // namespace process_test

// Forked test children and the pipes between them and the test.
#include "process_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

namespace process_test {

// Lets a test run code in a forked child and exchange single bytes with it. The body's result
// becomes the exit status that WaitChild reads back, and a Pipe made before the fork is shared by
// both sides. The child leaves by _exit, so it skips the test's destructors and exit handlers.
pid_t ForkChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
}

int WaitChild(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal has no exit status and gives -1.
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
    return ::read(fds_[0], &byte, 1) == 1;
}

void Pipe::CloseWriteEnd() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    // Keeps the destructor from closing the same number twice.
    fds_[1] = -1;
}

}  // namespace process_test

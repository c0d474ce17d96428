// A second device process for the tests: a forked child that attaches to the same device root,
// runs the test's body and reports to the parent through a pipe, one line per event.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "device/channel.h"
#include "line_reader.h"

class PeerProcess {
  public:
    // Forks; the child attaches as `exePath`, runs `body` with a way to report, and ends with
    // the body's result as its exit status.
    explicit PeerProcess(const std::function<int()>& body) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            reportFd() = fds[1];
            int status = device::AttachProcess(u"\\Windows\\peer.exe") ? body() : 99;
            device::DetachProcess();
            _exit(status);
        }
        close(fds[1]);
        lines_ = test_support::LineReader(fds[0], 20000);
    }
    ~PeerProcess() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    DWORD pid() const { return static_cast<DWORD>(pid_); }

    // In the child: one line to the parent.
    static void Report(const std::string& line) {
        std::string text = line + "\n";
        [[maybe_unused]] ssize_t ignored = write(reportFd(), text.data(), text.size());
    }

    // In the parent: the next line, or nothing if the child ended or stayed silent for long
    // (a broken peer must fail the test rather than hang it).
    std::optional<std::string> NextLine() { return lines_.Next(); }

    // In the parent: the child's exit status, or -1 if it was killed.
    int Wait() {
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_) return -1;
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void Kill() {
        kill(pid_, SIGKILL);
        Wait();
    }

  private:
    static int& reportFd() {
        static int fd = -1;
        return fd;
    }

    pid_t pid_ = -1;
    test_support::LineReader lines_;
    bool reaped_ = false;
};

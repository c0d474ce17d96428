// The process tests' fixture: a temporary device per case with this test process attached as
// \Windows\proctest.exe, and forked children that run a small body and report by exit code.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>

#include "temp_device_test.h"

namespace process_test {

class ProcessTest : public test_support::TempDeviceTest {
  protected:
    ProcessTest()
        : TempDeviceTest({.prefix = "quorvel-proc", .process = u"\\Windows\\proctest.exe"}) {}
};

// Runs `body` in a forked child, which ends with its result (never returns into the test).
pid_t ForkChild(const std::function<int()>& body);

// Waits for a child and gives its exit status, or -1 if it did not exit normally.
int WaitChild(pid_t pid);

// A pipe a parent uses to release children, or children to tell the parent they are ready.
class Pipe {
  public:
    Pipe();
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void Signal(int count = 1);  // writes `count` bytes
    bool Await();                // reads one byte; false at end of file
    void CloseWriteEnd();

  private:
    int fds_[2];
};

}  // namespace process_test

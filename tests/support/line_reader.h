// The lines another process writes to a pipe or FIFO, one at a time. A read waits for the next
// line for a given time at the most, so that a peer that breaks fails the test instead of
// hanging it. The reader owns the descriptor.
#pragma once

#include <optional>
#include <string>

namespace test_support {

class LineReader {
  public:
    LineReader() = default;
    LineReader(int fd, int waitMs) : fd_(fd), waitMs_(waitMs) {}
    LineReader(LineReader&& other) noexcept;
    LineReader& operator=(LineReader&& other) noexcept;
    ~LineReader();

    // The next line without its '\n'; nothing once the writer has gone or stayed silent for
    // the wait.
    std::optional<std::string> Next();

  private:
    int fd_ = -1;
    int waitMs_ = 0;
    std::string pending_;  // read, not yet a whole line
};

}  // namespace test_support

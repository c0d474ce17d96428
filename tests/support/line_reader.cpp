// Reading lines with poll and read.
#include "line_reader.h"

#include <poll.h>
#include <unistd.h>

#include <utility>

namespace test_support {

// Cuts a descriptor's byte stream into lines: Next serves what pending_ already holds and polls
// only when no whole line is there, so one read may feed several calls. Moving leaves -1 in the
// source, so a descriptor is closed by one reader alone.
LineReader::LineReader(LineReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      waitMs_(other.waitMs_),
      pending_(std::move(other.pending_)) {}

LineReader& LineReader::operator=(LineReader&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        waitMs_ = other.waitMs_;
        pending_ = std::move(other.pending_);
    }
    return *this;
}

LineReader::~LineReader() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> LineReader::Next() {
    for (;;) {
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        pollfd ready{fd_, POLLIN, 0};
        if (fd_ < 0 || ::poll(&ready, 1, waitMs_) <= 0) return std::nullopt;
        char buffer[512];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        // Zero means that the writer has closed its end; an unfinished last line stays in pending_
        // and is not returned.
        if (n <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace test_support

// Reading /proc/<pid>/stat: the start stamp, state and parent of a host process.
#include "host_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <string>
#include <string_view>

namespace kernel::proc {
namespace {

// Reads until end of file instead of asking for the size first, since files under /proc report a
// size of zero.
std::optional<std::string> ReadSmallFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text(1024, '\0');
    std::size_t used = 0;
    for (;;) {
        // A full buffer must grow before the next read: a read of zero bytes returns 0, which
        // would pass for end of file and cut the text short.
        if (used == text.size()) text.resize(text.size() * 2);
        const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Cuts off the zero padding that the last read did not fill.
    text.resize(used);
    return text;
}

// Splits off the next space-separated field.
std::string_view NextField(std::string_view& rest) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    // The space after the field stays in the remainder for the next call to skip. At the end of
    // the text the field comes back empty, which ParseNumber rejects.
    const std::size_t end = rest.find(' ');
    std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return field;
}

template <class T>
bool ParseNumber(std::string_view text, T& value) {
    // The whole field has to be a number: "12a" stops early and fails, as does an empty field.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

std::optional<HostProcessStat> ReadHostProcess(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    const auto text = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
    if (!text) return std::nullopt;
    // "pid (comm) state ppid ..." where comm may hold spaces and parentheses: fields start
    // after the last ')'. The start time is field 22 of the whole line.
    const std::size_t close = text->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::string_view rest = std::string_view(*text).substr(close + 1);
    HostProcessStat stat;
    // For "42 (a) b) S 1 ..." the remainder is " S 1 ...", so this yields "S", field 3 of the
    // line, and the next call yields the parent, field 4.
    const std::string_view state = NextField(rest);
    if (state.size() != 1) return std::nullopt;
    stat.state = state.front();
    if (!ParseNumber(NextField(rest), stat.parent)) return std::nullopt;
    // Skips fields 5 to 21, leaving the start time next.
    for (int field = 5; field < 22; ++field) NextField(rest);
    if (!ParseNumber(NextField(rest), stat.startStamp)) return std::nullopt;
    return stat;
}

bool IsHostProcessRunning(pid_t pid, std::uint64_t startStamp) {
    const auto stat = ReadHostProcess(pid);
    // A zombie keeps its stat entry until its parent reaps it, so a successful read alone does not
    // prove that the process runs. A different stamp means the pid now belongs to another process.
    return stat && stat->startStamp == startStamp && stat->state != 'Z' && stat->state != 'X';
}

bool IsHostProcessRunning(pid_t pid) {
    const auto stat = ReadHostProcess(pid);
    return stat && stat->state != 'Z' && stat->state != 'X';
}

}  // namespace kernel::proc

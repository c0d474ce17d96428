// The device's process table: registration, lookup and listing of live device processes.
// A process that ended without unregistering (a crash, a kill) is told apart by its start
// stamp, and its leftovers are removed whenever the table is listed and whenever a process
// attaches.
#include "process_table.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "departure.h"
#include "device/root.h"
#include "device/utf16.h"
#include "host_process.h"

namespace kernel::proc {
namespace {

// Keeps the table as files whose names carry pid and start stamp, so a lookup reads the host's
// stamp for a pid and tests for the file of that name. Registrations appear by rename, which is
// also what wakes a process waiting for one. Names parsed back from the two directories are
// checked against the running host processes, and entries of ended ones are deleted. There is no
// lock between processes, so files may come and go between any two steps.
bool MakePrivateDirectory(const std::filesystem::path& dir) {
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// What a file name says: "12-34.tmp" gives pid 12, stamp 34 and temporary set, a registration not
// yet renamed into place.
struct EntryKey {
    DWORD pid = 0;
    std::uint64_t stamp = 0;
    bool temporary = false;
};

// Parses "<pid>-<stamp>" or "<pid>-<stamp>.tmp".
std::optional<EntryKey> ParseEntryName(std::string_view name) {
    EntryKey key;
    constexpr std::string_view kTemporary = ".tmp";
    if (name.size() > kTemporary.size() && name.ends_with(kTemporary)) {
        key.temporary = true;
        name.remove_suffix(kTemporary.size());
    }
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0) return std::nullopt;
    const char* begin = name.data();
    const char* end = name.data() + name.size();
    auto pid = std::from_chars(begin, begin + dash, key.pid);
    auto stamp = std::from_chars(begin + dash + 1, end, key.stamp);
    // from_chars stops at the first non-digit without an error, so the end must be compared too:
    // "12x-5" stops at the x and is refused. A pid too large for DWORD fails through ec.
    if (pid.ec != std::errc() || pid.ptr != begin + dash) return std::nullopt;
    if (stamp.ec != std::errc() || stamp.ptr != end) return std::nullopt;
    return key;
}

std::optional<std::u16string> ReadExePath(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return device::ToUtf16(text.str());
}

// A temporary key removes just its .tmp file; a final one takes the registration and the socket
// together.
void RemoveLeftovers(const EntryKey& key) {
    std::error_code ignored;
    std::string name = EntryName(key.pid, key.stamp);
    std::filesystem::remove(ProcessDirectory() / (key.temporary ? name + ".tmp" : name), ignored);
    if (!key.temporary) std::filesystem::remove(SocketPath(key.pid, key.stamp), ignored);
}

}  // namespace

std::filesystem::path ProcessDirectory() {
    return device::RunDirectory() / "proc";
}
std::filesystem::path SocketDirectory() {
    return device::RunDirectory() / "sock";
}

bool MakeProcessDirectories() {
    return MakePrivateDirectory(ProcessDirectory()) && MakePrivateDirectory(SocketDirectory());
}

// ParseEntryName must be able to read this form back, since cleanup and listing skip names it
// refuses.
std::string EntryName(DWORD pid, std::uint64_t startStamp) {
    return std::to_string(pid) + "-" + std::to_string(startStamp);
}

std::filesystem::path SocketPath(DWORD pid, std::uint64_t startStamp) {
    return SocketDirectory() / EntryName(pid, startStamp);
}

bool WriteRegistration(const device::ProcessInfo& info) {
    const std::filesystem::path dir = ProcessDirectory();
    const std::string name = EntryName(info.pid, info.startStamp);
    const std::filesystem::path temporary = dir / (name + ".tmp");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string text = device::ToUtf8(info.exePath);
    // A short write counts as a failure, so a cut-off path is never renamed into place.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    // The rename raises the IN_MOVED_TO event that WaitUntilRegistered watches for; writing
    // straight to the final name would not wake it.
    if (!written || ::rename(temporary.c_str(), (dir / name).c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

void RemoveRegistration(DWORD pid, std::uint64_t startStamp) {
    RemoveLeftovers(EntryKey{pid, startStamp, false});
}

void RemoveStaleEntries() {
    std::error_code error;
    for (const std::filesystem::path& dir : {ProcessDirectory(), SocketDirectory()}) {
        for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
            const auto key = ParseEntryName(entry.path().filename().native());
            // The stamp is compared as well as the pid, so an entry whose pid now belongs to a
            // newer process still counts as stale.
            if (key && !IsHostProcessRunning(static_cast<pid_t>(key->pid), key->stamp)) {
                std::filesystem::remove(entry.path(), error);
                // Whichever directory the entry was found in, its counterpart in the other goes
                // too.
                if (!key->temporary) RemoveLeftovers(*key);
            }
        }
    }
}

std::optional<std::uint64_t> FindProcessStamp(DWORD pid) {
    const auto host = ReadHostProcess(static_cast<pid_t>(pid));
    // A zombie (Z) or dead (X) process can still be read from the host but has ended.
    if (!host || host->state == 'Z' || host->state == 'X') return std::nullopt;
    const std::filesystem::path file = ProcessDirectory() / EntryName(pid, host->startStamp);
    // The file is tested before the mark. An exiting process sets its mark before it unlinks the
    // registration, so when the file is already gone the mark can be seen; the reverse order could
    // miss both.
    if (::access(file.c_str(), F_OK) != 0 && !IsDeparting(pid, host->startStamp)) {
        return std::nullopt;
    }
    return host->startStamp;
}

std::optional<device::ProcessInfo> FindProcess(DWORD pid) {
    const auto host = ReadHostProcess(static_cast<pid_t>(pid));
    if (!host || host->state == 'Z' || host->state == 'X') return std::nullopt;
    // The path comes from the registration itself, so a process that has already removed it on
    // exit is not found here, even with its departure mark set.
    auto exe = ReadExePath(ProcessDirectory() / EntryName(pid, host->startStamp));
    if (!exe) return std::nullopt;
    return device::ProcessInfo{pid, host->startStamp, std::move(*exe)};
}

}  // namespace kernel::proc

namespace device {

std::vector<ProcessInfo> ListProcesses() {
    using namespace kernel::proc;
    RemoveStaleEntries();
    std::vector<ProcessInfo> live;
    std::error_code error;
    const std::filesystem::path dir = ProcessDirectory();
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const auto key = ParseEntryName(entry.path().filename().native());
        if (!key || key->temporary) continue;
        // A process may have ended since the cleanup above, so each is checked again.
        if (!IsHostProcessRunning(static_cast<pid_t>(key->pid), key->stamp)) continue;
        if (auto exe = ReadExePath(entry.path())) live.push_back({key->pid, key->stamp, *exe});
    }
    // Directory order is unspecified; sorting by pid gives callers a stable list.
    std::sort(live.begin(), live.end(),
              [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
    return live;
}

bool IsProcessAlive(DWORD pid, std::uint64_t startStamp) {
    // Both must hold: the incarnation runs on the host and its registration exists. A departure
    // mark does not count here.
    if (!kernel::proc::IsHostProcessRunning(static_cast<pid_t>(pid), startStamp)) return false;
    std::error_code error;
    return std::filesystem::exists(
        kernel::proc::ProcessDirectory() / kernel::proc::EntryName(pid, startStamp), error);
}

bool WaitUntilRegistered(DWORD pid, int timeoutMs) {
    using namespace kernel::proc;
    // The directory must exist before inotify can watch it.
    if (!MakeProcessDirectories()) return false;
    // Watch before looking, so that a registration in between is not missed.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The pidfd lets the poll below return as soon as the process ends, instead of at the timeout.
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (watch >= 0) ::inotify_add_watch(watch, ProcessDirectory().c_str(), IN_MOVED_TO);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool registered = false;
    // An event may belong to another process's registration, so each wakeup just repeats the
    // lookup with the time left.
    while (!(registered = FindProcessStamp(pid).has_value())) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // The lookup has already run once by now, so a timeout of 0 still reports a process that
        // is registered.
        if (left <= 0 || watch < 0 || process < 0) break;
        pollfd ready[2] = {{watch, POLLIN, 0}, {process, POLLIN, 0}};
        if (::poll(ready, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
        if (ready[1].revents & POLLIN) break;  // it ended
        char events[4096];
        // Events left unread would make the next poll return at once and the loop spin; the
        // non-blocking read ends it when the queue is empty.
        while (::read(watch, events, sizeof events) > 0) {
        }
    }
    if (watch >= 0) ::close(watch);
    if (process >= 0) ::close(process);
    return registered;
}

}  // namespace device

// Registry files are written to a temporary name and renamed into place, so a reader sees a
// whole entry or none. An entry is text: "pid=", "start=", "visible=", "class=", "rect=" (left
// top right bottom), "z=" and "activates=" lines, then "title=" and the title (UTF-8) to the end
// of the file.
#include "window_registry.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "device/channel.h"
#include "device/process_wide.h"
#include "device/root.h"
#include "device/screen_surfaces.h"
#include "device/shared_counters.h"
#include "device/utf16.h"

namespace user {
namespace {

namespace fs = std::filesystem;

fs::path RegistryDirectory() {
    return device::RunDirectory() / "windows";
}

// The name is the handle in decimal, so handle 0x1C is stored as "28"; LoadEntry parses it back.
std::string EntryName(HWND handle) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(handle));
}

// The pid in the temporary name keeps two processes that write the same file from sharing a
// temporary. For file "28" and pid 512 it is "28.tmp512", which LoadEntry does not accept as a
// handle, so listings pass over it.
bool WriteWholeFile(const fs::path& file, const std::string& text) {
    fs::path temporary = file;
    temporary += ".tmp" + std::to_string(device::CurrentProcess().pid);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        // Flushing here brings out write errors before the rename, so a failed write leaves the
        // earlier file in place. The block then closes the stream before the file is renamed.
        if (!out.flush()) return false;
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    return !error;
}

std::optional<std::string> ReadWholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The whole text must be the number: "12x", an empty text and a value too large for T all fail.
template <class T>
bool ParseNumber(std::string_view text, T& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

// Takes "key=value\n" off the front of `text`.
bool TakeLine(std::string_view& text, std::string_view key, std::string_view& value) {
    // On failure neither `text` nor `value` is changed. From "pid=42\nstart=7\n" the key "pid"
    // yields "42" and leaves "start=7\n".
    if (text.substr(0, key.size()) != key || text.substr(key.size(), 1) != "=") return false;
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;
    value = text.substr(key.size() + 1, end - key.size() - 1);
    text.remove_prefix(end + 1);
    return true;
}

// The first three fields end at a space and the last takes all that remains, so "0 0 640 480"
// parses, while "0 0 640 480 9" fails because "480 9" is not a number.
bool ParseRect(std::string_view text, RECT& rect) {
    LONG* fields[] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
    for (int i = 0; i < 4; ++i) {
        std::size_t end = i < 3 ? text.find(' ') : text.size();
        if (end == std::string_view::npos || !ParseNumber(text.substr(0, end), *fields[i])) {
            return false;
        }
        text.remove_prefix(i < 3 ? end + 1 : end);
    }
    return true;
}

std::optional<RegistryEntry> ParseEntry(HWND handle, std::string_view text) {
    RegistryEntry entry;
    entry.handle = handle;
    std::string_view pid, start, visible, className, rect, z, activates;
    // Lines are taken in a fixed order that must match FormatEntry, so a new or moved field has to
    // change in both. The views point into `text`, which must outlive them.
    if (!TakeLine(text, "pid", pid) || !TakeLine(text, "start", start) ||
        !TakeLine(text, "visible", visible) || !TakeLine(text, "class", className) ||
        !TakeLine(text, "rect", rect) || !TakeLine(text, "z", z) ||
        !TakeLine(text, "activates", activates) || text.substr(0, 6) != "title=") {
        return std::nullopt;
    }
    if (!ParseNumber(pid, entry.pid) || !ParseNumber(start, entry.startStamp) ||
        !ParseRect(rect, entry.rect) || !ParseNumber(z, entry.zStamp)) {
        return std::nullopt;
    }
    entry.visible = visible == "1";
    entry.activates = activates == "1";
    entry.className = device::ToUtf16(className);
    // 6 is the length of "title=". The title runs to the end of the file, so it may contain
    // newlines.
    entry.title = device::ToUtf16(text.substr(6));
    return entry;
}

std::string FormatEntry(const Window& window) {
    const device::ProcessInfo& self = device::CurrentProcess();
    std::string className = device::ToUtf8(window.windowClass->name);
    // A newline in the class name would end its line early, and the next TakeLine would then
    // reject the entry.
    for (char& c : className) {
        if (c == '\n') c = ' ';
    }
    return "pid=" + std::to_string(self.pid) + "\nstart=" + std::to_string(self.startStamp) +
           "\nvisible=" + ((window.style & WS_VISIBLE) ? "1" : "0") + "\nclass=" + className +
           "\nrect=" + std::to_string(window.rect.left) + " " + std::to_string(window.rect.top) +
           " " + std::to_string(window.rect.right) + " " + std::to_string(window.rect.bottom) +
           "\nz=" + std::to_string(window.zStamp) +
           "\nactivates=" + ((window.exStyle & WS_EX_NOACTIVATE) ? "0" : "1") +
           "\ntitle=" + device::ToUtf8(window.text);
}

// The entry behind a file name, if the name is a handle and the file a well-formed entry of
// a live process; the files of dead processes are removed.
std::optional<RegistryEntry> LoadEntry(const fs::path& file) {
    std::uintptr_t value = 0;
    // Skips names that are not handles, such as temporaries still being written, and 0, which
    // would be the null handle.
    if (!ParseNumber(file.filename().string(), value) || value == 0) return std::nullopt;
    std::optional<std::string> text = ReadWholeFile(file);
    if (!text) return std::nullopt;
    std::optional<RegistryEntry> entry = ParseEntry(reinterpret_cast<HWND>(value), *text);
    if (!entry) return std::nullopt;
    // The start stamp is checked along with the pid because the system reuses pids.
    if (!device::IsProcessAlive(entry->pid, entry->startStamp)) {
        std::error_code ignored;
        // The counter moves only when this call really deleted the file, so two processes that
        // find the same dead entry do not both count it. The change makes FindOwner drop its
        // cached owners.
        if (fs::remove(file, ignored)) {
            device::AddToCounter(device::SharedCounter::kWindowsWithdrawn, 1);
        }
        return std::nullopt;
    }
    return entry;
}

// Owners of foreign windows already looked up, valid while kWindowsWithdrawn stays at
// `withdrawn`. A process-wide object (device/process_wide.h): empty in a forked child (whose
// forking thread may not be the window manager's), emptied when the device root changes.
struct OwnerCache {
    std::unordered_map<HWND, WindowOwner> owners;
    std::uint64_t withdrawn = 0;

    // `withdrawn` can keep its old value: an empty map has no stale answers, and FindOwner
    // compares the counter again on its next call.
    void OnRootChanged() { owners.clear(); }
};
constexpr std::size_t kMaxCachedOwners = 256;

OwnerCache& Owners() {
    return device::ProcessWide<OwnerCache>();
}

}  // namespace

void PublishWindow(const Window& window) {
    // Child windows have no entry, so callers may pass any window of this process.
    if (!device::IsAttached() || window.IsChild()) return;
    std::error_code ignored;
    fs::create_directories(RegistryDirectory(), ignored);
    WriteWholeFile(RegistryDirectory() / EntryName(window.handle), FormatEntry(window));
    device::NoteScreenChanged();
}

void WithdrawWindow(HWND handle) {
    std::error_code ignored;
    // Removing a file that does not exist returns false, so withdrawing a window that was never
    // published leaves the counter and the screen alone.
    if (fs::remove(RegistryDirectory() / EntryName(handle), ignored)) {
        device::AddToCounter(device::SharedCounter::kWindowsWithdrawn, 1);
        device::NoteScreenChanged();
    }
}

// Besides reading, this can delete the file and advance kWindowsWithdrawn, through LoadEntry, when
// the owner is dead.
std::optional<RegistryEntry> ReadEntry(HWND handle) {
    if (handle == nullptr) return std::nullopt;
    return LoadEntry(RegistryDirectory() / EntryName(handle));
}

std::vector<RegistryEntry> ListEntries() {
    std::vector<RegistryEntry> entries;
    std::error_code error;
    // With the error_code overload a missing directory gives an empty range, and so an empty list
    // rather than an exception.
    for (const fs::directory_entry& file : fs::directory_iterator(RegistryDirectory(), error)) {
        if (std::optional<RegistryEntry> entry = LoadEntry(file.path())) {
            entries.push_back(std::move(*entry));
        }
    }
    // Equal stamps are ordered by handle, so the result does not depend on directory order. Stamps
    // 5, 9, 5 on handles 12, 8, 4 come out as handles 8, 4, 12.
    std::sort(entries.begin(), entries.end(), [](const RegistryEntry& a, const RegistryEntry& b) {
        return a.zStamp != b.zStamp ? a.zStamp > b.zStamp : a.handle < b.handle;
    });
    return entries;
}

std::optional<WindowOwner> FindOwner(HWND handle) {
    if (handle == nullptr) return std::nullopt;
    OwnerCache& cache = Owners();
    // The counter is read before the registry file. If a window is withdrawn in between, the cache
    // keeps the older count, and the next call sees the difference and clears it; read afterwards,
    // the count could hide a stale owner.
    const std::uint64_t withdrawn = device::ReadCounter(device::SharedCounter::kWindowsWithdrawn);
    // Without shared counters a withdrawal would go unnoticed, so the cache is emptied on each
    // call.
    if (withdrawn != cache.withdrawn || !device::HaveSharedCounters()) {
        cache.owners.clear();
        cache.withdrawn = withdrawn;
    }
    if (auto it = cache.owners.find(handle); it != cache.owners.end()) {
        if (device::IsProcessRunning(it->second.pid, it->second.startStamp)) return it->second;
        // The owner has ended, so the cached answer is dropped and the registry is asked again.
        cache.owners.erase(it);
    }
    std::optional<RegistryEntry> entry = ReadEntry(handle);
    if (!entry) return std::nullopt;
    WindowOwner owner{entry->pid, entry->startStamp};
    // A fresh answer must pass the same test as a cached one before it is stored.
    if (!device::IsProcessRunning(owner.pid, owner.startStamp)) return std::nullopt;
    // At 256 owners the whole map is cleared instead of choosing one to evict; the cost is that
    // later questions read their files again.
    if (cache.owners.size() >= kMaxCachedOwners) cache.owners.clear();
    cache.owners.emplace(handle, owner);
    return owner;
}

std::uint64_t NextZStamp() {
    static std::uint64_t last = 0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t stamp = static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
                          static_cast<std::uint64_t>(now.tv_nsec);
    // If the clock has not passed the last stamp, the stamp is one higher: with `last` at 1000 and
    // a reading of 1000 the result is 1001. `last` is kept per process, and the system-wide
    // monotonic clock makes stamps of different processes comparable.
    last = std::max(stamp, last + 1);
    return last;
}

void WriteForeground(HWND handle) {
    if (!device::IsAttached()) return;
    // A null handle is written as "0", which ReadForeground turns back into null.
    WriteWholeFile(device::RunDirectory() / "foreground", EntryName(handle));
}

HWND ReadForeground() {
    std::optional<std::string> text = ReadWholeFile(device::RunDirectory() / "foreground");
    std::uintptr_t value = 0;
    // A missing file and text that is not a number both read as no foreground window.
    if (!text || !ParseNumber(std::string_view(*text), value)) return nullptr;
    return reinterpret_cast<HWND>(value);
}

}  // namespace user

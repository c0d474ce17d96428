// The device root: where it is, and creating a device in it.
//
// Layout of a root:
//   fs/            the device file system (\Windows, \Program Files, ...), 0700
//   run/           run-time state (process table, mutexes, sockets), 0700
//   profile        the device profile, "key=value" lines (see profiles.cpp)
//   clock_offset   the device clock's offset from the host clock, in milliseconds, as text
//   store.db       the message store
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "device/root.h"
#include "root_state.h"

namespace device {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDefaultProfile = "smartphone5";

struct RootState {
    std::mutex lock;
    fs::path root;
    bool chosen = false;
    bool ready = false;
    unsigned generation = 1;
};

RootState& State() {
    static RootState* state = new RootState;  // lives to the end of the process
    return *state;
}

fs::path HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/tmp";
}

}  // namespace

fs::path DefaultRootPath() {
    if (const char* root = std::getenv("DEVICE_ROOT"); root && *root) return root;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        return fs::path(data) / "quorvel-device";
    }
    return HomeDirectory() / ".local" / "share" / "quorvel-device";
}

namespace {

// Creates the directory (and parents) and makes it private to the device's user.
bool MakePrivateDirectory(const fs::path& dir) {
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) return false;
    return chmod(dir.c_str(), 0700) == 0;
}

bool WriteTextFileIfMissing(const fs::path& file, std::string_view text) {
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

bool MakeLayout(const fs::path& root, std::string* error) {
    for (const fs::path& dir : {root, root / "fs", root / "fs" / "Windows",
                                root / "fs" / "Program Files", root / "run"}) {
        if (!MakePrivateDirectory(dir)) {
            if (error) *error = "cannot create directory " + dir.string();
            return false;
        }
    }
    if (!WriteTextFileIfMissing(root / "clock_offset", "0\n")) {
        if (error) *error = "cannot create the clock offset in " + root.string();
        return false;
    }
    return true;
}

bool BuildDevice(const fs::path& root, std::string_view profileName, std::string* error) {
    std::optional<Profile> profile = FindProfile(profileName);
    if (!profile) {
        if (error) *error = "unknown profile \"" + std::string(profileName) + "\"";
        return false;
    }
    if (!MakeLayout(root, error)) return false;
    if (!WriteProfileFile(root / "profile", *profile)) {
        if (error) *error = "cannot write the profile in " + root.string();
        return false;
    }
    return true;
}

// Makes sure a device exists at `root`, with the default profile if it has none yet.
void EnsureDevice(const fs::path& root) {
    std::error_code ignored;
    if (fs::exists(root / "profile", ignored)) {
        MakeLayout(root, nullptr);
        return;
    }
    BuildDevice(root, kDefaultProfile, nullptr);
}

}  // namespace

unsigned RootGeneration() {
    RootState& state = State();
    std::lock_guard guard(state.lock);
    return state.generation;
}

const fs::path& Root() {
    RootState& state = State();
    std::lock_guard guard(state.lock);
    if (!state.chosen) {
        state.root = fs::absolute(DefaultRootPath()).lexically_normal();
        state.chosen = true;
    }
    if (!state.ready) {
        EnsureDevice(state.root);
        state.ready = true;
    }
    return state.root;
}

void UseRoot(const fs::path& root) {
    RootState& state = State();
    {
        std::lock_guard guard(state.lock);
        fs::path chosen = fs::absolute(root).lexically_normal();
        bool same = state.chosen && chosen == state.root;
        state.root = std::move(chosen);
        state.chosen = true;
        state.ready = false;
        ++state.generation;
        if (same) return;
    }
    ResetForRootChange();
}

bool CreateDevice(const fs::path& root, std::string_view profileName, std::string* error) {
    if (!BuildDevice(root, profileName, error)) return false;
    RootState& state = State();
    std::lock_guard guard(state.lock);
    ++state.generation;
    return true;
}

fs::path FileSystemRoot() {
    return Root() / "fs";
}
fs::path RunDirectory() {
    return Root() / "run";
}
fs::path StoreDatabasePath() {
    return Root() / "store.db";
}
fs::path ProfilePath() {
    return Root() / "profile";
}
fs::path ClockOffsetPath() {
    return Root() / "clock_offset";
}

}  // namespace device

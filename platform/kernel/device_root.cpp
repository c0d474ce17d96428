// The device root: where it is, and creating a device in it.
//
// Layout of a root:
//   fs/            the device file system (\Windows, \Program Files, ...), 0700
//   run/           run-time state (process table, mutexes, sockets), 0700
//   profile        the device profile, "key=value" lines (see profiles.cpp)
//   clock_offset   the device clock's offset from the host clock, in milliseconds, as text
//   store.db       the message store
// Every file in a root is 0600 and every directory 0700. A directory that holds anything else
// is never turned into a device.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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
    std::string fault;  // why the root is no device, once looked at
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

// The files of a device root that are the device user's alone. The store's files are made
// here before the store is first opened: SQLite gives its -wal and -shm files the mode of the
// database file.
constexpr std::string_view kPrivateFiles[] = {"profile",      "clock_offset", "store.db",
                                              "store.db-wal", "store.db-shm", "store.db-journal"};

// Names a device root holds (also while one is being made, its profile written last).
bool IsDeviceEntry(std::string_view name) {
    for (std::string_view file : kPrivateFiles) {
        if (name == file) return true;
    }
    return name == "fs" || name == "run" || name == "profile.new";
}

void MakeFilesPrivate(const fs::path& root) {
    for (std::string_view name : kPrivateFiles) {
        const fs::path file = root / name;
        struct stat info {};
        if (lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            (info.st_mode & 07777) != 0600) {
            chmod(file.c_str(), 0600);
        }
    }
}

bool MakeLayout(const fs::path& root, std::string* error) {
    for (const fs::path& dir : {root, root / "fs", root / "fs" / "Windows",
                                root / "fs" / "Program Files", root / "run"}) {
        if (!MakePrivateDirectory(dir)) {
            if (error) *error = "cannot create directory " + dir.string();
            return false;
        }
    }
    if (!WriteTextFileIfMissing(root / "clock_offset", "0\n") ||
        !WriteTextFileIfMissing(root / "store.db", "")) {
        if (error) *error = "cannot create the device's files in " + root.string();
        return false;
    }
    MakeFilesPrivate(root);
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

// Looks into an existing directory: a device, empty (or a device being made), or neither.
RootInspection InspectDirectory(const fs::path& root) {
    struct stat info {};
    if (stat((root / "profile").c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        return {RootKind::kDevice, {}};
    }
    DIR* stream = opendir(root.c_str());
    if (!stream) {
        return {RootKind::kRefused, "cannot read " + root.string() + ": " + std::strerror(errno)};
    }
    bool foreign = false;
    while (const dirent* entry = readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && !IsDeviceEntry(name)) foreign = true;
    }
    closedir(stream);
    if (foreign) {
        return {RootKind::kRefused, root.string() + " is not a device (it holds other files)"};
    }
    return {RootKind::kVacant, {}};
}

// Makes sure a device exists at `root`, with the default profile if the directory is new or
// empty; any other directory is left alone. Empty when the device is ready, else the reason (a
// device whose layout cannot be completed, an unwritable one say, is not ready either).
std::string PrepareDevice(const fs::path& root) {
    const RootInspection inspection = InspectRoot(root);
    std::string error;
    switch (inspection.kind) {
        case RootKind::kDevice:
            return MakeLayout(root, &error) ? std::string() : error;
        case RootKind::kVacant:
            return BuildDevice(root, kDefaultProfile, &error) ? std::string() : error;
        case RootKind::kRefused:
            break;
    }
    return inspection.reason;
}

}  // namespace

RootInspection InspectRoot(const fs::path& root) {
    if (root.empty()) return {RootKind::kRefused, "no device directory given"};
    struct stat info {};
    if (stat(root.c_str(), &info) != 0) {
        if (errno == ENOENT) return {RootKind::kVacant, {}};
        return {RootKind::kRefused, "cannot reach " + root.string() + ": " + std::strerror(errno)};
    }
    if (!S_ISDIR(info.st_mode)) {
        return {RootKind::kRefused, root.string() + " is not a directory"};
    }
    return InspectDirectory(root);
}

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
        state.fault = PrepareDevice(state.root);
        state.ready = true;
    }
    return state.root;
}

std::string RootFault() {
    Root();
    RootState& state = State();
    std::lock_guard guard(state.lock);
    return state.fault;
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
    const RootInspection inspection = InspectRoot(root);
    if (inspection.kind == RootKind::kRefused) {
        if (error) {
            *error = inspection.reason + "; a device is made only in a new or empty directory";
        }
        return false;
    }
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

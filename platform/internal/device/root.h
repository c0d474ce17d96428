// The device root: the one host directory that holds a whole device (its file system, profile,
// clock offset, message store and run-time state). Device-side interface, not the program's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace device {

// $DEVICE_ROOT, else $XDG_DATA_HOME/quorvel-device, else ~/.local/share/quorvel-device.
// Created with the default profile on first use when the directory is new or empty; a
// directory that holds anything else is left alone (see RootFault).
const std::filesystem::path& Root();

// Empty while Root() is a device, else why it is none (it is not a directory, cannot be read,
// or holds files of its own).
std::string RootFault();

// What a directory is to the device: a device, a place where one may be made (it does not
// exist yet, or is empty), or neither, with the reason.
enum class RootKind { kDevice, kVacant, kRefused };
struct RootInspection {
    RootKind kind;
    std::string reason;  // for kRefused
};
RootInspection InspectRoot(const std::filesystem::path& root);

// The root the environment names, as Root() chooses it when UseRoot was not called.
std::filesystem::path DefaultRootPath();

// Points this process at another device root (tests); it is created on first use if needed.
void UseRoot(const std::filesystem::path& root);

// Creates a device at `root` with the named profile (see profile.h), or gives an existing
// device that profile. False with a message in `error` when the profile name is unknown, the
// directory cannot be made, or it is neither a device nor new or empty.
bool CreateDevice(const std::filesystem::path& root, std::string_view profileName,
                  std::string* error);

std::filesystem::path FileSystemRoot();     // <root>/fs
std::filesystem::path RunDirectory();       // <root>/run, mode 0700
std::filesystem::path StoreDatabasePath();  // <root>/store.db
std::filesystem::path ProfilePath();        // <root>/profile, "key=value" lines
std::filesystem::path ClockOffsetPath();    // <root>/clock_offset, milliseconds as text

// Maps a device path ("\Program Files\Quorvel\counter.dat") to its host path below fs/,
// matching each existing name ignoring case; a last component that does not exist yet keeps
// the spelling given. Empty when the path is not absolute or climbs out of fs/.
std::optional<std::filesystem::path> ToHostPath(std::u16string_view devicePath);

// The device path of a host path below fs/; empty for a host path elsewhere.
std::optional<std::u16string> ToDevicePath(const std::filesystem::path& hostPath);

}  // namespace device

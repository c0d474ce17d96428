// A temporary device for one test, benchmark or fuzz run: its own root in a fresh temporary
// directory, made current for this process and, through DEVICE_ROOT, for the processes it
// starts; optionally this process attached to it and the device clock frozen. Everything is
// undone when it goes: processes left running in the device are ended, the clock thawed,
// DEVICE_ROOT restored and the directory removed.
#pragma once

#include <filesystem>
#include <ios>
#include <optional>
#include <string>
#include <string_view>

#include "windef.h"

namespace test_support {

struct DeviceSetup {
    const char* prefix = "quorvel-test";  // the temporary directory's name begins so
    // The device's profile (device/profile.h); null for a bare root, which the device makes
    // with its default profile on first use.
    const char* profile = "smartphone5";
    const char16_t* process = nullptr;  // the device path to attach this process as, if any
};

class TempDevice {
  public:
    explicit TempDevice(const DeviceSetup& setup = {});
    ~TempDevice();
    TempDevice(const TempDevice&) = delete;
    TempDevice& operator=(const TempDevice&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }  // why the device could not be made

    const std::filesystem::path& root() const { return root_; }  // the device root
    const std::filesystem::path& base() const { return base_; }  // room for a test's own files

    // Makes a new device of `profile` at base()/<profile> and moves everything to it.
    bool UseProfile(std::string_view profile);

    // Adds "key=value" lines to the profile file, or writes it anew with them only, and has the
    // device read its profile again.
    bool AddToProfile(std::string_view lines) { return WriteProfile(lines, std::ios::app); }
    bool ReplaceProfile(std::string_view lines) { return WriteProfile(lines, std::ios::trunc); }

    // GetLocalTime gives exactly `now` until the device goes or the clock is frozen anew.
    void FreezeClock(const SYSTEMTIME& now);

  private:
    void UseRootHere(const std::filesystem::path& root);
    bool WriteProfile(std::string_view lines, std::ios::openmode mode);

    std::filesystem::path base_;
    std::filesystem::path root_;
    std::string error_;
    bool attached_ = false;
    std::optional<SYSTEMTIME> frozen_;
    std::optional<std::string> previousRootVariable_;
};

}  // namespace test_support

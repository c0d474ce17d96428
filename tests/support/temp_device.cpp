// The temporary device: made in the constructor, undone in the destructor.
#include "temp_device.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "device/channel.h"
#include "device/clock.h"
#include "device/root.h"

namespace test_support {

namespace fs = std::filesystem;

// Sets up a throwaway device and takes it down again. The constructor saves the old DEVICE_ROOT
// before UseRootHere overwrites it, and attaches this process only once the new root is current. A
// step that fails leaves its reason in error_, and the destructor tests what was reached, so it
// can also undo a half-made device.
TempDevice::TempDevice(const DeviceSetup& setup) {
    if (const char* previous = std::getenv("DEVICE_ROOT")) previousRootVariable_ = previous;
    std::string pattern =
        (fs::temp_directory_path() / (std::string(setup.prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so afterwards pattern holds the name of the directory
    // really made.
    if (::mkdtemp(pattern.data()) == nullptr) {
        error_ = "cannot make a temporary directory from " + pattern;
        return;
    }
    base_ = pattern;
    if (setup.profile != nullptr) {
        if (!device::CreateDevice(base_ / "device", setup.profile, &error_)) return;
    }
    UseRootHere(base_ / "device");
    if (setup.process != nullptr) {
        attached_ = device::AttachProcess(setup.process);
        if (!attached_) error_ = "cannot attach this process to the device";
    }
}

TempDevice::~TempDevice() {
    if (attached_) device::DetachProcess();
    // Whatever still runs in this device was started by its user: end it.
    std::error_code ignored;
    if (!root_.empty() && fs::exists(root_ / "run", ignored)) {
        for (const auto& process : device::ListProcesses()) {
            // This process may be listed as well; killing it would end the test run.
            if (process.pid != static_cast<DWORD>(::getpid()))
                ::kill(static_cast<pid_t>(process.pid), SIGKILL);
        }
    }
    if (frozen_) device::FreezeLocalTime(nullptr);
    if (previousRootVariable_) {
        ::setenv("DEVICE_ROOT", previousRootVariable_->c_str(), 1);
    } else {
        ::unsetenv("DEVICE_ROOT");
    }
    // base_ stays empty when no directory was made. Otherwise it also holds the devices added by
    // UseProfile.
    if (!base_.empty()) fs::remove_all(base_, ignored);
}

bool TempDevice::UseProfile(std::string_view profile) {
    const fs::path root = base_ / std::string(profile);
    std::string error;
    // On failure the former device stays current, but ok() turns false.
    if (!device::CreateDevice(root, profile, &error)) {
        error_ = error;
        return false;
    }
    UseRootHere(root);
    return true;
}

bool TempDevice::WriteProfile(std::string_view lines, std::ios::openmode mode) {
    std::error_code ignored;
    fs::create_directories(root_, ignored);  // a bare root is made on first use
    std::ofstream file(root_ / "profile", mode);
    file << lines;
    // Closing first flushes the buffer, so the check below also sees a write that fails late.
    file.close();
    if (!file) return false;
    device::UseRoot(root_);
    return true;
}

void TempDevice::FreezeClock(const SYSTEMTIME& now) {
    frozen_ = now;
    // The pointer leads to the member, not to the caller's argument, which may be gone sooner.
    device::FreezeLocalTime(&*frozen_);
}

void TempDevice::UseRootHere(const fs::path& root) {
    root_ = root;
    device::UseRoot(root_);
    ::setenv("DEVICE_ROOT", root_.c_str(), 1);
}

}  // namespace test_support

// The compiled resources (.res image) embedded into the running device program by
// device_add_program; the device's resource functions read them.
#pragma once

#include <cstddef>
#include <span>

namespace device {

// The program's .res image as the resource compiler wrote it; empty when the program has no
// resources (or the process is no device program, such as a test).
std::span<const std::byte> ProgramResourceImage();

}  // namespace device

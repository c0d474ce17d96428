// The program's compiled resources (.res image), embedded into its executable at build time.
// Device-side interface, not the program's.
#pragma once

#include <cstddef>
#include <span>

namespace device {

// The bytes of the running program's .res image; empty for a program built without one.
std::span<const std::byte> ProgramResourceImage();

}  // namespace device

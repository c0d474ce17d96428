// ProgramResourceImage: the .res bytes that device_add_program puts between two symbols of the
// executable. They are weak here, so an executable without resources links with both null.
#include <cstdint>

#include "device/resources.h"

extern "C" {
extern const std::byte device_program_resources_begin[] __attribute__((weak));
extern const std::byte device_program_resources_end[] __attribute__((weak));
}

namespace device {

std::span<const std::byte> ProgramResourceImage() {
    const auto begin = reinterpret_cast<std::uintptr_t>(device_program_resources_begin);
    const auto end = reinterpret_cast<std::uintptr_t>(device_program_resources_end);
    if (begin == 0 || end <= begin) return {};
    return {device_program_resources_begin, end - begin};
}

}  // namespace device

// The counter file's place on a test's device.
#include "counter_place.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

#include "accounting/counter_record.h"
#include "device/root.h"

namespace test_support {

// Makes the counter file's folder on the host, then stores the device path itself, not the host
// path, in the global counterPath.
void PlaceCounterFile(std::u16string_view devicePath) {
    const std::u16string_view folder = devicePath.substr(0, devicePath.rfind(u'\\'));
    if (!folder.empty()) {
        if (const auto host = device::ToHostPath(folder))
            std::filesystem::create_directories(*host);
    }
    // The cleared array supplies the terminating zero, as the copy leaves at least the last
    // element untouched.
    std::memset(counterPath, 0, sizeof counterPath);
    std::copy_n(devicePath.begin(), std::min(devicePath.size(), std::size(counterPath) - 1),
                counterPath);
}

}  // namespace test_support

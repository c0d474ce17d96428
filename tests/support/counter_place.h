// Where the program's counter file lies on a test's device: the folder is made in the device
// file system and `counterPath` points at the file.
#pragma once

#include <string_view>

namespace test_support {

// `devicePath` is a device path such as u"\\Program Files\\Quorvel\\counter.dat".
void PlaceCounterFile(std::u16string_view devicePath);

}  // namespace test_support

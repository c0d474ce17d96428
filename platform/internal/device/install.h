// Installing a host program into the device file system: a symbolic link in a device
// directory that points at the host executable. Device-side interface, not the program's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace device {

// Links `hostProgram` into `deviceDirectory` (e.g. u"\\Program Files\\Quorvel"), creating the
// directory, under `name` (empty: the program's own file name), which must be one file name
// ending in ".exe" (any case) without '\' or '/'. An earlier link of that name is replaced; a
// real file is not. Returns the device path of the installed program, or
// nothing with a message in `error`.
std::optional<std::u16string> InstallProgram(const std::filesystem::path& hostProgram,
                                             std::u16string_view deviceDirectory,
                                             std::string_view name, std::string* error);

}  // namespace device

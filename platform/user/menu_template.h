// Reading the menu template llvm-rc writes (the normal MENU form) into a new menu.
#pragma once

#include <cstddef>
#include <span>

#include "winuser.h"

namespace user {

// The menu `bytes` describe; null with ERROR_INVALID_DATA when the template is damaged, runs
// past its end or nests popups deeper than 16 levels.
HMENU MenuFromTemplate(std::span<const std::byte> bytes);

// The same for a template whose end is not known (`end` null): read up to its last item.
HMENU ReadMenuTemplate(const std::byte* at, const std::byte* end);

}  // namespace user

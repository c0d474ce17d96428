// Looking up registered window classes by name or atom.
#pragma once

#include "window.h"

namespace user {

// The class named by `className` (a text or an atom from MAKEINTATOM), or null.
WindowClass* FindClass(LPCWSTR className);

}  // namespace user

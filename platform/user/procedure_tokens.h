// 32-bit stand-ins for window procedures. A LONG cannot hold a host pointer, so
// GetWindowLongW (GWL_WNDPROC) answers a token that SetWindowLongW and CallWindowProcW turn
// back into the procedure.
#pragma once

#include "winuser.h"

namespace user {

// The token of a procedure; the same procedure always gets the same token. Null gives 0.
LONG ProcedureToken(WNDPROC procedure);

// The procedure a value names: a token is looked up, anything else is taken as the procedure's
// own address. Null for an unknown token.
WNDPROC ResolveProcedure(LONG_PTR value);

}  // namespace user

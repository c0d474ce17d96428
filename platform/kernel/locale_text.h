// What the national-language functions share: the locale an LCID names and the rules for
// handing a text back.
#pragma once

#include <string>

#include "device/locale.h"
#include "winnls.h"

namespace kernel {

// The locale an LCID argument names (the defaults and LOCALE_NEUTRAL: the device's); null with
// ERROR_INVALID_PARAMETER for one the device does not know.
const device::Locale* ResolveLocale(LCID lcid);

// FALSE with ERROR_INVALID_PARAMETER for a negative size or a null buffer of some size.
bool BufferArgumentsValid(LPWSTR text, int size);

// Copies `result` and its terminator into `text` and answers the count written; with `size` 0
// only the count needed. 0 with ERROR_INSUFFICIENT_BUFFER when it does not fit.
int DeliverText(std::u16string_view result, LPWSTR text, int size);

}  // namespace kernel

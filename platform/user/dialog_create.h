// Building a dialog from its template, shared by the modeless and the modal form.
#pragma once

#include <cstddef>
#include <span>

#include "winuser.h"

namespace user {

// Creates the dialog and its controls, sends WM_INITDIALOG and, when `show` is set (the modal
// form, or WS_VISIBLE in the template), shows it and gives the focus as WM_INITDIALOG's answer
// asks. Null when the template is malformed or a window could not be made.
// `bytes` holds the template; reading stops at the template's own end.
HWND CreateDialogFromTemplate(HINSTANCE instance, std::span<const std::byte> bytes, HWND owner,
                              DLGPROC procedure, LPARAM initParam, bool modal);

// The modal form: runs the dialog's loop and answers the value given to EndDialog (-1 when the
// dialog could not be made).
INT_PTR RunModalDialog(HINSTANCE instance, std::span<const std::byte> bytes, HWND owner,
                       DLGPROC procedure, LPARAM initParam);

// The span a template given by its address stands for: it carries no length, so the bound is
// generous and reading stops at the template's end.
std::span<const std::byte> TemplateBytes(LPCDLGTEMPLATEW dialogTemplate);

}  // namespace user

// Building a dialog from its template, shared by the modeless and the modal form.
#pragma once

#include "winuser.h"

namespace user {

// Creates the dialog and its controls, sends WM_INITDIALOG and, when `show` is set (the modal
// form, or WS_VISIBLE in the template), shows it and gives the focus as WM_INITDIALOG's answer
// asks. Null when the template is malformed or a window could not be made.
HWND CreateDialogFromTemplate(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                              DLGPROC procedure, LPARAM initParam, bool modal);

}  // namespace user

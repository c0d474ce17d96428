// Registers the dialog class and the standard control classes, once per process.
#include "controls.h"
#include "dialog_info.h"

namespace user {

void RegisterStandardControls() {
    EnsureDialogClass();
    controls::RegisterStatic();
    controls::RegisterListBox();
    controls::RegisterEdit();
    controls::RegisterButton();
}

}  // namespace user

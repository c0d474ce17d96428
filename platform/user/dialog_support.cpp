// Services the dialog manager's files share: focus by navigation, the dialog a window belongs
// to, and dialog units.
#include "dialog_support.h"

#include "dialog_info.h"
#include "user_state.h"

namespace user {

void SetDialogFocus(HWND dialog, HWND control) {
    if (control != dialog && (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)) {
        SendMessageW(control, EM_SETSEL, 0, -1);
    }
    SetFocus(control);
}

HWND DialogOf(HWND window) {
    for (Window* current = FindLocal(window); current != nullptr;
         current = current->IsChild() ? FindLocal(current->parent) : nullptr) {
        if (FindDialog(current->handle) != nullptr) return current->handle;
    }
    return nullptr;
}

// Rounded to the nearest pixel, as a multiply-then-divide of the platform rounds.
namespace {
int Scale(int units, int base, int divisor) {
    long long product = static_cast<long long>(units) * base;
    long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor
                                         : -((-product + half) / divisor));
}
}  // namespace

int DialogUnitsToX(int units, int baseX) {
    return Scale(units, baseX, 4);
}

int DialogUnitsToY(int units, int baseY) {
    return Scale(units, baseY, 8);
}

}  // namespace user

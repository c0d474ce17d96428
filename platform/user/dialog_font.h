// The font of a dialog and the base units derived from it.
#pragma once

#include <optional>

#include "dialog_template.h"

namespace user {

struct BaseUnits {
    int x = 0;  // average width of "A".."Z", "a".."z", rounded
    int y = 0;  // character height
};

// The template's DS_SETFONT font at the profile's dots per inch (a new font the dialog owns), or
// null for the system font.
HFONT CreateDialogFont(const std::optional<DialogFont>& font);

// The base units of `font` (null: the system font) as the screen measures it.
BaseUnits MeasureBaseUnits(HFONT font);

}  // namespace user

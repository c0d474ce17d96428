// The composer: To (numbers separated by ';') and the text, soft keys Send and Menu (Save to
// Drafts, Add Recipient, Cancel). Send saves the message in Drafts and moves it to the Outbox,
// from where the device's transport sends it; a message that breaks the rules of draft_check.h
// is refused with a message box saying why, kept as a draft and left open. Back, or a request
// to leave, keeps what was typed as a draft.
#pragma once

#include <optional>
#include <string>

#include "sms_messages.h"
#include "windows.h"

struct Composition {
    std::optional<EntryId> draft;  // the draft being edited, if any
    std::u16string to;
    std::u16string text;
};

void RunComposerScreen(HINSTANCE instance, HWND owner, const Composition& start);

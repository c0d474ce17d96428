// The dialog manager's records, one per dialog of this process.
#include "dialog_info.h"

#include <memory>
#include <unordered_map>

#include "wingdi.h"

namespace user {
namespace {

// One table serves lookup, creation and removal. It owns the records through pointers, so a
// DialogInfo keeps its address when the map rehashes.
std::unordered_map<HWND, std::unique_ptr<DialogInfo>>& Dialogs() {
    // Allocated on first use and never destroyed, so the table stays usable during static
    // destruction.
    static auto* dialogs = new std::unordered_map<HWND, std::unique_ptr<DialogInfo>>;
    return *dialogs;
}

}  // namespace

DialogInfo* FindDialog(HWND dialog) {
    auto found = Dialogs().find(dialog);
    return found == Dialogs().end() ? nullptr : found->second.get();
}

DialogInfo& AddDialog(HWND dialog) {
    auto& slot = Dialogs()[dialog];
    slot = std::make_unique<DialogInfo>();
    return *slot;
}

void RemoveDialog(HWND dialog) {
    auto found = Dialogs().find(dialog);
    if (found == Dialogs().end()) return;
    // Taken out of the table first, so the record is already unfindable when its font is deleted.
    std::unique_ptr<DialogInfo> info = std::move(found->second);
    Dialogs().erase(found);
    if (info->ownsFont && info->font != nullptr) DeleteObject(info->font);
}

}  // namespace user

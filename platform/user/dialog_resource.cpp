// Dialogs by resource name: DialogBoxParamW and CreateDialogParamW find the RT_DIALOG
// resource of the instance and build the dialog from its bytes, read no further than the
// resource's size.
#include "dialog_create.h"
#include "errhandlingapi.h"
#include "libloaderapi.h"
#include "winerror.h"

namespace {

std::span<const std::byte> DialogResource(HINSTANCE instance, LPCWSTR name) {
    HRSRC found = FindResourceW(instance, name, RT_DIALOG);
    if (found == nullptr) return {};
    const void* bytes = LockResource(LoadResource(instance, found));
    if (bytes == nullptr) return {};
    return std::span(static_cast<const std::byte*>(bytes), SizeofResource(instance, found));
}

}  // namespace

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure,
                        LPARAM initParam) {
    std::span<const std::byte> bytes = DialogResource(instance, templateName);
    if (bytes.empty()) return -1;
    return user::RunModalDialog(instance, bytes, owner, procedure, initParam);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure,
                        LPARAM initParam) {
    std::span<const std::byte> bytes = DialogResource(instance, templateName);
    if (bytes.empty()) return nullptr;
    return user::CreateDialogFromTemplate(instance, bytes, owner, procedure, initParam, false);
}

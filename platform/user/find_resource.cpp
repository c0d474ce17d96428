// FindResourceW, LoadResource, LockResource, SizeofResource and FreeResource over the program's
// resources. A resource handle points at its entry; the data handle at its bytes.
#include "errhandlingapi.h"
#include "libloaderapi.h"
#include "program_resources.h"
#include "winerror.h"

namespace {

// The entry behind a resource handle, or null (ERROR_INVALID_HANDLE) when it is none of the
// program's.
const user::ResourceEntry* EntryOf(HMODULE module, HRSRC resource) {
    if (!user::IsProgramModule(module)) return nullptr;
    const user::ResourceImage* image = user::ProgramResources();
    if (image == nullptr) return nullptr;
    for (const user::ResourceEntry& entry : image->Entries()) {
        if (reinterpret_cast<HRSRC>(const_cast<user::ResourceEntry*>(&entry)) == resource) {
            return &entry;
        }
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    const user::ResourceEntry* entry = user::FindProgramResource(module, name, type);
    return reinterpret_cast<HRSRC>(const_cast<user::ResourceEntry*>(entry));
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    const user::ResourceEntry* entry = EntryOf(module, resource);
    if (entry == nullptr) return nullptr;
    return const_cast<std::byte*>(entry->data.data());
}

LPVOID LockResource(HGLOBAL resourceData) {
    return resourceData;
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    const user::ResourceEntry* entry = EntryOf(module, resource);
    return entry == nullptr ? 0 : static_cast<DWORD>(entry->data.size());
}

BOOL FreeResource(HGLOBAL) {
    return FALSE;
}

// The running program's resources and their lookup by module, type and name.
#include "program_resources.h"

#include "device/locale.h"
#include "device/resources.h"
#include "errhandlingapi.h"
#include "libloaderapi.h"
#include "winerror.h"

namespace user {

const ResourceImage* ProgramResources() {
    // Parsing runs on the first call only. A failed result is kept too, so every later call sets
    // the error again and returns null.
    static const std::optional<ResourceImage> image =
        ResourceImage::Parse(device::ProgramResourceImage());
    if (!image) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // The entry pointers handed out by FindProgramResource rely on this static image staying in
    // place.
    return &*image;
}

bool IsProgramModule(HMODULE module) {
    if (module == nullptr || module == GetModuleHandleW(nullptr)) return true;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

WORD PreferredLanguage() {
    // The low 16 bits of an LCID are its language identifier: 0x00010407 gives 0x0407.
    return static_cast<WORD>(device::CurrentLocale().lcid & 0xFFFF);
}

const ResourceEntry* FindProgramResource(HMODULE module, LPCWSTR name, LPCWSTR type) {
    // IsProgramModule has already set the last error here, as ProgramResources has when it returns
    // null below.
    if (!IsProgramModule(module)) return nullptr;
    const std::optional<ResourceId> typeId = ResourceIdFromArgument(type);
    const std::optional<ResourceId> nameId = ResourceIdFromArgument(name);
    if (!typeId || !nameId) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const ResourceImage* image = ProgramResources();
    if (image == nullptr) return nullptr;
    // The type is looked for on its own first, so that an unknown type and an unknown name report
    // different errors.
    bool typeKnown = false;
    for (const ResourceEntry& entry : image->Entries()) {
        typeKnown = typeKnown || SameResourceId(entry.type, *typeId);
    }
    if (!typeKnown) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    const ResourceEntry* entry = image->Find(*typeId, *nameId, PreferredLanguage());
    if (entry == nullptr) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return entry;
}

}  // namespace user

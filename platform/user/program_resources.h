// The running program's resources, read once from the image embedded into its executable.
#pragma once

#include "resource_image.h"

namespace user {

// The program's checked resources; null when its image is damaged (an empty image is no
// damage: it has no entries). ERROR_RESOURCE_DATA_NOT_FOUND is set when null.
const ResourceImage* ProgramResources();

// True when `module` names the program: null or its instance handle. ERROR_INVALID_HANDLE is
// set otherwise.
bool IsProgramModule(HMODULE module);

// The entry FindResourceW would find, or null with the last error set.
const ResourceEntry* FindProgramResource(HMODULE module, LPCWSTR name, LPCWSTR type);

// The language resources are preferred in: the device locale's.
WORD PreferredLanguage();

}  // namespace user

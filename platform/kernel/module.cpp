// The running module: its device path (GetModuleFileNameW) and its instance handle.
#include <algorithm>
#include <string_view>

#include "device/channel.h"
#include "device/utf16.h"
#include "errhandlingapi.h"
#include "libloaderapi.h"
#include "winerror.h"

namespace {

// The program's one module; any non-null value serves, as long as it stays the same.
HMODULE ProgramModule() {
    return reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x10000));
}

std::u16string_view FileName(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u'\\');
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    const std::u16string& path = device::CurrentProcess().exePath;
    if ((module != nullptr && module != ProgramModule()) || path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (fileName == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() < size) {
        std::copy(path.begin(), path.end(), fileName);
        fileName[path.size()] = u'\0';
        return static_cast<DWORD>(path.size());
    }
    // Too small: as much as fits, terminated, and the buffer size as the result.
    std::copy_n(path.begin(), size - 1, fileName);
    fileName[size - 1] = u'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (moduleName == nullptr) return ProgramModule();
    const std::u16string& path = device::CurrentProcess().exePath;
    const std::u16string_view name(moduleName);
    if (!path.empty() && (device::EqualIgnoringCase(name, path) ||
                          device::EqualIgnoringCase(name, FileName(path)))) {
        return ProgramModule();
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

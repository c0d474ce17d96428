// LoadBitmapW, LoadIconW and LoadImageW: pictures from the program's resources (or, with
// LR_LOADFROMFILE, from a .bmp or .ico file of the device), decoded by the drawing library. An
// icon is a RT_GROUP_ICON directory whose best image for the size asked is a RT_ICON resource.
// With LR_SHARED a resource picture is made once for each type, name and size and the same
// handle handed out again (the process keeps it).
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "device/gdi.h"
#include "device/profile.h"
#include "device/root.h"
#include "device/utf16.h"
#include "errhandlingapi.h"
#include "icon_directory.h"
#include "program_resources.h"
#include "winerror.h"
#include "winuser.h"

namespace {

// The icon size of the screen, SM_CXICON: 32 pixels at 96 dpi, in proportion elsewhere.
int SystemIconSize() {
    return (device::CurrentProfile().dpi * 32 + 48) / 96;
}

HICON IconFromGroup(HINSTANCE instance, LPCWSTR name, int cx, int cy) {
    const user::ResourceEntry* group = user::FindProgramResource(instance, name, RT_GROUP_ICON);
    if (group == nullptr) return nullptr;
    const auto entries = user::ReadIconDirectory(group->data);
    if (!entries) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    if (cx == 0) cx = entries->front().width;
    if (cy == 0) cy = entries->front().height;
    const user::IconDirectoryEntry& best = user::BestIconImage(*entries, cx, cy);
    const user::ResourceEntry* image =
        user::FindProgramResource(instance, MAKEINTRESOURCEW(best.id), RT_ICON);
    if (image == nullptr) return nullptr;
    return device::CreateIconFromIconImage(image->data);
}

// The bytes of a device file; empty (with the last error set) when it cannot be read.
std::vector<std::byte> ReadDeviceFile(LPCWSTR path) {
    const auto host = path != nullptr ? device::ToHostPath(path) : std::nullopt;
    std::ifstream stream;
    if (host) stream.open(*host, std::ios::binary);
    if (!stream) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return {};
    }
    std::vector<char> bytes{std::istreambuf_iterator<char>(stream), {}};
    const auto* begin = reinterpret_cast<const std::byte*>(bytes.data());
    return {begin, begin + bytes.size()};
}

HANDLE LoadImageFile(LPCWSTR path, UINT type, int cx, int cy) {
    const std::vector<std::byte> file = ReadDeviceFile(path);
    if (file.empty()) return nullptr;
    if (type == IMAGE_BITMAP) return device::CreateBitmapFromBmpFile(file);
    return device::CreateIconFromIcoFile(file, cx, cy);
}

// The key of a shared picture: type, name (an ordinal or the folded text) and size.
using SharedKey = std::tuple<UINT, WORD, std::u16string, int, int>;

std::map<SharedKey, HANDLE>& SharedPictures() {
    static std::map<SharedKey, HANDLE> pictures;
    return pictures;
}

std::optional<SharedKey> KeyOf(UINT type, LPCWSTR name, int cx, int cy) {
    const std::optional<user::ResourceId> id = user::ResourceIdFromArgument(name);
    if (!id) return std::nullopt;
    std::u16string folded;
    for (char16_t c : id->text) folded.push_back(device::FoldCase(c));
    return SharedKey{type, id->ordinal, folded, cx, cy};
}

HANDLE LoadResourcePicture(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy) {
    if (instance == nullptr) {  // the system's pictures are not on the device
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    if (type == IMAGE_BITMAP) return LoadBitmapW(instance, name);
    return IconFromGroup(instance, name, cx, cy);
}

}  // namespace

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    if (instance == nullptr) {  // the system's bitmaps are not on the device
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const user::ResourceEntry* entry = user::FindProgramResource(instance, name, RT_BITMAP);
    if (entry == nullptr) return nullptr;
    return device::CreateBitmapFromPackedDib(entry->data);
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    if (instance == nullptr) {  // the system's icons are not on the device
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return IconFromGroup(instance, name, SystemIconSize(), SystemIconSize());
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT load) {
    if ((type != IMAGE_BITMAP && type != IMAGE_ICON) || cx < 0 || cy < 0) {
        SetLastError(type == IMAGE_CURSOR ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (type == IMAGE_ICON && (load & LR_DEFAULTSIZE)) {
        if (cx == 0) cx = SystemIconSize();
        if (cy == 0) cy = SystemIconSize();
    }
    if (load & LR_LOADFROMFILE) {
        return LoadImageFile(name, type, cx != 0 ? cx : SystemIconSize(),
                             cy != 0 ? cy : SystemIconSize());
    }
    if (!(load & LR_SHARED)) return LoadResourcePicture(instance, name, type, cx, cy);
    const std::optional<SharedKey> key = KeyOf(type, name, cx, cy);
    if (!key) return LoadResourcePicture(instance, name, type, cx, cy);
    auto found = SharedPictures().find(*key);
    if (found != SharedPictures().end()) return found->second;
    HANDLE picture = LoadResourcePicture(instance, name, type, cx, cy);
    if (picture != nullptr) SharedPictures()[*key] = picture;
    return picture;
}

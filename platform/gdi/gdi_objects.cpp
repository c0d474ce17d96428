// The process's table of GDI objects and the library's lock.
#include "gdi_objects.h"

#include <unordered_map>

#include "device_context.h"

namespace device::gdi {
namespace {

// One object of whichever kind the variant holds. Stock entries are refused by RemoveObject and
// left out of the live count.
struct Entry {
    Object object;
    bool stock = false;
};

// The functions below do not take the lock themselves; callers hold it through Lock(). It is
// recursive so that a thread already holding it can enter another function that locks.
struct Table {
    std::recursive_mutex lock;
    std::unordered_map<std::uintptr_t, Entry> entries;
    std::uintptr_t next = 0x10000;  // ordinary handles; stock ones lie below
    int live = 0;
};

Table& TheTable() {
    static Table* table = new Table;  // outlives every static destructor that might still draw
    return *table;
}

HGDIOBJ ToHandle(std::uintptr_t key) {
    return reinterpret_cast<HGDIOBJ>(key);
}

std::uintptr_t ToKey(HGDIOBJ handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

// Gives each stock index a fixed key, so its handle is known before the object exists: index 0 is
// 0x100, index 5 is 0x114. Keys must stay below the first ordinary handle.
constexpr std::uintptr_t StockKey(int index) {
    return 0x100 + static_cast<std::uintptr_t>(index) * 4;
}

}  // namespace

// The lock lasts as long as the returned guard, so keep it in a named variable; a discarded result
// unlocks at once.
std::unique_lock<std::recursive_mutex> Lock() {
    return std::unique_lock(TheTable().lock);
}

// Takes ownership of the object. Keys only count up and are not handed out again after removal, so
// an old handle finds nothing instead of a newer object.
HGDIOBJ AddObject(Object object) {
    Table& table = TheTable();
    std::uintptr_t key = table.next;
    table.next += 4;
    table.entries.emplace(key, Entry{std::move(object), false});
    ++table.live;
    return ToHandle(key);
}

HGDIOBJ AddStockObject(int index, Object object) {
    std::uintptr_t key = StockKey(index);
    TheTable().entries.emplace(key, Entry{std::move(object), true});
    return ToHandle(key);
}

// The pointer stays good while other objects are added, because unordered_map does not move its
// elements, but it dies with RemoveObject. Null means an unknown handle.
Object* FindObject(HGDIOBJ handle) {
    Table& table = TheTable();
    auto found = table.entries.find(ToKey(handle));
    return found == table.entries.end() ? nullptr : &found->second.object;
}

bool IsStock(HGDIOBJ handle) {
    Table& table = TheTable();
    auto found = table.entries.find(ToKey(handle));
    return found != table.entries.end() && found->second.stock;
}

// Returns false, changing nothing, for unknown handles and stock objects.
bool RemoveObject(HGDIOBJ handle) {
    Table& table = TheTable();
    auto found = table.entries.find(ToKey(handle));
    if (found == table.entries.end() || found->second.stock) return false;
    // Destroy outside the map first, so that a destructor never sees a half-erased entry.
    Object object = std::move(found->second.object);
    // The moved-out object lives until the function returns, so its destructor runs once the entry
    // is gone and the count is lowered.
    table.entries.erase(found);
    --table.live;
    return true;
}

int LiveCount() {
    return TheTable().live;
}

// The visitor must not add or remove objects, since that can invalidate the iteration. The order
// is unspecified.
void ForEachDc(const std::function<void(HDC, DeviceContext&)>& visit) {
    for (auto& [key, entry] : TheTable().entries) {
        if (auto* dc = std::get_if<std::unique_ptr<DeviceContext>>(&entry.object)) {
            visit(static_cast<HDC>(ToHandle(key)), **dc);
        }
    }
}

// Stock objects are made on first request and found by their fixed key afterwards, so an index
// keeps the same handle. An unknown index gives null and adds nothing.
HGDIOBJ StockObject(int index) {
    if (HGDIOBJ existing = ToHandle(StockKey(index)); FindObject(existing) != nullptr) {
        return existing;
    }
    auto font = [](const char16_t* face) {
        Font made;
        made.log.lfWeight = FW_NORMAL;
        // Stopping at LF_FACESIZE - 1 leaves the last element zero, so the name stays terminated.
        for (int i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i) made.log.lfFaceName[i] = face[i];
        return made;
    };
    switch (index) {
        case WHITE_BRUSH:
            return AddStockObject(index, Brush{BS_SOLID, RGB(255, 255, 255)});
        case LTGRAY_BRUSH:
            return AddStockObject(index, Brush{BS_SOLID, RGB(192, 192, 192)});
        case GRAY_BRUSH:
            return AddStockObject(index, Brush{BS_SOLID, RGB(128, 128, 128)});
        case DKGRAY_BRUSH:
            return AddStockObject(index, Brush{BS_SOLID, RGB(64, 64, 64)});
        case BLACK_BRUSH:
            return AddStockObject(index, Brush{BS_SOLID, RGB(0, 0, 0)});
        case NULL_BRUSH:
            return AddStockObject(index, Brush{BS_NULL, 0});
        case WHITE_PEN:
            return AddStockObject(index, Pen{PS_SOLID, 1, RGB(255, 255, 255)});
        case BLACK_PEN:
            return AddStockObject(index, Pen{PS_SOLID, 1, RGB(0, 0, 0)});
        case NULL_PEN:
            return AddStockObject(index, Pen{PS_NULL, 1, 0});
        case SYSTEM_FONT:
            return AddStockObject(index, font(u"System"));
        case DEFAULT_GUI_FONT:
            return AddStockObject(index, font(u"Tahoma"));
        case kStockBitmap: {
            Bitmap bitmap;
            bitmap.width = 1;
            bitmap.height = 1;
            bitmap.bitsPerPixel = 1;
            bitmap.pixels.assign(1, ToPixel(RGB(0, 0, 0)));
            return AddStockObject(index, std::move(bitmap));
        }
        default:
            return nullptr;
    }
}

}  // namespace device::gdi

// Cursors: the system cursors, the current cursor and the display counter. The counter starts
// at -1, as on a device without a mouse, so a cursor shows only after ShowCursor(TRUE).
#include "device/cursor.h"

#include "errhandlingapi.h"
#include "winerror.h"
#include "winuser.h"

namespace {

struct SystemCursor {
    WORD id;
    device::CursorShape shape;
};

// The system cursors; each one's handle is the address of its row.
const SystemCursor kSystemCursors[] = {
    {32512, device::CursorShape::Arrow}, {32513, device::CursorShape::Other},
    {32514, device::CursorShape::Wait},  {32515, device::CursorShape::Other},
    {32516, device::CursorShape::Other}, {32650, device::CursorShape::Wait},
};

struct CursorRecord {
    HCURSOR current = nullptr;
    int displayCount = -1;
    std::function<void()> observer;
};

CursorRecord& Record() {
    static CursorRecord record;
    return record;
}

const SystemCursor* CursorOf(HCURSOR handle) {
    for (const SystemCursor& cursor : kSystemCursors) {
        if (reinterpret_cast<HCURSOR>(const_cast<SystemCursor*>(&cursor)) == handle) {
            return &cursor;
        }
    }
    return nullptr;
}

void Changed() {
    if (Record().observer) Record().observer();
}

}  // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (instance == nullptr && IS_INTRESOURCE(name)) {
        const WORD id = LOWORD(reinterpret_cast<ULONG_PTR>(name));
        for (const SystemCursor& cursor : kSystemCursors) {
            if (cursor.id == id)
                return reinterpret_cast<HCURSOR>(const_cast<SystemCursor*>(&cursor));
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = Record().current;
    Record().current = cursor;
    if (previous != cursor) Changed();
    return previous;
}

HCURSOR GetCursor() {
    return Record().current;
}

int ShowCursor(BOOL show) {
    Record().displayCount += show ? 1 : -1;
    Changed();
    return Record().displayCount;
}

device::CursorState device::CurrentCursor() {
    // A cursor that is none of the system's (an icon of the program's) shows as Other.
    const HCURSOR current = Record().current;
    const SystemCursor* cursor = CursorOf(current);
    const CursorShape shape = cursor != nullptr    ? cursor->shape
                              : current != nullptr ? CursorShape::Other
                                                   : CursorShape::None;
    return {shape, Record().displayCount};
}

void device::SetCursorObserver(std::function<void()> observer) {
    Record().observer = std::move(observer);
}

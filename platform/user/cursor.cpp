// Cursors: the system cursors, the current cursor and the display counter. The counter starts
// at -1, as on a device without a mouse, so a cursor shows only after ShowCursor(TRUE).
#include "device/cursor.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "device/channel.h"
#include "device/private_files.h"
#include "device/root.h"
#include "device/screen_surfaces.h"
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

std::filesystem::path CursorFile(DWORD pid) {
    return device::RunDirectory() / "cursors" / std::to_string(pid);
}

const char* ShapeName(device::CursorShape shape) {
    switch (shape) {
        case device::CursorShape::Arrow:
            return "arrow";
        case device::CursorShape::Wait:
            return "wait";
        case device::CursorShape::Other:
            return "other";
        default:
            return "none";
    }
}

// At a normal exit the process's cursor file goes with it.
void RemoveOwnCursorFile() {
    if (!device::IsAttached()) return;
    std::error_code ignored;
    std::filesystem::remove(CursorFile(device::CurrentProcess().pid), ignored);
}

// Writes this process's state for the display (replacing the file in one step) and tells the
// screen; a process that is not attached to a device publishes nothing.
void Publish() {
    const device::ProcessInfo& self = device::CurrentProcess();
    if (self.exePath.empty()) return;
    static const bool removedAtExit = ::atexit(RemoveOwnCursorFile) == 0;
    static_cast<void>(removedAtExit);
    const device::CursorState state = device::CurrentCursor();
    const std::filesystem::path file = CursorFile(self.pid);
    const std::string text = std::string(ShapeName(state.shape)) + ' ' +
                             std::to_string(state.displayCount) + ' ' +
                             std::to_string(self.startStamp) + '\n';
    if (!device::MakePrivateDirectories(file.parent_path()) ||
        !device::ReplacePrivateFile(file, text)) {
        return;
    }
    device::NoteScreenChanged();
}

void Changed() {
    Publish();
    if (Record().observer) Record().observer();
}

}  // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (instance == nullptr && IS_INTRESOURCE(name)) {
        const WORD id = LOWORD(reinterpret_cast<ULONG_PTR>(name));
        for (const SystemCursor& cursor : kSystemCursors) {
            if (cursor.id == id) {
                return reinterpret_cast<HCURSOR>(const_cast<SystemCursor*>(&cursor));
            }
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

namespace {

// The state `pid` published, if it is still running; a file left by an ended process is
// removed.
bool ReadCursorFile(DWORD pid, std::string* shape, int* count) {
    std::ifstream in(CursorFile(pid));
    std::uint64_t startStamp = 0;
    if (!(in >> *shape >> *count >> startStamp)) return false;
    if (device::IsProcessAlive(pid, startStamp)) return true;
    std::error_code ignored;
    std::filesystem::remove(CursorFile(pid), ignored);
    return false;
}

}  // namespace

void device::RemoveEndedProcessCursor(DWORD pid) {
    std::string shape;
    int count = -1;
    ReadCursorFile(pid, &shape, &count);
}

device::CursorState device::CursorOfProcess(DWORD pid) {
    std::string shape;
    int count = -1;
    CursorState state;
    if (!ReadCursorFile(pid, &shape, &count)) return state;
    state.displayCount = count;
    state.shape = shape == "arrow"   ? CursorShape::Arrow
                  : shape == "wait"  ? CursorShape::Wait
                  : shape == "other" ? CursorShape::Other
                                     : CursorShape::None;
    return state;
}

void device::SetCursorObserver(std::function<void()> observer) {
    Record().observer = std::move(observer);
}

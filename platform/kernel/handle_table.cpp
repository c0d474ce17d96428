// The handle table: kernel handles of this process, and CloseHandle.
#include <mutex>
#include <unordered_map>

#include "errhandlingapi.h"
#include "handleapi.h"
#include "kernel_object.h"
#include "winerror.h"

namespace kernel {
namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<ULONG_PTR, std::unique_ptr<KernelObject>> objects;
    // Handles run 0x100, 0x104, 0x108 and so on. Closing one does not put its value back, so a
    // stale handle fails the lookup instead of naming a newer object.
    ULONG_PTR next = 0x100;
};

HandleTable& Table() {
    static HandleTable* table = new HandleTable;  // lives to the end of the process
    return *table;
}

}  // namespace

HANDLE AddHandle(std::unique_ptr<KernelObject> object) {
    HandleTable& table = Table();
    std::lock_guard guard(table.lock);
    ULONG_PTR value = table.next;
    table.next += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

// The table keeps ownership. The lock covers only the search, so the pointer is good only until
// the handle is removed.
KernelObject* LookupHandle(HANDLE handle) {
    HandleTable& table = Table();
    std::lock_guard guard(table.lock);
    auto it = table.objects.find(reinterpret_cast<ULONG_PTR>(handle));
    return it == table.objects.end() ? nullptr : it->second.get();
}

bool RemoveHandle(HANDLE handle) {
    // Declared outside the inner block so that it outlives the guard. The mutex is not recursive,
    // so a destructor that used the table under the lock would deadlock.
    std::unique_ptr<KernelObject> doomed;
    {
        HandleTable& table = Table();
        std::lock_guard guard(table.lock);
        auto it = table.objects.find(reinterpret_cast<ULONG_PTR>(handle));
        if (it == table.objects.end()) return false;
        doomed = std::move(it->second);
        table.objects.erase(it);
    }
    return true;  // destroyed outside the lock
}

}  // namespace kernel

// Closing the same handle twice fails the second time, since its entry is already gone.
BOOL CloseHandle(HANDLE handle) {
    if (!kernel::RemoveHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

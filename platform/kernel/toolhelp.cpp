// Tool Help snapshots of the device's live processes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "device/channel.h"
#include "errhandlingapi.h"
#include "host_process.h"
#include "kernel_object.h"
#include "tlhelp32.h"
#include "winerror.h"

namespace kernel {
namespace {

constexpr LONG kNormalPriority = 8;

// The entries are fixed at construction, so processes that start or end later do not disturb a
// walk. The position lives in the object, so everyone walking the same snapshot shares it.
class ProcessSnapshot : public KernelObject {
  public:
    explicit ProcessSnapshot(std::vector<PROCESSENTRY32> entries) : entries_(std::move(entries)) {}

    BOOL Fill(LPPROCESSENTRY32 entry, bool first) {
        // The caller must set dwSize before the first call. The stored entries carry the same
        // size, so a structure reused for the next call passes again.
        if (!entry || entry->dwSize != sizeof(PROCESSENTRY32)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (first) next_ = 0;
        // Covers an empty snapshot as well as a finished walk. next_ stays at the end, so further
        // calls keep failing until one with `first` rewinds it.
        if (next_ >= entries_.size()) {
            SetLastError(ERROR_NO_MORE_FILES);
            return FALSE;
        }
        *entry = entries_[next_++];
        return TRUE;
    }

  private:
    std::vector<PROCESSENTRY32> entries_;
    std::size_t next_ = 0;
};

// The file name of a device path: what follows its last backslash.
std::u16string_view FileName(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u'\\');
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

PROCESSENTRY32 EntryFor(const device::ProcessInfo& process) {
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    entry.cntUsage = 1;
    entry.th32ProcessID = process.pid;
    entry.cntThreads = 1;
    // When the host process cannot be read, the parent id keeps the zero from the initializer and
    // the entry is still listed.
    if (auto host = proc::ReadHostProcess(static_cast<pid_t>(process.pid))) {
        entry.th32ParentProcessID = static_cast<DWORD>(host->parent);
    }
    entry.pcPriClassBase = kNormalPriority;
    const std::u16string_view name = FileName(process.exePath);
    // Leaves room for the terminator: with MAX_PATH at 260, a 300-character name is cut to its
    // first 259.
    const std::size_t length = std::min<std::size_t>(name.size(), MAX_PATH - 1);
    std::copy_n(name.data(), length, entry.szExeFile);
    entry.szExeFile[length] = u'\0';
    return entry;
}

}  // namespace
}  // namespace kernel

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    // Other flag bits are ignored as long as the process bit is set. Failure is
    // INVALID_HANDLE_VALUE, not null, so callers must compare against that.
    if ((flags & TH32CS_SNAPPROCESS) == 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<PROCESSENTRY32> entries;
    for (const auto& process : device::ListProcesses()) {
        entries.push_back(kernel::EntryFor(process));
    }
    return kernel::AddHandle(std::make_unique<kernel::ProcessSnapshot>(std::move(entries)));
}

BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry) {
    auto* object = kernel::LookupHandleAs<kernel::ProcessSnapshot>(snapshot);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return object->Fill(entry, true);
}

BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry) {
    auto* object = kernel::LookupHandleAs<kernel::ProcessSnapshot>(snapshot);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return object->Fill(entry, false);
}

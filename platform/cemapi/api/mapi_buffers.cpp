// Buffers of the messaging interface. A buffer from MAPIAllocateBuffer heads a chain; buffers
// from MAPIAllocateMore hang on that chain, and MAPIFreeBuffer on the head frees all of them.
#include "device/mapi_buffers.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "mapiutil.h"

namespace {

// Placed in front of every buffer; its size keeps the caller's memory maximally aligned.
struct alignas(std::max_align_t) BufferHeader {
    std::uint32_t magic;
    bool isHead;
    BufferHeader* nextMore;  // head: first buffer of the chain; more: the next one
};

constexpr std::uint32_t kMagic = 0x4D415042;  // "MAPB"
std::atomic<long> liveBuffers{0};

BufferHeader* HeaderOf(LPVOID buffer) {
    if (buffer == nullptr) return nullptr;
    auto* header =
        reinterpret_cast<BufferHeader*>(static_cast<std::byte*>(buffer) - sizeof(BufferHeader));
    return header->magic == kMagic ? header : nullptr;
}

BufferHeader* NewBuffer(ULONG size, bool isHead) {
    void* memory = std::calloc(1, sizeof(BufferHeader) + size);
    if (memory == nullptr) return nullptr;
    auto* header = new (memory) BufferHeader{kMagic, isHead, nullptr};
    liveBuffers.fetch_add(1, std::memory_order_relaxed);
    return header;
}

void DeleteBuffer(BufferHeader* header) {
    header->magic = 0;
    header->~BufferHeader();
    std::free(header);
    liveBuffers.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace

namespace device {
long LiveMapiBuffers() {
    return liveBuffers.load(std::memory_order_relaxed);
}
}  // namespace device

SCODE MAPIAllocateBuffer(ULONG size, LPVOID* buffer) {
    if (buffer == nullptr) return MAPI_E_INVALID_PARAMETER;
    *buffer = nullptr;
    BufferHeader* header = NewBuffer(size, true);
    if (header == nullptr) return MAPI_E_NOT_ENOUGH_MEMORY;
    *buffer = header + 1;
    return S_OK;
}

SCODE MAPIAllocateMore(ULONG size, LPVOID base, LPVOID* buffer) {
    if (buffer == nullptr) return MAPI_E_INVALID_PARAMETER;
    *buffer = nullptr;
    BufferHeader* head = HeaderOf(base);
    if (head == nullptr || !head->isHead) return MAPI_E_INVALID_PARAMETER;
    BufferHeader* more = NewBuffer(size, false);
    if (more == nullptr) return MAPI_E_NOT_ENOUGH_MEMORY;
    more->nextMore = head->nextMore;
    head->nextMore = more;
    *buffer = more + 1;
    return S_OK;
}

ULONG MAPIFreeBuffer(LPVOID buffer) {
    BufferHeader* head = HeaderOf(buffer);
    if (head == nullptr || !head->isHead) return 0;  // null, or not a head: nothing to do
    BufferHeader* more = head->nextMore;
    while (more != nullptr) {
        BufferHeader* next = more->nextMore;
        DeleteBuffer(more);
        more = next;
    }
    DeleteBuffer(head);
    return 0;
}

void FreeProws(LPSRowSet rows) {
    if (rows == nullptr) return;
    for (ULONG i = 0; i < rows->cRows; ++i) MAPIFreeBuffer(rows->aRow[i].lpProps);
    MAPIFreeBuffer(rows);
}

void FreePadrlist(LPADRLIST list) {
    if (list == nullptr) return;
    for (ULONG i = 0; i < list->cEntries; ++i) MAPIFreeBuffer(list->aEntries[i].rgPropVals);
    MAPIFreeBuffer(list);
}

// Procedure tokens are 0xFFFF0000 plus an index into a table of this process; no host code
// address has that form.
#include "procedure_tokens.h"

#include <cstdint>
#include <vector>

namespace user {
namespace {

constexpr std::uint32_t kTokenBase = 0xFFFF0000u;

std::vector<WNDPROC>& Table() {
    static std::vector<WNDPROC>* table = new std::vector<WNDPROC>;
    return *table;
}

// The index a value names if it is a token, sign-extended or not; -1 otherwise.
long TokenIndex(LONG_PTR value) {
    auto bits = static_cast<std::uint64_t>(value);
    if ((bits >> 32) != 0 && (bits >> 32) != 0xFFFFFFFFu) return -1;
    auto low = static_cast<std::uint32_t>(bits);
    if ((low & 0xFFFF0000u) != kTokenBase) return -1;
    return static_cast<long>(low & 0xFFFFu);
}

}  // namespace

LONG ProcedureToken(WNDPROC procedure) {
    if (procedure == nullptr) return 0;
    std::vector<WNDPROC>& table = Table();
    std::size_t index = 0;
    while (index < table.size() && table[index] != procedure) ++index;
    if (index == table.size()) {
        if (table.size() > 0xFFFFu) return 0;
        table.push_back(procedure);
    }
    return static_cast<LONG>(kTokenBase | static_cast<std::uint32_t>(index));
}

WNDPROC ResolveProcedure(LONG_PTR value) {
    long index = TokenIndex(value);
    if (index < 0) return reinterpret_cast<WNDPROC>(value);
    const std::vector<WNDPROC>& table = Table();
    return static_cast<std::size_t>(index) < table.size() ? table[static_cast<std::size_t>(index)]
                                                          : nullptr;
}

}  // namespace user

// The names of the device's keys, as the control tool spells them.
#include <array>

#include "device/display.h"
#include "winuser.h"

namespace device {
namespace {

// Turns a key's spelled name into the device's key code. A single digit becomes its own character
// code, and anything else must match a table entry exactly, case included; an unknown name returns
// false and leaves the output untouched.
struct NamedKey {
    std::string_view name;
    UINT key;
};

constexpr std::array<NamedKey, 12> kKeys{{
    {"softleft", VK_TSOFT1},
    {"softright", VK_TSOFT2},
    {"back", VK_TBACK},
    {"up", VK_TUP},
    {"down", VK_TDOWN},
    {"left", VK_TLEFT},
    {"right", VK_TRIGHT},
    {"action", VK_TACTION},
    {"home", VK_THOME},
    {"*", VK_TSTAR},
    {"#", VK_TPOUND},
    {"star", VK_TSTAR},
}};

}  // namespace

bool KeyByName(std::string_view name, UINT* key) {
    // The name "7" gives 0x37.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        *key = static_cast<unsigned char>(name[0]);
        return true;
    }
    for (const NamedKey& named : kKeys) {
        if (named.name == name) {
            *key = named.key;
            return true;
        }
    }
    return false;
}

}  // namespace device

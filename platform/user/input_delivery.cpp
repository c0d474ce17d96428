// Key and tap input between the device's processes (device/input.h), as datagrams:
//   kKeyInput  u32 message (WM_KEYDOWN, WM_KEYUP or WM_CHAR), u32 code, u32 lParam, u32 zero
//   kTap       i32 x, i32 y (screen coordinates)
// The receiving process queues the messages as input, so they come after posted messages and
// before painting, for its window with the focus (else its active window).
#include <cstring>
#include <optional>
#include <span>

#include "datagram_payload.h"
#include "device/channel.h"
#include "device/input.h"
#include "device/user.h"
#include "message_queue.h"
#include "remote_requests.h"
#include "user_state.h"
#include "window_geometry.h"
#include "window_registry.h"

namespace user {
namespace {

struct KeyPayload {
    std::uint32_t message;
    std::uint32_t code;
    std::uint32_t lParam;
    std::uint32_t zero;
};
struct TapPayload {
    std::int32_t x;
    std::int32_t y;
};
static_assert(sizeof(KeyPayload) == 16 && sizeof(TapPayload) == 8);

// Repeat count 1; key releases carry the previous-state and transition bits.
constexpr std::uint32_t kPressBits = 0x00000001u;
constexpr std::uint32_t kReleaseBits = 0xC0000001u;

void OnKey(DWORD, std::span<const std::byte> bytes) {
    std::optional<KeyPayload> key = Parse<KeyPayload>(bytes);
    if (!key || key->zero != 0 || key->code > 0xFFFF) return;
    if (key->message != WM_KEYDOWN && key->message != WM_KEYUP && key->message != WM_CHAR) return;
    device::QueueInputMessage(nullptr, key->message, key->code,
                              static_cast<LPARAM>(static_cast<LONG>(key->lParam)));
}

bool Contains(const RECT& rect, POINT point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
           point.y < rect.bottom;
}

// The deepest visible child of `window` under `point` (in `window`'s client coordinates).
Window* ChildAt(Window* window, POINT& point) {
    for (;;) {
        Window* hit = nullptr;
        for (HWND handle : window->children) {
            Window* child = FindLocal(handle);
            if (child != nullptr && (child->style & WS_VISIBLE) && Contains(child->rect, point)) {
                hit = child;
                break;
            }
        }
        if (hit == nullptr) return window;
        POINT client = ClientPosition(*hit);
        point.x -= client.x;
        point.y -= client.y;
        window = hit;
    }
}

void OnTap(DWORD, std::span<const std::byte> bytes) {
    std::optional<TapPayload> tap = Parse<TapPayload>(bytes);
    if (!tap) return;
    POINT screen{tap->x, tap->y};
    for (HWND handle : State().topLevels) {
        Window* top = FindLocal(handle);
        if (top == nullptr || !(top->style & WS_VISIBLE) || !Contains(top->rect, screen)) continue;
        POINT client = ClientOrigin(*top);
        POINT point{screen.x - client.x, screen.y - client.y};
        Window* target = ChildAt(top, point);
        device::ClickActivate(handle);
        LPARAM where = MAKELPARAM(point.x, point.y);
        QueueInput(target->handle, WM_LBUTTONDOWN, 0x0001, where);  // MK_LBUTTON
        QueueInput(target->handle, WM_LBUTTONUP, 0, where);
        return;
    }
}

// The process holding the device's foreground. When its holder ended without passing it on (a
// process that was killed), the frontmost window that may take it is brought forward first.
std::optional<DWORD> ForegroundProcess() {
    if (std::optional<RegistryEntry> holder = ReadEntry(ReadForeground())) return holder->pid;
    for (const RegistryEntry& entry : ListEntries()) {
        if (!entry.visible || !entry.activates) continue;
        if (entry.pid == device::CurrentProcess().pid) {
            SetForegroundWindow(entry.handle);
        } else if (!RequestForegroundHandOver(entry.handle)) {
            return std::nullopt;
        }
        return entry.pid;
    }
    return std::nullopt;
}

bool SendToForeground(std::uint32_t message, std::uint32_t code, std::uint32_t lParam) {
    std::optional<DWORD> holder = ForegroundProcess();
    if (!holder) return false;
    KeyPayload key{message, code, lParam, 0};
    return device::SendDatagram(*holder, device::datagram::kKeyInput, Bytes(key));
}

}  // namespace

void RegisterInputHandlers() {
    device::SetDatagramHandler(device::datagram::kKeyInput, OnKey);
    device::SetDatagramHandler(device::datagram::kTap, OnTap);
}

}  // namespace user

namespace device {

bool SendKeyToForeground(UINT key, bool down) {
    return user::SendToForeground(down ? WM_KEYDOWN : WM_KEYUP, key,
                                  down ? user::kPressBits : user::kReleaseBits);
}

bool SendCharacterToForeground(char16_t character) {
    return user::SendToForeground(WM_CHAR, character, user::kPressBits);
}

bool TapScreen(int x, int y) {
    POINT point{x, y};
    for (const user::RegistryEntry& entry : user::ListEntries()) {
        if (!entry.visible || !user::Contains(entry.rect, point)) continue;
        user::TapPayload tap{x, y};
        return SendDatagram(entry.pid, datagram::kTap, user::Bytes(tap));
    }
    return false;
}

bool KeyForCharacter(char16_t character, UINT* key) {
    if ((character >= u'0' && character <= u'9')) {
        *key = character;
    } else if (character >= u'a' && character <= u'z') {
        *key = character - u'a' + 'A';
    } else if (character == u' ') {
        *key = VK_SPACE;
    } else if (character == u'*') {
        *key = VK_TSTAR;
    } else if (character == u'#') {
        *key = VK_TPOUND;
    } else {
        return false;
    }
    return true;
}

}  // namespace device

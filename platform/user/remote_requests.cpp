// Datagram payloads, fixed little-endian layouts (the device's processes share one host):
//   kPostMessage   u64 window, u32 message, u32 zero, u64 wParam, i64 lParam   (32 bytes)
//   kShowWindow    u64 window, i32 command, u32 zero                           (16 bytes)
//   kSetForeground u64 window (bit 0: with its owned pop-ups; bit 1: a hand-over,  (8 bytes)
//                  taken only while no live window holds the foreground)
//   kQuit          i32 exit code, u32 zero                                     (8 bytes)
//   kForegroundLost u64 window, the sender's window now in the foreground       (8 bytes)
// A received payload is dropped unless its size is exact, the zero words are zero, the window
// is a live window of this process (for kForegroundLost: a window of none of this process's)
// and the message or command is one that may cross.
#include "remote_requests.h"

#include <array>
#include <cstring>
#include <optional>

#include "activation.h"
#include "datagram_payload.h"
#include "device/channel.h"
#include "message_queue.h"
#include "user_state.h"
#include "window_registry.h"

namespace user {
namespace {

struct PostPayload {
    std::uint64_t window;
    std::uint32_t message;
    std::uint32_t zero;
    std::uint64_t wParam;
    std::int64_t lParam;
};
struct ShowPayload {
    std::uint64_t window;
    std::int32_t command;
    std::uint32_t zero;
};
struct ForegroundPayload {
    std::uint64_t window;
};
struct QuitPayload {
    std::int32_t exitCode;
    std::uint32_t zero;
};
struct ForegroundLostPayload {
    std::uint64_t window;
};
static_assert(sizeof(PostPayload) == 32 && sizeof(ShowPayload) == 16 &&
              sizeof(ForegroundPayload) == 8 && sizeof(QuitPayload) == 8 &&
              sizeof(ForegroundLostPayload) == 8);

HWND ToHandle(std::uint64_t value) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
}

std::uint64_t FromHandle(HWND handle) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
}

// A window of this process that a request may address.
Window* Addressable(std::uint64_t value) {
    if (value == 0 || (value & 1u) != 0) return nullptr;
    Window* window = FindLocal(ToHandle(value));
    return window == nullptr || window->destroying ? nullptr : window;
}

bool MayCross(std::uint32_t message) {
    // WM_TIMER's lParam is a procedure address; WM_QUIT has its own request.
    return message <= 0xFFFF && !CarriesPointer(message) && message != WM_TIMER &&
           message != WM_QUIT;
}

void OnPost(DWORD, std::span<const std::byte> bytes) {
    std::optional<PostPayload> post = Parse<PostPayload>(bytes);
    if (!post || post->zero != 0 || !MayCross(post->message) || !Addressable(post->window)) return;
    QueueMessage(ToHandle(post->window), post->message, static_cast<WPARAM>(post->wParam),
                 static_cast<LPARAM>(post->lParam));
}

void OnShow(DWORD, std::span<const std::byte> bytes) {
    std::optional<ShowPayload> show = Parse<ShowPayload>(bytes);
    if (!show || show->zero != 0 || show->command < SW_HIDE || show->command > SW_FORCEMINIMIZE) {
        return;
    }
    Window* window = Addressable(show->window);
    if (window == nullptr || window->IsChild()) return;
    ShowWindow(window->handle, show->command);
}

constexpr std::uint64_t kWithPopups = 1;
constexpr std::uint64_t kHandOver = 2;

// A window that still holds the device's foreground: one of this process's, or one whose owner
// runs.
bool ForegroundHeld() {
    HWND holder = ReadForeground();
    return holder != nullptr && (FindLocal(holder) != nullptr || ReadEntry(holder).has_value());
}

void OnForeground(DWORD, std::span<const std::byte> bytes) {
    std::optional<ForegroundPayload> foreground = Parse<ForegroundPayload>(bytes);
    if (!foreground) return;
    Window* window = Addressable(foreground->window & ~(kWithPopups | kHandOver));
    if (window == nullptr || window->IsChild()) return;
    // A hand-over is stale once a window took the foreground meanwhile.
    if ((foreground->window & kHandOver) != 0 && ForegroundHeld()) return;
    SetForegroundWindow(ToHandle(foreground->window & ~kHandOver));
}

void OnQuit(DWORD, std::span<const std::byte> bytes) {
    std::optional<QuitPayload> quit = Parse<QuitPayload>(bytes);
    if (!quit || quit->zero != 0) return;
    QueueQuit(quit->exitCode);
}

void OnForegroundLost(DWORD, std::span<const std::byte> bytes) {
    std::optional<ForegroundLostPayload> lost = Parse<ForegroundLostPayload>(bytes);
    if (!lost || lost->window == 0 || (lost->window & 1u) != 0) return;
    if (FindLocal(ToHandle(lost->window)) != nullptr) return;
    LeaveForeground();
}

// The process that owns a window of another process.
std::optional<DWORD> ForeignOwner(HWND window) {
    if (window == nullptr || FindLocal(window) != nullptr) return std::nullopt;
    std::optional<WindowOwner> owner = FindOwner(window);
    if (!owner || owner->pid == device::CurrentProcess().pid) return std::nullopt;
    return owner->pid;
}

}  // namespace

void RegisterRemoteRequestHandlers() {
    device::SetDatagramHandler(device::datagram::kPostMessage, OnPost);
    device::SetDatagramHandler(device::datagram::kShowWindow, OnShow);
    device::SetDatagramHandler(device::datagram::kSetForeground, OnForeground);
    device::SetDatagramHandler(device::datagram::kQuit, OnQuit);
    device::SetDatagramHandler(device::datagram::kForegroundLost, OnForegroundLost);
}

device::SendOutcome RequestPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::optional<DWORD> owner = ForeignOwner(window);
    if (!owner || !MayCross(message)) return device::SendOutcome::kNoTarget;
    PostPayload post{FromHandle(window), message, 0, static_cast<std::uint64_t>(wParam),
                     static_cast<std::int64_t>(lParam)};
    return device::TrySendDatagram(*owner, device::datagram::kPostMessage, Bytes(post));
}

bool RequestShow(HWND window, int command) {
    std::optional<DWORD> owner = ForeignOwner(window);
    if (!owner) return false;
    ShowPayload show{FromHandle(window), command, 0};
    return device::SendDatagram(*owner, device::datagram::kShowWindow, Bytes(show));
}

bool RequestForeground(HWND window) {
    std::uint64_t value = FromHandle(window);
    std::optional<DWORD> owner = ForeignOwner(ToHandle(value & ~std::uint64_t{1}));
    if (!owner) return false;
    ForegroundPayload foreground{value};
    return device::SendDatagram(*owner, device::datagram::kSetForeground, Bytes(foreground));
}

bool RequestForegroundHandOver(HWND window) {
    std::optional<DWORD> owner = ForeignOwner(window);
    if (!owner) return false;
    ForegroundPayload foreground{FromHandle(window) | kWithPopups | kHandOver};
    return device::SendDatagram(*owner, device::datagram::kSetForeground, Bytes(foreground));
}

bool NotifyForegroundLost(DWORD pid, HWND foreground) {
    ForegroundLostPayload lost{FromHandle(foreground)};
    return device::SendDatagram(pid, device::datagram::kForegroundLost, Bytes(lost));
}

bool RequestQuit(DWORD pid, int exitCode) {
    QuitPayload quit{exitCode, 0};
    return device::SendDatagram(pid, device::datagram::kQuit, Bytes(quit));
}

}  // namespace user

// Device processes and the process channel. Every device process is registered in its device's
// process table and owns one datagram socket; other processes of the device send it datagrams
// (posted window messages, show requests, store change signals, key input, ...), which its
// message loop reads. Device-side interface, not the program's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "windef.h"

namespace device {

// Datagram kinds. Each platform component owns one range.
namespace datagram {
// user: 1-15
constexpr std::uint32_t kPostMessage = 1;
constexpr std::uint32_t kShowWindow = 2;
constexpr std::uint32_t kSetForeground = 3;
constexpr std::uint32_t kQuit = 4;
// cemapi: 16-31
constexpr std::uint32_t kStoreChanged = 16;
// display and input: 32-47
constexpr std::uint32_t kFirstDisplay = 32;
}  // namespace datagram

struct ProcessInfo {
    DWORD pid = 0;
    std::uint64_t startStamp = 0;  // tells a reused pid apart
    std::u16string exePath;        // device path of the executable, e.g. u"\\Windows\\tmail.exe"
};

// Registers this host process as a process of the current device, with its socket. Idempotent.
// `deviceExePath` is the device path it was started by.
bool AttachProcess(std::u16string_view deviceExePath);
bool IsAttached();
const ProcessInfo& CurrentProcess();

// Live device processes; entries of dead ones are dropped.
std::vector<ProcessInfo> ListProcesses();
bool IsProcessAlive(DWORD pid, std::uint64_t startStamp);

// Sends one datagram to a device process. False if it is not a live device process or the
// datagram is larger than kMaxDatagram.
constexpr std::size_t kMaxDatagram = 64 * 1024;
bool SendDatagram(DWORD pid, std::uint32_t kind, std::span<const std::byte> payload);

// Handlers run on the thread that pumps the channel (the message loop), one datagram at a time.
using DatagramHandler = std::function<void(DWORD senderPid, std::span<const std::byte> payload)>;
void SetDatagramHandler(std::uint32_t kind, DatagramHandler handler);

// Reads every datagram waiting on the socket and runs its handler; never blocks.
// Malformed datagrams (bad size, unknown kind, no handler) are dropped.
void DispatchPendingDatagrams();

// Blocks until a datagram is waiting, WakeChannel is called, or the timeout passes
// (negative: no timeout). Returns true unless it timed out.
bool WaitForChannel(int timeoutMs);

// Wakes a WaitForChannel of this process from another thread.
void WakeChannel();

}  // namespace device

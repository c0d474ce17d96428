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
constexpr std::uint32_t kForegroundLost = 5;
// cemapi: 16-31
constexpr std::uint32_t kStoreChanged = 16;
// display and input: 32-47
constexpr std::uint32_t kFirstDisplay = 32;
constexpr std::uint32_t kKeyInput = 32;          // a key event or character for the focus
constexpr std::uint32_t kTap = 33;               // a click at screen coordinates
constexpr std::uint32_t kDescribeWindows = 34;   // asks for the window tree
constexpr std::uint32_t kWindowsDescribed = 35;  // one part of the answer
}  // namespace datagram

struct ProcessInfo {
    DWORD pid = 0;
    std::uint64_t startStamp = 0;  // tells a reused pid apart
    std::u16string exePath;        // device path of the executable, e.g. u"\\Windows\\tmail.exe"
};

// Registers this host process as a process of the current device (device::Root()), with its
// socket. Idempotent; after device::UseRoot points elsewhere, or in a forked child, it registers
// anew. `deviceExePath` is the device path it was started by. At a normal exit the socket and
// the registration are removed (what the process sent just before is still taken: a mark that
// ends with the process stands in for the registration). A process that ends otherwise stops
// counting as live by itself; leftovers are cleared whenever the table is listed and whenever
// a process attaches.
bool AttachProcess(std::u16string_view deviceExePath);
bool IsAttached();
// Unregisters at once and closes the socket (tests, and processes that stop taking part).
void DetachProcess();
// This process; pid only (empty exePath) while not attached.
const ProcessInfo& CurrentProcess();

// Live device processes; entries of dead ones are dropped.
std::vector<ProcessInfo> ListProcesses();
bool IsProcessAlive(DWORD pid, std::uint64_t startStamp);
// IsProcessAlive, asked once; then, while the process runs, answered by its pidfd without
// reading a file. (A process that leaves the device but keeps running still counts.)
bool IsProcessRunning(DWORD pid, std::uint64_t startStamp);

// Waits until the host process `pid` (just started, e.g. by CreateProcessW) has registered as a
// device process. False if it ended first, or the timeout (milliseconds) passed.
bool WaitUntilRegistered(DWORD pid, int timeoutMs);

// Sends one datagram to a device process (this one included). False if the caller is not
// attached, the target is not a live device process, the payload is larger than kMaxDatagram,
// or the target's queue stays full for kSendTimeoutMs.
constexpr std::size_t kMaxDatagram = std::size_t{64} * 1024;
constexpr int kSendTimeoutMs = 2000;
bool SendDatagram(DWORD pid, std::uint32_t kind, std::span<const std::byte> payload);

// SendDatagram, telling a target whose queue stayed full (it still runs) from one that is not
// there (no live device process, or the caller is not attached, or the payload is too large).
// `timeoutMs` is how long to wait while the target's queue is full (0: not at all).
enum class SendOutcome { kSent, kQueueFull, kNoTarget };
SendOutcome TrySendDatagram(DWORD pid, std::uint32_t kind, std::span<const std::byte> payload,
                            int timeoutMs = kSendTimeoutMs);
// TrySendDatagram of one datagram to each of `pids` in turn, built once; the outcome for
// pids[i] goes to outcomes[i] (which holds at least as many).
void TrySendDatagramToEach(std::span<const DWORD> pids, std::uint32_t kind,
                           std::span<const std::byte> payload, int timeoutMs,
                           std::span<SendOutcome> outcomes);

// Handlers run on the thread that pumps the channel (the message loop), one datagram at a time.
using DatagramHandler = std::function<void(DWORD senderPid, std::span<const std::byte> payload)>;
void SetDatagramHandler(std::uint32_t kind, DatagramHandler handler);

// Reads the datagrams waiting on the socket (at most 64 a call; any left keep the channel
// ready) and runs their handlers; never blocks. Handlers may pump the channel again (nested
// loops). Malformed datagrams (bad size or header, forged sender, a live sender that is no
// device process, no handler for the kind) are dropped.
void DispatchPendingDatagrams();

// Blocks until a datagram is waiting, WakeChannel is called, or the timeout passes
// (negative: no timeout). Returns true unless it timed out.
bool WaitForChannel(int timeoutMs);

// Wakes a WaitForChannel of this process from another thread.
void WakeChannel();

}  // namespace device

// Fuzz target: datagrams as the process channel receives them. The input is sent, as raw bytes,
// from a plain socket of this process to its own channel socket; the channel must hand exactly
// the well-formed ones to their handler, with the payload as sent, and drop the rest.
//
// Input: a control byte, then the datagram. Control bits set the header fields that random
// bytes would almost never hit: bit 0 magic and version, bit 1 header size, bit 2 payload size,
// bit 3 sender pid, bit 4 kind (one with a handler).
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "datagram_header.h"
#include "device/channel.h"
#include "device/root.h"
#include "fuzz/fuzz_check.h"
#include "temp_device.h"

namespace {

using kernel::proc::DatagramHeader;

constexpr std::uint32_t kHandledKind = 40001;
constexpr std::size_t kHeaderSize = sizeof(DatagramHeader);

struct Delivery {
    int calls = 0;
    DWORD sender = 0;
    std::vector<std::byte> payload;
};
Delivery delivery;
int sender = -1;

// A device of its own in a temporary root, this process attached, a handler, and a socket
// connected to this process's channel.
bool Setup() {
    // Made once and removed at exit, after the last input.
    static auto* device = new test_support::TempDevice(
        {.prefix = "quorvel-fuzz", .profile = nullptr, .process = u"\\Windows\\fuzz.exe"});
    std::atexit([] { delete device; });
    if (!device->ok()) return false;
    device::SetDatagramHandler(kHandledKind, [](DWORD from, std::span<const std::byte> payload) {
        ++delivery.calls;
        delivery.sender = from;
        delivery.payload.assign(payload.begin(), payload.end());
    });
    const auto& self = device::CurrentProcess();
    const std::string path = (device::RunDirectory() / "sock" /
                              (std::to_string(self.pid) + "-" + std::to_string(self.startStamp)))
                                 .string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int sendBuffer = 1 << 20;
    ::setsockopt(sender, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    return sender >= 0 &&
           ::connect(sender, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// The datagram the input describes: its bytes, with the fields the control byte names set right.
std::vector<std::byte> BuildDatagram(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t control = size > 0 ? data[0] : 0;
    std::vector<std::byte> datagram(size > 0 ? size - 1 : 0);
    if (!datagram.empty()) std::memcpy(datagram.data(), data + 1, datagram.size());
    if (datagram.size() < kHeaderSize) return datagram;
    DatagramHeader header;
    std::memcpy(&header, datagram.data(), kHeaderSize);
    if (control & 1) {
        header.magic = kernel::proc::kDatagramMagic;
        header.version = kernel::proc::kDatagramVersion;
    }
    if (control & 2) header.headerSize = kHeaderSize;
    if (control & 4) header.payloadSize = static_cast<std::uint32_t>(datagram.size() - kHeaderSize);
    if (control & 8) header.senderPid = static_cast<std::uint32_t>(::getpid());
    if (control & 16) header.kind = kHandledKind;
    std::memcpy(datagram.data(), &header, kHeaderSize);
    return datagram;
}

// Whether the channel must accept the datagram, decided here from its bytes alone.
bool WellFormed(const std::vector<std::byte>& datagram) {
    if (datagram.size() < kHeaderSize) return false;
    DatagramHeader header;
    std::memcpy(&header, datagram.data(), kHeaderSize);
    return header.magic == 0x47445651 && header.version == 1 && header.headerSize == 20 &&
           header.payloadSize == datagram.size() - kHeaderSize &&
           header.payloadSize <= device::kMaxDatagram &&
           header.senderPid == static_cast<std::uint32_t>(::getpid()) &&
           header.kind == kHandledKind;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = Setup();
    FUZZ_CHECK(ready);
    const std::vector<std::byte> datagram = BuildDatagram(data, size);
    delivery = Delivery{};
    FUZZ_CHECK(::send(sender, datagram.data(), datagram.size(), 0) ==
               static_cast<ssize_t>(datagram.size()));
    device::DispatchPendingDatagrams();
    if (!WellFormed(datagram)) {
        FUZZ_CHECK(delivery.calls == 0);
        return 0;
    }
    FUZZ_CHECK(delivery.calls == 1);
    FUZZ_CHECK(delivery.sender == static_cast<DWORD>(::getpid()));
    FUZZ_CHECK(delivery.payload.size() == datagram.size() - kHeaderSize);
    FUZZ_CHECK(delivery.payload.empty() ||
               std::memcmp(delivery.payload.data(), datagram.data() + kHeaderSize,
                           delivery.payload.size()) == 0);
    return 0;
}

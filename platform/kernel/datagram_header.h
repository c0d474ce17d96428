// The header in front of every datagram on a process's socket. Host byte order: both ends
// run on the same machine. Kernel-internal (and used by tests that forge datagrams).
#pragma once

#include <cstdint>

namespace kernel::proc {

struct DatagramHeader {
    std::uint32_t magic;
    std::uint16_t version;
    std::uint16_t headerSize;
    std::uint32_t kind;
    std::uint32_t payloadSize;
    std::uint32_t senderPid;
};
static_assert(sizeof(DatagramHeader) == 20, "no padding in the datagram header");

constexpr std::uint32_t kDatagramMagic = 0x47445651;  // "QVDG"
constexpr std::uint16_t kDatagramVersion = 1;

}  // namespace kernel::proc

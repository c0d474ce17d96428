// Departure marks: abstract datagram sockets "quorvel-departing/<root hash>/<pid>-<stamp>".
#include "departure.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "device/root.h"

namespace kernel::proc {
namespace {

// FNV-1a: the same number in every process of the device, whatever it was built with.
std::uint64_t RootHash(const std::filesystem::path& root) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : root.string()) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

// The abstract address (a leading NUL, not a file) of the mark.
socklen_t DepartureAddress(const std::filesystem::path& root, DWORD pid, std::uint64_t startStamp,
                           sockaddr_un* address) {
    char name[96];
    const int length = std::snprintf(name, sizeof name, "quorvel-departing/%016llx/%u-%llu",
                                     static_cast<unsigned long long>(RootHash(root)), pid,
                                     static_cast<unsigned long long>(startStamp));
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path + 1, name, static_cast<std::size_t>(length));
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                  static_cast<std::size_t>(length));
}

}  // namespace

bool MarkDeparture(const std::filesystem::path& root, DWORD pid, std::uint64_t startStamp) {
    sockaddr_un address;
    const socklen_t size = DepartureAddress(root, pid, startStamp, &address);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        ::close(fd);
        return false;
    }
    return true;  // the descriptor stays open until the process ends
}

bool IsDeparting(DWORD pid, std::uint64_t startStamp) {
    sockaddr_un address;
    const socklen_t size = DepartureAddress(device::Root(), pid, startStamp, &address);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool bound = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0;
    ::close(fd);
    return bound;
}

}  // namespace kernel::proc

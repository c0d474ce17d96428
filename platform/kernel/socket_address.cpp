// Building the address of a process socket, short paths directly, long ones through the
// directory's descriptor.
#include "socket_address.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace kernel::proc {
namespace {

// Succeeds only if the path and its terminator fit in sun_path; on failure neither output is
// touched, so the constructor can call it again with another path.
bool Fill(sockaddr_un& address, socklen_t& size, const std::string& text) {
    if (text.size() + 1 > sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + text.size() + 1);
    return true;
}

}  // namespace

SocketAddress::SocketAddress(const std::filesystem::path& path) {
    if (Fill(address_, size_, path.native())) {
        valid_ = true;
        return;
    }
    // The short path resolves through this descriptor, so it must stay open as long as the address
    // is in use; the destructor closes it.
    directory_ = ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory_ < 0) return;
    const std::string shortPath =
        "/proc/self/fd/" + std::to_string(directory_) + "/" + path.filename().native();
    // A very long file name can still overflow here, leaving valid_ false.
    valid_ = Fill(address_, size_, shortPath);
}

SocketAddress::~SocketAddress() {
    if (directory_ >= 0) ::close(directory_);
}

}  // namespace kernel::proc

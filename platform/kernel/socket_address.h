// The address of a process socket. A path too long for sockaddr_un is reached through
// /proc/self/fd/<directory fd>/<name>, which keeps the address short.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <filesystem>

namespace kernel::proc {

class SocketAddress {
  public:
    explicit SocketAddress(const std::filesystem::path& path);
    ~SocketAddress();
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    bool valid() const { return valid_; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t size() const { return size_; }

  private:
    sockaddr_un address_{};
    socklen_t size_ = 0;
    int directory_ = -1;
    bool valid_ = false;
};

}  // namespace kernel::proc

// Descriptors held by key (connected sockets, pidfds), each closed when it is dropped, when
// the map is cleared and when the map goes; at most `Max` of them: one more first drops them
// all. Not locked: its owner's lock guards it. Kernel-internal.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <map>

namespace kernel::proc {

template <class Key, std::size_t Max>
class DescriptorMap {
  public:
    DescriptorMap() = default;
    DescriptorMap(const DescriptorMap&) = delete;
    DescriptorMap& operator=(const DescriptorMap&) = delete;
    ~DescriptorMap() { Clear(); }

    // The descriptor held for `key`, or -1.
    int Find(const Key& key) const {
        auto it = fds_.find(key);
        return it == fds_.end() ? -1 : it->second;
    }

    // Holds `fd` for `key` in place of the one held before.
    void Add(const Key& key, int fd) {
        Drop(key);
        if (fds_.size() >= Max) Clear();
        fds_.emplace(key, fd);
    }

    void Drop(const Key& key) {
        auto it = fds_.find(key);
        if (it == fds_.end()) return;
        ::close(it->second);
        fds_.erase(it);
    }

    void Clear() {
        for (const auto& [key, fd] : fds_) ::close(fd);
        fds_.clear();
    }

  private:
    std::map<Key, int> fds_;
};

}  // namespace kernel::proc

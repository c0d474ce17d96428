// Reaching host files below fs/ for changes without following any symbolic link, so that no
// write, creation, deletion or rename made through the device lands outside the device. A link
// on the way (an installed program, a linked folder) fails with ELOOP. Kernel-internal.
#pragma once

#include <filesystem>
#include <string>

namespace kernel {

// An open directory below fs/ (or fs/ itself) and one name in it.
class ConfinedEntry {
  public:
    ConfinedEntry() = default;
    ConfinedEntry(int directory, std::string name)
        : directory_(directory), name_(std::move(name)) {}
    ~ConfinedEntry();
    ConfinedEntry(ConfinedEntry&& other) noexcept;
    ConfinedEntry& operator=(ConfinedEntry&&) = delete;
    ConfinedEntry(const ConfinedEntry&) = delete;
    ConfinedEntry& operator=(const ConfinedEntry&) = delete;

    bool valid() const { return directory_ >= 0; }
    int directory() const { return directory_; }
    const char* name() const { return name_.c_str(); }

  private:
    int directory_ = -1;
    std::string name_;
};

// The directory holding `host` (a path below fs/, as device::ToHostPath gives it), walked down
// from fs/ without following links. Invalid with errno set on failure: ELOOP for a link on
// the way, EACCES for a path that is not below fs/.
ConfinedEntry OpenConfinedParent(const std::filesystem::path& host);

// open(2) of `host` with O_NOFOLLOW, below a parent reached as above; -1 with errno set.
int OpenConfined(const std::filesystem::path& host, int flags, unsigned mode);

}  // namespace kernel

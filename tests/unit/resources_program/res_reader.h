// A small reader of the compiled .res format for the tests: every resource by type and name,
// and little-endian reading with bounds checks.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace res_reader {

// A resource type or name: a number, or a text when `text` is set.
struct ResId {
    std::uint16_t number = 0;
    std::u16string text;
    bool isText = false;
    bool operator<(const ResId& other) const {
        if (isText != other.isText) return isText < other.isText;
        return isText ? text < other.text : number < other.number;
    }
};

inline ResId Number(std::uint16_t n) {
    return ResId{n, {}, false};
}
inline ResId Text(const char16_t* t) {
    return ResId{0, t, true};
}

using Bytes = std::vector<std::uint8_t>;
using ResourceMap = std::map<std::pair<ResId, ResId>, Bytes>;

// Little-endian reading with bounds checks: a read past the end leaves `ok` false and gives 0.
class Reader {
  public:
    Reader(const Bytes& bytes, std::size_t offset = 0) : bytes_(bytes), at_(offset) {}
    std::uint16_t Word() {
        if (at_ + 2 > bytes_.size()) return Fail();
        std::uint16_t v = static_cast<std::uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
        at_ += 2;
        return v;
    }
    std::uint32_t Dword() {
        std::uint32_t lo = Word();
        std::uint32_t hi = Word();
        return lo | (hi << 16);
    }
    std::int16_t Short() { return static_cast<std::int16_t>(Word()); }
    std::int32_t Long() { return static_cast<std::int32_t>(Dword()); }
    std::uint8_t Byte() {
        if (at_ + 1 > bytes_.size()) return static_cast<std::uint8_t>(Fail());
        return bytes_[at_++];
    }
    std::u16string String() {
        std::u16string s;
        for (std::uint16_t c = Word(); ok_ && c != 0; c = Word()) s.push_back(c);
        return s;
    }
    // A number (0xFFFF, then the number) or a terminated text; 0x0000 alone is an empty text.
    ResId NumberOrText() {
        std::uint16_t first = Word();
        if (first == 0xFFFF) return Number(Word());
        std::u16string s;
        for (std::uint16_t c = first; ok_ && c != 0; c = Word()) s.push_back(c);
        return ResId{0, s, true};
    }
    void Align4() { at_ = (at_ + 3) & ~std::size_t{3}; }
    void Skip(std::size_t n) { at_ += n; }
    std::size_t At() const { return at_; }
    bool Ok() const { return ok_ && at_ <= bytes_.size(); }
    bool AtEnd() const { return at_ >= bytes_.size(); }

  private:
    std::uint16_t Fail() {
        ok_ = false;
        at_ = bytes_.size();
        return 0;
    }
    const Bytes& bytes_;
    std::size_t at_;
    bool ok_ = true;
};

// Every resource of the file by (type, name); the leading empty entry is left out.
inline ResourceMap ReadResFile(const char* path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ResourceMap resources;
    if (bytes.empty()) {
        *error = std::string("cannot read ") + path;
        return resources;
    }
    std::size_t start = 0;
    while (start < bytes.size()) {
        Reader r(bytes, start);
        std::uint32_t dataSize = r.Dword();
        std::uint32_t headerSize = r.Dword();
        ResId type = r.NumberOrText();
        ResId name = r.NumberOrText();
        if (!r.Ok() || headerSize < 32 || start + headerSize + dataSize > bytes.size()) {
            *error = "damaged resource header at offset " + std::to_string(start);
            return resources;
        }
        std::size_t data = start + headerSize;
        if (dataSize != 0 || type.isText || type.number != 0) {
            resources[{type, name}] =
                Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(data),
                      bytes.begin() + static_cast<std::ptrdiff_t>(data + dataSize));
        }
        start = (data + dataSize + 3) & ~std::size_t{3};
    }
    return resources;
}

constexpr std::uint16_t kRtBitmap = 2, kRtMenu = 4, kRtDialog = 5, kRtString = 6, kRtIcon = 3,
                        kRtRcdata = 10, kRtGroupIcon = 14;

}  // namespace res_reader

// Fixed-layout datagram payloads of the window manager: a record as bytes and back.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <span>

namespace user {

template <class T>
std::span<const std::byte> Bytes(const T& payload) {
    return std::as_bytes(std::span<const T, 1>(&payload, 1));
}

// The record, when the payload has exactly its size.
template <class T>
std::optional<T> Parse(std::span<const std::byte> bytes) {
    if (bytes.size() != sizeof(T)) return std::nullopt;
    T payload;
    std::memcpy(&payload, bytes.data(), sizeof(T));
    return payload;
}

}  // namespace user

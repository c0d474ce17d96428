// Streams over message properties.
#include "body_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "message.h"

namespace cemapi {

// Presents a message property as a COM stream over its own copy of the bytes. Reading, writing and
// seeking share one position and touch only that copy. With an owner, changed bytes go back to the
// message through PutStreamed, on Commit or at the latest on destruction; without one, the stream
// refuses writes and resizing.
BodyStream::BodyStream(std::vector<std::uint8_t> bytes, Message* owner, ULONG tag)
    : bytes_(std::move(bytes)), owner_(owner), tag_(tag) {
    if (owner_ != nullptr) owner_->AddRef();
}

BodyStream::~BodyStream() {
    if (owner_ == nullptr) return;
    // Must come before Release, which may drop the last reference to the message.
    if (dirty_) owner_->PutStreamed(tag_, bytes_);
    owner_->Release();
}

bool BodyStream::Answers(REFIID riid) const {
    return IsEqualIID(riid, IID_IStream) || IsEqualIID(riid, IID_ISequentialStream);
}

HRESULT BodyStream::Read(void* buffer, ULONG bytes, ULONG* bytesRead) {
    if (bytesRead != nullptr) *bytesRead = 0;
    if (buffer == nullptr && bytes > 0) return E_POINTER;
    // Seek or a shrinking SetSize can leave the position past the end; the min then gives 0
    // available rather than an unsigned wrap (size 10, position 15: 10 - 10).
    std::size_t available = bytes_.size() - std::min(position_, bytes_.size());
    std::size_t count = std::min<std::size_t>(bytes, available);
    if (count > 0) std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    if (bytesRead != nullptr) *bytesRead = static_cast<ULONG>(count);
    return S_OK;
}

HRESULT BodyStream::Write(const void* buffer, ULONG bytes, ULONG* bytesWritten) {
    if (bytesWritten != nullptr) *bytesWritten = 0;
    if (owner_ == nullptr) return MAPI_E_NO_ACCESS;
    if (buffer == nullptr && bytes > 0) return E_POINTER;
    // Writing past the end zero-fills the gap: size 10, position 15 and 4 bytes give size 19, with
    // bytes 10 to 14 zero.
    if (position_ + bytes > bytes_.size()) bytes_.resize(position_ + bytes);
    if (bytes > 0) std::memcpy(bytes_.data() + position_, buffer, bytes);
    position_ += bytes;
    dirty_ = true;
    if (bytesWritten != nullptr) *bytesWritten = bytes;
    return S_OK;
}

HRESULT BodyStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) {
    std::int64_t base = 0;
    if (origin == STREAM_SEEK_CUR) {
        base = static_cast<std::int64_t>(position_);
    } else if (origin == STREAM_SEEK_END) {
        base = static_cast<std::int64_t>(bytes_.size());
    } else if (origin != STREAM_SEEK_SET) {
        return MAPI_E_INVALID_PARAMETER;
    }
    // Tests for overflow before adding; a refused move leaves the position unchanged. From the end
    // of 10 bytes, -3 gives 7 and -11 is refused.
    if ((move.QuadPart > 0 && base > std::numeric_limits<std::int64_t>::max() - move.QuadPart) ||
        base + move.QuadPart < 0) {
        return MAPI_E_INVALID_PARAMETER;
    }
    position_ = static_cast<std::size_t>(base + move.QuadPart);
    if (newPosition != nullptr) newPosition->QuadPart = position_;
    return S_OK;
}

HRESULT BodyStream::SetSize(ULARGE_INTEGER newSize) {
    if (owner_ == nullptr) return MAPI_E_NO_ACCESS;
    bytes_.resize(static_cast<std::size_t>(newSize.QuadPart));
    dirty_ = true;
    return S_OK;
}

HRESULT BodyStream::Commit(DWORD) {
    if (owner_ == nullptr) return S_OK;
    if (dirty_) owner_->PutStreamed(tag_, bytes_);
    // Keeps the destructor from storing the same bytes again.
    dirty_ = false;
    return S_OK;
}

HRESULT BodyStream::Revert() {
    return S_OK;
}

}  // namespace cemapi

// A stream over one text or binary property of a message (OpenProperty with IID_IStream).
#pragma once

#include <cstdint>
#include <vector>

#include "mapi_object.h"

namespace cemapi {

class Message;

class BodyStream final : public MapiObject<IStream> {
  public:
    // `owner` is null for a read-only stream; a writable stream AddRefs its message and hands
    // the text back at Commit (and at its last Release if not committed).
    BodyStream(std::vector<std::uint8_t> bytes, Message* owner, ULONG tag);
    ~BodyStream() override;

    HRESULT Read(void* buffer, ULONG bytes, ULONG* bytesRead) override;
    HRESULT Write(const void* buffer, ULONG bytes, ULONG* bytesWritten) override;
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
    HRESULT SetSize(ULARGE_INTEGER newSize) override;
    HRESULT Commit(DWORD flags) override;
    HRESULT Revert() override;

  private:
    bool Answers(REFIID riid) const override;

    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    Message* owner_;
    ULONG tag_;
    bool dirty_ = false;
};

}  // namespace cemapi

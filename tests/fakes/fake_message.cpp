// The fake message and its body stream.
#include <algorithm>
#include <cstring>

#include "fake_objects.h"

namespace fake {

// Serves a scripted message and the stream of its body. FakeMessage stores a folder index and an
// entry identifier and looks the message up on each call that needs it, so a deletion shows at the
// next such call. OpenProperty hands out a FakeStream, which copies the text when it is created
// and no longer depends on the script.
FakeMessage::FakeMessage(size_t folderIndex, Bytes entryId, const std::string& name)
    : Counted("message:" + name), folderIndex_(folderIndex), entryId_(std::move(entryId)) {}

// Null once the message has left the folder, so callers must test the result.
Message* FakeMessage::message() const {
    return FindMessage(CurrentScript().folders[folderIndex_], entryId_);
}

HRESULT FakeMessage::QueryInterface(REFIID riid, void** object) {
    return AnswerQueryInterface<IMessage>(this, IID_IMessage, riid, object);
}

FAKE_UNUSED_PROP_METHODS(FakeMessage)

HRESULT FakeMessage::GetProps(LPSPropTagArray tags, ULONG flags, ULONG* count,
                              LPSPropValue* values) {
    Message* scripted = message();
    if (scripted == nullptr) {
        *count = 0;
        *values = nullptr;
        // Logged for the record only: the deleted state decides the result, whatever Enter
        // returns.
        Enter("GetProps " + FormatTags(tags) + " " + Hex(flags));
        return MAPI_E_OBJECT_DELETED;
    }
    return GetPropsFrom(*this, scripted->props, tags, flags, count, values,
                        scripted->getPropsResult);
}

HRESULT FakeMessage::OpenProperty(ULONG tag, LPCIID iid, ULONG interfaceOptions, ULONG flags,
                                  LPUNKNOWN* object) {
    *object = nullptr;
    if (HRESULT result = Enter("OpenProperty " + Hex(tag) + " " + FormatIid(iid) + " " +
                               Hex(interfaceOptions) + " " + Hex(flags)))
        return result;
    Message* scripted = message();
    // A deleted message gives the same answer here as one without a body, unlike in GetProps and
    // GetRecipientTable.
    if (scripted == nullptr || tag != PR_BODY_W || !scripted->body) return MAPI_E_NOT_FOUND;
    // The stream interface must be asked for by name, and a null iid is refused.
    if (iid == nullptr || !IsEqualIID(*iid, IID_IStream)) return MAPI_E_INTERFACE_NOT_SUPPORTED;
    *object = static_cast<IStream*>(MakeObject<FakeStream>(scripted->name, *scripted));
    return S_OK;
}

HRESULT FakeMessage::GetRecipientTable(ULONG flags, LPMAPITABLE* table) {
    *table = nullptr;
    if (HRESULT result = Enter("GetRecipientTable " + Hex(flags))) return result;
    Message* scripted = message();
    if (scripted == nullptr) return MAPI_E_OBJECT_DELETED;
    *table = MakeObject<FakeTable>("recipients:" + scripted->name, scripted->recipients);
    return S_OK;
}

HRESULT FakeMessage::ModifyRecipients(ULONG flags, LPADRLIST) {
    // Enter's result is not used, so this method, SubmitMessage and SetReadFlag answer
    // MAPI_E_NO_SUPPORT even when a failure is scripted.
    Enter("ModifyRecipients " + Hex(flags));
    return MAPI_E_NO_SUPPORT;
}

HRESULT FakeMessage::SubmitMessage(ULONG flags) {
    Enter("SubmitMessage " + Hex(flags));
    return MAPI_E_NO_SUPPORT;
}

HRESULT FakeMessage::SetReadFlag(ULONG flags) {
    Enter("SetReadFlag " + Hex(flags));
    return MAPI_E_NO_SUPPORT;
}

// The message must have a body, which OpenProperty checks before creating the stream. A body "Hi"
// with the trailer "xy" makes five units, ten bytes, with the zero in the middle.
FakeStream::FakeStream(const std::string& name, const Message& message)
    : Counted("body:" + name),
      content_(*message.body + u'\0' + message.bodyTrailer),
      reportedReadBytes_(message.reportedReadBytes) {}

HRESULT FakeStream::QueryInterface(REFIID riid, void** object) {
    return AnswerQueryInterface<IStream>(this, IID_IStream, riid, object);
}

// Keeps no position, so each call delivers from the start. For "Hi" without a trailer the content
// is 6 bytes: a request for 4 copies the two letters without the zero, and one for 100 copies all
// 6.
HRESULT FakeStream::Read(void* buffer, ULONG bytes, ULONG* bytesRead) {
    // Cleared before Enter, so a scripted failure reports 0 bytes.
    if (bytesRead != nullptr) *bytesRead = 0;
    if (HRESULT result = Enter("Read " + std::to_string(bytes))) return result;
    size_t copied = std::min<size_t>(bytes, content_.size() * sizeof(char16_t));
    std::memcpy(buffer, content_.data(), copied);
    // The scripted count changes only what is reported, not what was copied into the buffer.
    if (bytesRead != nullptr) *bytesRead = reportedReadBytes_.value_or(static_cast<ULONG>(copied));
    return S_OK;
}

HRESULT FakeStream::Write(const void*, ULONG bytes, ULONG* bytesWritten) {
    if (bytesWritten != nullptr) *bytesWritten = 0;
    Enter("Write " + std::to_string(bytes));
    return MAPI_E_NO_SUPPORT;
}

HRESULT FakeStream::Seek(LARGE_INTEGER, DWORD origin, ULARGE_INTEGER* newPosition) {
    // Reports position 0 although the call is refused, so the caller's variable is never left
    // unset.
    if (newPosition != nullptr) newPosition->QuadPart = 0;
    Enter("Seek " + Hex(origin));
    return MAPI_E_NO_SUPPORT;
}

HRESULT FakeStream::SetSize(ULARGE_INTEGER) {
    Enter("SetSize");
    return MAPI_E_NO_SUPPORT;
}

HRESULT FakeStream::Commit(DWORD flags) {
    Enter("Commit " + Hex(flags));
    return MAPI_E_NO_SUPPORT;
}

HRESULT FakeStream::Revert() {
    Enter("Revert");
    return MAPI_E_NO_SUPPORT;
}

}  // namespace fake

// LocateMovedMessage and PriceMessage.
#include "store/message_reader.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "accounting/message_length.h"
#include "accounting/platform_code.h"
#include "store/folder_statistics.h"
#include "store/message_columns.h"
#include "store/store_session.h"

namespace {

// Opens a message of the folder; none when it cannot be opened.
IMessage* OpenMessage(IMAPIFolder* folder, ULONG entryIdLength, const BYTE* entryId) {
    ULONG objectType = 0;
    LPUNKNOWN object = nullptr;
    HRESULT result =
        folder->OpenEntry(entryIdLength, reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(entryId)),
                          nullptr, MAPI_BEST_ACCESS, &objectType, &object);
    if (object == nullptr) return nullptr;
    // An object that came with a warning or is not a message is released here, as the caller gets
    // no pointer to release.
    if (result != S_OK || objectType != MAPI_MESSAGE) {
        object->Release();
        return nullptr;
    }
    return static_cast<IMessage*>(object);
}

// Asks the opened message for its own PR_ENTRYID. Length and bytes are replaced together, and only
// after the value has passed IsHoldableEntryId; otherwise both stay as they were.
void ReplaceEntryId(IMessage* message, ULONG* entryIdLength, BYTE* entryId) {
    SPropTagArray tags = {1, {PR_ENTRYID}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    HRESULT result = message->GetProps(&tags, MAPI_UNICODE, &count, &values);
    if (result == S_OK && count >= 1 && values != nullptr && IsHoldableEntryId(values[0])) {
        const SBinary& id = values[0].Value.bin;
        // Clears all kEntryIdCapacity bytes whatever the current length, so the caller's buffer
        // must have that full size.
        std::memset(entryId, 0, kEntryIdCapacity);
        if (id.cb > 0) std::memcpy(entryId, id.lpb, id.cb);
        *entryIdLength = id.cb;
    }
    MAPIFreeBuffer(values);
}

// The texts a message is measured by.
struct MessageTexts {
    std::unique_ptr<WCHAR[]> subject;
    size_t subjectLength = 0;
    WCHAR body[kBodyBufferUnits] = {};
    size_t bodyLength = 0;
};

// Copies the subject out of the message's property values; an error value leaves it empty.
void CopySubject(const SPropValue& value, MessageTexts* texts) {
    if (PROP_TYPE(value.ulPropTag) != PT_UNICODE || value.Value.lpszW == nullptr) return;
    size_t length = std::char_traits<WCHAR>::length(value.Value.lpszW);
    texts->subject.reset(new (std::nothrow) WCHAR[length + 1]);
    // Without memory the subject stays null with length 0, and the message is measured as if it
    // had none.
    if (texts->subject == nullptr) return;
    // Copies the terminator too: a subject of 5 units takes 6.
    std::memcpy(texts->subject.get(), value.Value.lpszW, (length + 1) * sizeof(WCHAR));
    texts->subjectLength = length;
}

// On other platform codes bodyLength stays 0, so the subject alone decides the segment count.
bool BodyIsRead() {
    return platformCode == kPlatformCodeSmartphone3 || platformCode == kPlatformCodePocketPc4;
}

// One read of at most 1999 units into the zeroed buffer; the text ends at its first zero.
void ReadBody(IMessage* message, MessageTexts* texts) {
    LPUNKNOWN object = nullptr;
    // A body that cannot be opened stays empty; the message is still priced by its subject.
    if (message->OpenProperty(PR_BODY_W, &IID_IStream, 0, 0, &object) != S_OK ||
        object == nullptr) {
        return;
    }
    IStream* stream = static_cast<IStream*>(object);
    ULONG bytesRead = 0;
    stream->Read(texts->body, kBodyReadBytes, &bytesRead);
    texts->body[kBodyBufferUnits - 1] = 0;
    // The length comes from scanning, not from bytesRead. It runs from 0, when the first unit is
    // zero, to 1999, when no earlier zero is found.
    while (texts->bodyLength < kBodyBufferUnits - 1 && texts->body[texts->bodyLength] != 0) {
        ++texts->bodyLength;
    }
    stream->Release();
}

// Counts by reading the recipient table row by row. A failed read ends the count with the rows
// seen so far, and a table that cannot be had gives 0.
int32_t CountRecipients(IMessage* message) {
    IMAPITable* table = nullptr;
    if (message->GetRecipientTable(MAPI_UNICODE, &table) != S_OK || table == nullptr) return 0;
    int32_t count = 0;
    for (;;) {
        LPSRowSet rows = nullptr;
        if (FAILED(table->QueryRows(1, 0, &rows)) || rows == nullptr || rows->cRows != 1) {
            FreeProws(rows);
            break;
        }
        ++count;
        FreeProws(rows);
    }
    table->Release();
    return count;
}

// Steps on an opened message: subject, body, recipients. False when its properties cannot all
// be had without a warning.
bool ReadOpenedMessage(IMessage* message, MessageTexts* texts, int32_t* recipientCount) {
    ULONG count = 0;
    LPSPropValue values = nullptr;
    HRESULT result = message->GetProps(MessageColumnTags(), MAPI_UNICODE, &count, &values);
    // Leaving here keeps the texts empty and the recipient count at the 0 set by PriceMessage.
    if (result != S_OK || values == nullptr || count < kMessageColumnCount) {
        MAPIFreeBuffer(values);
        return false;
    }
    // CopySubject makes its own copy because the values are freed before the texts are measured.
    CopySubject(values[kColumnSubject], texts);
    if (BodyIsRead()) ReadBody(message, texts);
    *recipientCount = CountRecipients(message);
    MAPIFreeBuffer(values);
    return true;
}

}  // namespace

// The identifier serves as input and output: OpenMessage finds the message by the old one, and
// only then may ReplaceEntryId write over it.
void LocateMovedMessage(FolderSlot slot, ULONG* entryIdLength, BYTE* entryId) {
    IMAPIFolder* folder = nullptr;
    if (!OpenFolder(storeSession.store, slot, &folder)) return;
    IMessage* message = OpenMessage(folder, *entryIdLength, entryId);
    if (message != nullptr) {
        ReplaceEntryId(message, entryIdLength, entryId);
        message->Release();
    }
    folder->Release();
}

// Sets both results before anything can fail, then opens the folder and the message and gathers
// the texts for CountSegments. A folder that cannot be opened leaves 1 segment and 0 recipients.
bool PriceMessage(IMsgStore* store, FolderSlot slot, ULONG entryIdLength, const BYTE* entryId,
                  int32_t* segmentCount, int32_t* recipientCount) {
    *recipientCount = 0;
    *segmentCount = 1;
    IMAPIFolder* folder = nullptr;
    if (!OpenFolder(store, slot, &folder)) return false;
    // Holds the 2000-unit body buffer inside itself, so it takes about 4000 bytes of stack.
    MessageTexts texts;
    IMessage* message = OpenMessage(folder, entryIdLength, entryId);
    // CountSegments runs even when this is false, then on empty texts; the return value tells the
    // caller that nothing was read.
    bool read = message != nullptr && ReadOpenedMessage(message, &texts, recipientCount);
    *segmentCount =
        CountSegments(texts.subject.get(), texts.subjectLength, texts.body, texts.bodyLength);
    if (message != nullptr) message->Release();
    folder->Release();
    return read;
}

// The fake folder: its contents table, opening and deleting its messages.
#include <algorithm>
#include <cstring>

#include "fake_objects.h"

namespace fake {
namespace {

// Serves one scripted folder through the MAPI folder interface. FakeFolder keeps only an index
// into the current script, so every call works on the folder as the script has it at that moment.
// Calls are logged through Enter first, and in the supported ones a failure it returns ends the
// call before any work. GetContentsTable takes a snapshot of the rows, while OpenEntry and
// DeleteMessages use the live message list.
Bytes ToBytes(ULONG size, const void* bytes) {
    const auto* data = static_cast<const BYTE*>(bytes);
    return data == nullptr ? Bytes{} : Bytes(data, data + size);
}

// Accepts either identifier, as a caller may pass the PR_ENTRYID it read from a table row. The
// type is tested first because std::get throws when the script put an error in its place.
bool HoldsId(const Message& message, const Bytes& id) {
    if (message.entryId == id) return true;
    auto found = message.props.find(PR_ENTRYID);
    return found != message.props.end() && std::holds_alternative<Bytes>(found->second) &&
           std::get<Bytes>(found->second) == id;
}

}  // namespace

// Returns the first match, or null. The pointer goes into the folder's vector, so it must not be
// kept across a change to the list.
Message* FindMessage(Folder& folder, const Bytes& entryId) {
    for (Message& message : folder.messages)
        if (HoldsId(message, entryId)) return &message;
    return nullptr;
}

FakeFolder::FakeFolder(size_t folderIndex)
    : Counted("folder:" + CurrentScript().folders[folderIndex].name), folderIndex_(folderIndex) {}

Folder& FakeFolder::folder() const {
    return CurrentScript().folders[folderIndex_];
}

HRESULT FakeFolder::QueryInterface(REFIID riid, void** object) {
    return AnswerQueryInterface<IMAPIFolder>(this, IID_IMAPIFolder, riid, object);
}

FAKE_UNUSED_PROP_METHODS(FakeFolder)

HRESULT FakeFolder::GetProps(LPSPropTagArray tags, ULONG flags, ULONG* count,
                             LPSPropValue* values) {
    // The entry identifier is the one property a folder offers.
    PropMap props{{PR_ENTRYID, folder().entryId}};
    return GetPropsFrom(*this, props, tags, flags, count, values);
}

HRESULT FakeFolder::OpenProperty(ULONG tag, LPCIID iid, ULONG, ULONG, LPUNKNOWN* object) {
    *object = nullptr;
    // Enter's result is dropped here and in the other unsupported methods, so a scripted failure
    // does not replace MAPI_E_NO_SUPPORT.
    Enter("OpenProperty " + Hex(tag) + " " + FormatIid(iid));
    return MAPI_E_NO_SUPPORT;
}

HRESULT FakeFolder::GetContentsTable(ULONG flags, LPMAPITABLE* table) {
    *table = nullptr;
    if (HRESULT result = Enter("GetContentsTable " + Hex(flags))) return result;
    std::vector<PropMap> rows;
    std::vector<Bytes> ids;
    for (const Message& message : folder().messages) {
        rows.push_back(message.props);
        ids.push_back(message.entryId);
    }
    // The predicate captures the index and a copy of the identifiers, not `this`, so it does not
    // depend on the folder object's lifetime.
    size_t index = folderIndex_;
    // Tells whether a row's message still exists. If the second of three messages is deleted,
    // present(1) turns false while rows 0 and 2 keep their numbers.
    auto present = [index, ids](size_t row) {
        return FindMessage(CurrentScript().folders[index], ids[row]) != nullptr;
    };
    *table = MakeObject<FakeTable>("contents:" + folder().name, std::move(rows), present);
    return S_OK;
}

HRESULT FakeFolder::GetHierarchyTable(ULONG flags, LPMAPITABLE* table) {
    *table = nullptr;
    Enter("GetHierarchyTable " + Hex(flags));
    return MAPI_E_NO_SUPPORT;
}

HRESULT FakeFolder::OpenEntry(ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG flags,
                              ULONG* objectType, LPUNKNOWN* object) {
    *object = nullptr;
    *objectType = 0;
    if (HRESULT result = Enter("OpenEntry " + FormatId(entryIdSize, entryId) + " " +
                               FormatIid(iid) + " " + Hex(flags)))
        return result;
    // Looked up after Enter, since a call observer may change the script.
    Message* message = FindMessage(folder(), ToBytes(entryIdSize, entryId));
    if (message == nullptr) return MAPI_E_NOT_FOUND;
    *object = static_cast<IMessage*>(
        MakeObject<FakeMessage>(folderIndex_, message->entryId, message->name));
    *objectType = MAPI_MESSAGE;
    return S_OK;
}

HRESULT FakeFolder::CreateMessage(LPCIID iid, ULONG, LPMESSAGE* message) {
    *message = nullptr;
    Enter("CreateMessage " + FormatIid(iid));
    return MAPI_E_NO_SUPPORT;
}

HRESULT FakeFolder::CopyMessages(LPENTRYLIST, LPCIID, LPVOID, ULONG_PTR, LPMAPIPROGRESS, ULONG) {
    Enter("CopyMessages");
    return MAPI_E_NO_SUPPORT;
}

HRESULT FakeFolder::DeleteMessages(LPENTRYLIST messages, ULONG_PTR uiParam, LPMAPIPROGRESS progress,
                                   ULONG flags) {
    std::string ids;
    for (ULONG i = 0; messages != nullptr && i < messages->cValues; ++i) {
        if (i > 0) ids += ",";
        ids += FormatId(messages->lpbin[i].cb, messages->lpbin[i].lpb);
    }
    // The line names all identifiers, joined by commas, and is logged before anything is removed,
    // so a scripted failure leaves the folder whole.
    if (HRESULT result =
            Enter("DeleteMessages " + ids + " " + Hex(static_cast<ULONG>(uiParam)) + " " +
                  (progress == nullptr ? "null" : "progress") + " " + Hex(flags)))
        return result;
    std::vector<Message>& list = folder().messages;
    for (ULONG i = 0; messages != nullptr && i < messages->cValues; ++i) {
        Bytes id = ToBytes(messages->lpbin[i].cb, messages->lpbin[i].lpb);
        // Removes every message that holds the identifier. An unknown one removes nothing, and the
        // call still succeeds, as it does for a null list.
        std::erase_if(list, [&id](const Message& message) { return HoldsId(message, id); });
    }
    return S_OK;
}

HRESULT FakeFolder::SetReadFlags(LPENTRYLIST, ULONG_PTR, LPMAPIPROGRESS, ULONG flags) {
    Enter("SetReadFlags " + Hex(flags));
    return MAPI_E_NO_SUPPORT;
}

}  // namespace fake

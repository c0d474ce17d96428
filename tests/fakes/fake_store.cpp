// The fake message store: its folder identifiers, subscription of one sink, opening folders.
#include <cstring>

#include "fake_objects.h"

namespace fake {

HRESULT FakeStore::QueryInterface(REFIID riid, void** object) {
    return AnswerQueryInterface<IMsgStore>(this, IID_IMsgStore, riid, object);
}

FAKE_UNUSED_PROP_METHODS(FakeStore)

HRESULT FakeStore::GetProps(LPSPropTagArray tags, ULONG flags, ULONG* count, LPSPropValue* values) {
    // The properties are read from the script at the time of the call, so a test can change them
    // while the store is open.
    return GetPropsFrom(*this, CurrentScript().storeProps, tags, flags, count, values);
}

HRESULT FakeStore::OpenProperty(ULONG tag, LPCIID iid, ULONG, ULONG, LPUNKNOWN* object) {
    *object = nullptr;
    Enter("OpenProperty " + Hex(tag) + " " + FormatIid(iid));
    return MAPI_E_NO_SUPPORT;
}

HRESULT FakeStore::Advise(ULONG entryIdSize, LPENTRYID entryId, ULONG eventMask,
                          LPMAPIADVISESINK sink, ULONG* connection) {
    // An injected failure returns before the sink is touched: no reference is taken and no
    // connection is given.
    if (HRESULT result = Enter("Advise " + FormatId(entryIdSize, entryId) + " " + Hex(eventMask)))
        return result;
    // There is room for one sink. A second one is noted for the test to find, but the call goes on
    // and replaces the first.
    if (AdvisedSink() != nullptr) RecordError("a second sink advised");
    // This reference belongs to the store until Unadvise gives it back; SetAdvisedSink itself
    // doesn't count.
    sink->AddRef();
    SetAdvisedSink(sink);
    *connection = CurrentScript().adviseConnection;
    return S_OK;
}

HRESULT FakeStore::Unadvise(ULONG connection) {
    if (HRESULT result = Enter("Unadvise " + std::to_string(connection))) return result;
    IMAPIAdviseSink* sink = AdvisedSink();
    // After a successful Unadvise the sink is null, so repeating the call ends here instead of
    // releasing twice.
    if (sink == nullptr || connection != CurrentScript().adviseConnection) return MAPI_E_NOT_FOUND;
    // The pointer is cleared before the Release, because that may destroy the sink and AdvisedSink
    // must not hand out a dead one.
    SetAdvisedSink(nullptr);
    ULONG left = sink->Release();
    // The count the sink reported goes into the log, so a test can see whether others still hold
    // it. EnterCall is used directly, so the line has no "store" label in front.
    EnterCall("sink released by the store, count " + std::to_string(left));
    return S_OK;
}

HRESULT FakeStore::CompareEntryIDs(ULONG, LPENTRYID, ULONG, LPENTRYID, ULONG, ULONG* result) {
    Enter("CompareEntryIDs");
    *result = 0;
    return MAPI_E_NO_SUPPORT;
}

HRESULT FakeStore::OpenEntry(ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG flags,
                             ULONG* objectType, LPUNKNOWN* object) {
    *object = nullptr;
    *objectType = 0;
    if (HRESULT result = Enter("OpenEntry " + FormatId(entryIdSize, entryId) + " " +
                               FormatIid(iid) + " " + Hex(flags)))
        return result;
    std::vector<Folder>& folders = CurrentScript().folders;
    // The folder object gets its position in the list, not a pointer, so it isn't tied to an
    // element's address. Reordering the list would make it stand for another folder.
    for (size_t i = 0; i < folders.size(); ++i) {
        const Bytes& id = folders[i].entryId;
        if (id.size() == entryIdSize &&
            (entryIdSize == 0 || std::memcmp(id.data(), entryId, entryIdSize) == 0)) {
            *object = static_cast<IMAPIFolder*>(MakeObject<FakeFolder>(i));
            *objectType = MAPI_FOLDER;
            return S_OK;
        }
    }
    return MAPI_E_NOT_FOUND;
}

}  // namespace fake

// Scripted property values turned into SPropValue arrays in MAPI buffers.
#include <cstring>

#include "fake_objects.h"

namespace fake {
namespace {

// Memory is chained to `base` with MAPIAllocateMore, so freeing `base` frees the copy too and
// callers never free it on its own. Gives null when the allocation fails.
void* CopyInto(LPVOID base, const void* data, size_t size) {
    LPVOID more = nullptr;
    if (MAPIAllocateMore(static_cast<ULONG>(size), base, &more) != S_OK) return nullptr;
    // An empty vector may give a null data pointer, which memcpy must not get even for zero bytes.
    if (size > 0) std::memcpy(more, data, size);
    return more;
}

// The order matches the branches of FillValue, whose last one reads an Error. A new alternative of
// Prop needs a branch in both, or it is taken for an error.
ULONG TypeOf(const Prop& prop) {
    if (std::holds_alternative<Bytes>(prop)) return PT_BINARY;
    if (std::holds_alternative<std::u16string>(prop)) return PT_UNICODE;
    if (std::holds_alternative<ULONG>(prop)) return PT_LONG;
    if (std::holds_alternative<FILETIME>(prop)) return PT_SYSTIME;
    return PT_ERROR;
}

// Fills one value; false for a missing tag or an error value.
bool FillValue(const PropMap& props, ULONG tag, LPVOID base, SPropValue* value) {
    auto found = props.find(tag);
    if (found == props.end()) {
        // The slot of a missing tag is still filled, so positions match the asked tags. The
        // identifier stays and only the type changes: 0x0037001F becomes 0x0037000A.
        value->ulPropTag = CHANGE_PROP_TYPE(tag, PT_ERROR);
        value->Value.err = MAPI_E_NOT_FOUND;
        return false;
    }
    const Prop& prop = found->second;
    // The type comes from the value held, not from the tag asked, so it tells truly which union
    // member is set below.
    value->ulPropTag = CHANGE_PROP_TYPE(tag, TypeOf(prop));
    if (const auto* bytes = std::get_if<Bytes>(&prop)) {
        value->Value.bin.cb = static_cast<ULONG>(bytes->size());
        value->Value.bin.lpb = static_cast<LPBYTE>(CopyInto(base, bytes->data(), bytes->size()));
    } else if (const auto* text = std::get_if<std::u16string>(&prop)) {
        // The extra unit copies the terminating zero that c_str() guarantees: "SMS" takes four
        // units.
        value->Value.lpszW =
            static_cast<LPWSTR>(CopyInto(base, text->c_str(), (text->size() + 1) * sizeof(WCHAR)));
    } else if (const auto* number = std::get_if<ULONG>(&prop)) {
        value->Value.ul = *number;
    } else if (const auto* time = std::get_if<FILETIME>(&prop)) {
        value->Value.ft = *time;
    } else {
        value->Value.err = std::get<Error>(prop).code;
        return false;
    }
    return true;
}

}  // namespace

std::vector<ULONG> TagsOf(const SPropTagArray* tags) {
    std::vector<ULONG> list;
    // A null array counts as an empty list, both for GetProps and for SetColumns.
    if (tags == nullptr) return list;
    const ULONG* each = tags->aulPropTag;
    for (ULONG i = 0; i < tags->cValues; ++i) list.push_back(each[i]);
    return list;
}

std::vector<ULONG> AllTagsOf(const PropMap& props) {
    std::vector<ULONG> tags;
    for (const auto& [tag, prop] : props) tags.push_back(CHANGE_PROP_TYPE(tag, TypeOf(prop)));
    return tags;
}

// The array is one buffer with strings and binaries chained to it, so a single MAPIFreeBuffer on
// the result releases everything.
LPSPropValue BuildValues(const PropMap& props, const std::vector<ULONG>& tags, bool* allFound) {
    *allFound = true;
    LPVOID base = nullptr;
    // An empty list still reserves one value, so the request is never for zero bytes.
    ULONG size = static_cast<ULONG>(sizeof(SPropValue) * (tags.empty() ? 1 : tags.size()));
    if (MAPIAllocateBuffer(size, &base) != S_OK) return nullptr;
    auto* values = static_cast<LPSPropValue>(base);
    // FillValue stands left of && so that it runs for each tag. The other way round, the slots
    // after the first missing tag would stay unfilled.
    for (size_t i = 0; i < tags.size(); ++i)
        *allFound = FillValue(props, tags[i], base, &values[i]) && *allFound;
    return values;
}

}  // namespace fake

namespace fake {

HRESULT GetPropsFrom(const Counted& object, const PropMap& props, LPSPropTagArray tags, ULONG flags,
                     ULONG* count, LPSPropValue* values, std::optional<HRESULT> successResult) {
    // The injected result is kept until the values are built, so a caller has a buffer to free
    // even when the call fails.
    HRESULT injected = object.Enter("GetProps " + FormatTags(tags) + " " + Hex(flags));
    std::vector<ULONG> asked = TagsOf(tags);
    bool allFound = true;
    *values = BuildValues(props, asked, &allFound);
    *count = *values == nullptr ? 0 : static_cast<ULONG>(asked.size());
    // An injected result goes before `successResult`, which goes before the result worked out from
    // the values.
    if (injected != S_OK) return injected;
    if (successResult) return *successResult;
    return allFound ? S_OK : MAPI_W_ERRORS_RETURNED;
}

}  // namespace fake

// Property values: the engine's form and the caller's SPropValue arrays.
#include "prop_values.h"

#include <cstring>

#include "mapiutil.h"
#include "sysinfoapi.h"
#include "timezoneapi.h"

namespace cemapi {

// Converts property values between the engine's Prop and the caller's MAPI structures. A Prop
// keeps numeric types in `number` and strings and binaries in `bytes`, without a terminator. A
// PropMap is keyed by property id alone, so it holds one value per id whatever its type. Results
// for callers are built in MAPI memory, with strings and binaries hung on the block of their value
// array, so freeing that block releases them too.
Prop Prop::Number(ULONG tag, std::int64_t value) {
    Prop prop;
    prop.tag = tag;
    prop.number = value;
    return prop;
}

// Stores the UTF-16 units as raw bytes: "Hi" becomes 4 bytes. The terminator is added only when
// the value is copied out.
Prop Prop::Text(ULONG tag, std::u16string_view text) {
    Prop prop;
    prop.tag = tag;
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    prop.bytes.assign(data, data + text.size() * sizeof(char16_t));
    return prop;
}

Prop Prop::Binary(ULONG tag, std::vector<std::uint8_t> value) {
    Prop prop;
    prop.tag = tag;
    prop.bytes = std::move(value);
    return prop;
}

// The division drops an odd last byte, so 5 stored bytes give 2 characters.
std::u16string Prop::AsText() const {
    std::u16string text(bytes.size() / sizeof(char16_t), u'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
    return text;
}

bool IsStorableType(ULONG type) {
    switch (type) {
        case PT_I2:
        case PT_LONG:
        case PT_BOOLEAN:
        case PT_I8:
        case PT_SYSTIME:
        case PT_UNICODE:
        case PT_STRING8:
        case PT_BINARY:
            return true;
        default:
            return false;
    }
}

bool IsByteType(ULONG type) {
    return type == PT_UNICODE || type == PT_STRING8 || type == PT_BINARY;
}

// Replaces a value of the same id even if its type differs, since the type is not part of the key.
void Put(PropMap& props, Prop prop) {
    ULONG id = PROP_ID(prop.tag);
    props[id] = std::move(prop);
}

// The type must match too: asking for the PT_STRING8 form of a property stored as PT_UNICODE finds
// nothing, as no conversion is done. PT_UNSPECIFIED accepts whatever type is stored. The pointer
// leads into the map and is good only while that entry exists.
const Prop* Find(const PropMap& props, ULONG tag) {
    auto found = props.find(PROP_ID(tag));
    if (found == props.end()) return nullptr;
    ULONG asked = PROP_TYPE(tag);
    if (asked != PT_UNSPECIFIED && asked != PROP_TYPE(found->second.tag)) return nullptr;
    return &found->second;
}

// Copies the value out of the caller's memory. Null strings and null binaries become empty values,
// not errors; only a type outside this switch gives nothing. The types here match those of
// IsStorableType, so a new type has to be added to both.
std::optional<Prop> FromSPropValue(const SPropValue& value) {
    ULONG type = PROP_TYPE(value.ulPropTag);
    const __UPV& v = value.Value;
    switch (type) {
        case PT_I2:
            return Prop::Number(value.ulPropTag, v.i);
        case PT_LONG:
            return Prop::Number(value.ulPropTag, v.l);
        // Any nonzero value is stored as 1, so equal truths compare equal.
        case PT_BOOLEAN:
            return Prop::Number(value.ulPropTag, v.b != 0 ? 1 : 0);
        case PT_I8:
            return Prop::Number(value.ulPropTag, v.li.QuadPart);
        case PT_SYSTIME:
            return Prop::Number(value.ulPropTag, FromFileTime(v.ft));
        case PT_UNICODE: {
            if (v.lpszW == nullptr) return Prop::Text(value.ulPropTag, u"");
            return Prop::Text(value.ulPropTag, std::u16string_view(v.lpszW));
        }
        case PT_STRING8: {
            Prop prop;
            prop.tag = value.ulPropTag;
            if (v.lpszA != nullptr) {
                prop.bytes.assign(v.lpszA, v.lpszA + std::strlen(v.lpszA));
            }
            return prop;
        }
        case PT_BINARY: {
            Prop prop;
            prop.tag = value.ulPropTag;
            if (v.bin.cb > 0 && v.bin.lpb != nullptr) {
                prop.bytes.assign(v.bin.lpb, v.bin.lpb + v.bin.cb);
            }
            return prop;
        }
        default:
            return std::nullopt;
    }
}

namespace {

// A copy of `bytes` plus `terminator` zero bytes, hung on `base`.
void* CopyMore(const std::vector<std::uint8_t>& bytes, std::size_t terminator, void* base) {
    void* memory = nullptr;
    if (MAPIAllocateMore(static_cast<ULONG>(bytes.size() + terminator), base, &memory) != S_OK) {
        return nullptr;
    }
    if (!bytes.empty()) std::memcpy(memory, bytes.data(), bytes.size());
    return memory;  // the rest is already zero
}

// Keeps the property id and swaps the type: PR_SUBJECT_W, 0x0037001F, comes back as 0x0037000A
// with the error code as its value.
void FillError(ULONG tag, SPropValue& out) {
    out.ulPropTag = CHANGE_PROP_TYPE(tag, PT_ERROR);
    out.Value.err = MAPI_E_NOT_FOUND;
}

}  // namespace

// False means only that memory ran out. A property that is not there still counts as filled: `out`
// gets an error entry and `*missing` is set.
bool FillSPropValue(const PropMap& props, ULONG tag, void* base, SPropValue& out, bool* missing) {
    std::memset(&out, 0, sizeof(out));
    const Prop* prop = Find(props, tag);
    *missing = prop == nullptr;
    if (prop == nullptr) {
        FillError(tag, out);
        return true;
    }
    // The stored tag goes out, not the requested one, so a caller who asked with PT_UNSPECIFIED
    // learns the real type.
    out.ulPropTag = prop->tag;
    switch (PROP_TYPE(prop->tag)) {
        case PT_I2:
            out.Value.i = static_cast<SHORT>(prop->number);
            return true;
        case PT_LONG:
            out.Value.l = static_cast<LONG>(prop->number);
            return true;
        case PT_BOOLEAN:
            out.Value.b = prop->number != 0 ? 1 : 0;
            return true;
        case PT_I8:
            out.Value.li.QuadPart = prop->number;
            return true;
        case PT_SYSTIME:
            out.Value.ft = ToFileTime(prop->number);
            return true;
        case PT_UNICODE:
            // The terminator is a whole two-byte unit, so "Hi" takes 4 + 2 = 6 bytes.
            out.Value.lpszW = static_cast<LPWSTR>(CopyMore(prop->bytes, sizeof(char16_t), base));
            return out.Value.lpszW != nullptr;
        case PT_STRING8:
            out.Value.lpszA = static_cast<LPSTR>(CopyMore(prop->bytes, 1, base));
            return out.Value.lpszA != nullptr;
        case PT_BINARY:
            out.Value.bin.cb = static_cast<ULONG>(prop->bytes.size());
            out.Value.bin.lpb = static_cast<LPBYTE>(CopyMore(prop->bytes, 0, base));
            return out.Value.bin.lpb != nullptr;
        // A stored type that cannot be expressed is reported just like a missing property.
        default:
            FillError(tag, out);
            *missing = true;
            return true;
    }
}

namespace {

// Every property of `props` as a tag list.
std::vector<ULONG> AllTags(const PropMap& props) {
    std::vector<ULONG> tags;
    for (const auto& [id, prop] : props) tags.push_back(prop.tag);
    return tags;
}

HRESULT BuildValues(const PropMap& props, const ULONG* tags, ULONG count, LPSPropValue* values,
                    bool* anyMissing) {
    *values = nullptr;
    *anyMissing = false;
    void* block = nullptr;
    // With no tags there is still room for one value, so success yields a real block that the
    // caller can free.
    ULONG size = static_cast<ULONG>(sizeof(SPropValue) * (count == 0 ? 1 : count));
    if (MAPIAllocateBuffer(size, &block) != S_OK) return MAPI_E_NOT_ENOUGH_MEMORY;
    auto* array = static_cast<LPSPropValue>(block);
    for (ULONG i = 0; i < count; ++i) {
        bool missing = false;
        if (!FillSPropValue(props, tags[i], block, array[i], &missing)) {
            // The strings copied for earlier values hang on this block and go with it.
            MAPIFreeBuffer(block);
            return MAPI_E_NOT_ENOUGH_MEMORY;
        }
        *anyMissing = *anyMissing || missing;
    }
    *values = array;
    return S_OK;
}

}  // namespace

// Null `tags` asks for every property, in which case the order is that of the map. Otherwise the
// answer has one entry per requested tag, in the order asked. Missing ones give
// MAPI_W_ERRORS_RETURNED, which is a success code: the array is still handed over and the caller
// must free it.
HRESULT BuildPropArray(const PropMap& props, const SPropTagArray* tags, ULONG* count,
                       LPSPropValue* values) {
    if (count == nullptr || values == nullptr) return MAPI_E_INVALID_PARAMETER;
    *count = 0;
    *values = nullptr;
    std::vector<ULONG> all;
    const ULONG* list = nullptr;
    ULONG n = 0;
    if (tags == nullptr) {
        all = AllTags(props);
        list = all.data();
        n = static_cast<ULONG>(all.size());
    } else {
        list = tags->aulPropTag;
        n = tags->cValues;
    }
    bool anyMissing = false;
    HRESULT hr = BuildValues(props, list, n, values, &anyMissing);
    if (hr != S_OK) return hr;
    *count = n;
    return anyMissing ? MAPI_W_ERRORS_RETURNED : S_OK;
}

// With empty `columns` each row lists its own properties, so rows may differ in length. With
// columns given, every row has the same count and position i always belongs to column i.
HRESULT BuildRowSet(const std::vector<PropMap>& rows, const std::vector<ULONG>& columns,
                    LPSRowSet* rowSet) {
    *rowSet = nullptr;
    void* block = nullptr;
    if (MAPIAllocateBuffer(static_cast<ULONG>(CbNewSRowSet(rows.empty() ? 1 : rows.size())),
                           &block) != S_OK) {
        return MAPI_E_NOT_ENOUGH_MEMORY;
    }
    auto* set = static_cast<LPSRowSet>(block);
    // Grows only after a row's values are built, so if a later row fails, FreeProws releases just
    // the finished rows and never reads an unset pointer.
    set->cRows = 0;
    for (const PropMap& row : rows) {
        std::vector<ULONG> all;
        const std::vector<ULONG>* tags = &columns;
        if (columns.empty()) {
            all = AllTags(row);
            tags = &all;
        }
        LPSPropValue values = nullptr;
        // Needed by BuildValues but not passed on: an absent column shows only as an error entry
        // in its row.
        bool anyMissing = false;
        if (BuildValues(row, tags->data(), static_cast<ULONG>(tags->size()), &values,
                        &anyMissing) != S_OK) {
            FreeProws(set);
            return MAPI_E_NOT_ENOUGH_MEMORY;
        }
        SRow& out = set->aRow[set->cRows++];
        out.ulAdrEntryPad = 0;
        out.cValues = static_cast<ULONG>(tags->size());
        out.lpProps = values;
    }
    *rowSet = set;
    return S_OK;
}

// Splits the 64 bits into halves: 0x0000000100000002 gives high 1 and low 2. The unsigned cast
// keeps the shift free of sign extension. FromFileTime is the exact inverse.
FILETIME ToFileTime(std::int64_t value) {
    auto bits = static_cast<std::uint64_t>(value);
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(bits & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(bits >> 32);
    return time;
}

std::int64_t FromFileTime(const FILETIME& time) {
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    std::uint64_t bits =
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<std::int64_t>(bits);
}

// The time is UTC in units of 100 nanoseconds, though its source counts whole milliseconds. Zero
// stands for a failed conversion.
std::int64_t DeviceNowFileTime() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    FILETIME time{};
    if (!SystemTimeToFileTime(&now, &time)) return 0;
    return FromFileTime(time);
}

}  // namespace cemapi

namespace cemapi {

HRESULT BuildTagArray(const PropMap& props, LPSPropTagArray* tags) {
    if (tags == nullptr) return MAPI_E_INVALID_PARAMETER;
    *tags = nullptr;
    void* block = nullptr;
    if (MAPIAllocateBuffer(static_cast<ULONG>(CbNewSPropTagArray(props.empty() ? 1 : props.size())),
                           &block) != S_OK) {
        return MAPI_E_NOT_ENOUGH_MEMORY;
    }
    auto* array = static_cast<LPSPropTagArray>(block);
    array->cValues = 0;
    // cValues serves as the write index and ends up as the final count.
    for (const auto& [id, prop] : props) array->aulPropTag[array->cValues++] = prop.tag;
    *tags = array;
    return S_OK;
}

// The caller may pass null when it does not want the details. With no problems `*out` stays null,
// so a non-null array means that at least one property failed.
HRESULT BuildProblemArray(const std::vector<SPropProblem>& problems, LPSPropProblemArray* out) {
    if (out == nullptr) return S_OK;
    *out = nullptr;
    if (problems.empty()) return S_OK;
    void* block = nullptr;
    // Measured from the start of aProblem, so the size is the header plus exactly one entry per
    // problem.
    ULONG size = static_cast<ULONG>(offsetof(SPropProblemArray, aProblem) +
                                    problems.size() * sizeof(SPropProblem));
    if (MAPIAllocateBuffer(size, &block) != S_OK) return MAPI_E_NOT_ENOUGH_MEMORY;
    auto* array = static_cast<LPSPropProblemArray>(block);
    array->cProblem = static_cast<ULONG>(problems.size());
    for (std::size_t i = 0; i < problems.size(); ++i) array->aProblem[i] = problems[i];
    *out = array;
    return S_OK;
}

}  // namespace cemapi

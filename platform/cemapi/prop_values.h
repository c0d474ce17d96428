// Property values as the engine keeps them (a tag and an integer or a byte string; texts are
// UTF-16 bytes without terminator), and their conversion to and from the caller's SPropValue
// arrays, which live in buffers of MAPIAllocateBuffer.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapidefs.h"

namespace cemapi {

struct Prop {
    ULONG tag = 0;
    std::int64_t number = 0;          // PT_I2, PT_LONG, PT_BOOLEAN, PT_I8, PT_SYSTIME
    std::vector<std::uint8_t> bytes;  // PT_UNICODE (UTF-16), PT_STRING8, PT_BINARY

    static Prop Number(ULONG tag, std::int64_t value);
    static Prop Text(ULONG tag, std::u16string_view text);
    static Prop Binary(ULONG tag, std::vector<std::uint8_t> value);
    std::u16string AsText() const;
};

// True for the property types the store can keep.
bool IsStorableType(ULONG type);
// True when the type is kept as bytes (else as a number).
bool IsByteType(ULONG type);

// Properties of one object, by property identifier (the upper 16 bits of the tag).
using PropMap = std::map<ULONG, Prop>;
void Put(PropMap& props, Prop prop);
const Prop* Find(const PropMap& props, ULONG tag);

// The caller's value as the engine keeps it; empty for an unsupported type.
std::optional<Prop> FromSPropValue(const SPropValue& value);

// Fills `out` with the value of `tag` from `props`, strings and binaries allocated with
// MAPIAllocateMore on `base`; a missing value (or one of another type) becomes a PT_ERROR value
// holding MAPI_E_NOT_FOUND. False only when memory runs out; `*missing` is set for the error.
bool FillSPropValue(const PropMap& props, ULONG tag, void* base, SPropValue& out, bool* missing);

// One MAPIAllocateBuffer block with the asked properties in the asked order (every property
// when `tags` is null). S_OK, MAPI_W_ERRORS_RETURNED when some came back as errors, or an
// error with *values null.
HRESULT BuildPropArray(const PropMap& props, const SPropTagArray* tags, ULONG* count,
                       LPSPropValue* values);

// A row set holding one row per entry of `rows`, each row's values in their own buffer.
HRESULT BuildRowSet(const std::vector<PropMap>& rows, const std::vector<ULONG>& columns,
                    LPSRowSet* rowSet);

FILETIME ToFileTime(std::int64_t value);
std::int64_t FromFileTime(const FILETIME& time);
// The device clock now, as a file time (UTC).
std::int64_t DeviceNowFileTime();

}  // namespace cemapi

namespace cemapi {
// The tags of `props`, in one MAPIAllocateBuffer block (GetPropList).
HRESULT BuildTagArray(const PropMap& props, LPSPropTagArray* tags);
// A problem array naming the values of `values` that could not be set, or null when all were.
HRESULT BuildProblemArray(const std::vector<SPropProblem>& problems, LPSPropProblemArray* out);
}  // namespace cemapi

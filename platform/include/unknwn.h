// IUnknown, interface identifiers, and the stream interface the message store hands out.
#pragma once

#include <cstring>

#include "windef.h"
#include "winerror.h"

// Builds abstract interfaces out of macros: STDMETHOD declares a virtual method returning HRESULT,
// STDMETHOD_ one with another return type, and PURE leaves it to the implementing class. Each
// interface derives from IUnknown, which counts references and hands out other interfaces by
// identifier.
#define STDMETHOD(name) virtual HRESULT STDMETHODCALLTYPE name
#define STDMETHOD_(type, name) virtual type STDMETHODCALLTYPE name
#define PURE = 0

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    // Comparing raw bytes works because GUID has no padding: 4 + 2 + 2 + 8 = 16 bytes.
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
#define IsEqualIID(a, b) IsEqualGUID(a, b)

typedef const IID* LPCIID;

inline constexpr IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_ISequentialStream = {
    0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
inline constexpr IID IID_IStream = {
    0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IUnknown {
    // A successful call adds a reference that the caller must give back with Release.
    STDMETHOD(QueryInterface)(REFIID riid, void** object) PURE;
    STDMETHOD_(ULONG, AddRef)() PURE;
    STDMETHOD_(ULONG, Release)() PURE;

  protected:
    ~IUnknown() = default;  // objects die through Release
};
typedef IUnknown* LPUNKNOWN;

#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2

struct ULARGE_INTEGER {
    ULONGLONG QuadPart;
};
struct LARGE_INTEGER {
    LONGLONG QuadPart;
};

struct ISequentialStream : IUnknown {
    // Fewer bytes than asked for may arrive at the end of the stream, so use bytesRead and not the
    // return value alone.
    STDMETHOD(Read)(void* buffer, ULONG bytes, ULONG* bytesRead) PURE;
    STDMETHOD(Write)(const void* buffer, ULONG bytes, ULONG* bytesWritten) PURE;

  protected:
    ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
    // A move of 0 from STREAM_SEEK_CUR changes nothing and reports the current position.
    STDMETHOD(Seek)(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) PURE;
    STDMETHOD(SetSize)(ULARGE_INTEGER newSize) PURE;
    STDMETHOD(Commit)(DWORD flags) PURE;
    STDMETHOD(Revert)() PURE;

  protected:
    ~IStream() = default;
};
typedef IStream* LPSTREAM;

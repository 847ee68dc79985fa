#pragma once
// Result codes and the basic integer types shared by every platform interface.
// Every operation returns a 32-bit signed HRESULT: negative means failure. Only
// the sign is examined, except where a caller tests one of the codes below.
#include <cstdint>

using HRESULT = std::int32_t;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using BOOL = int;
using HANDLE = void*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

constexpr HRESULT resultCode(std::uint32_t bits) {
    return static_cast<HRESULT>(bits);
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = resultCode(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = resultCode(0x80070057u);
inline constexpr HRESULT E_OUTOFMEMORY = resultCode(0x8007000Eu);
inline constexpr HRESULT E_NOTIMPL = resultCode(0x80004001u);
inline constexpr HRESULT E_POINTER = resultCode(0x80004003u);

// The base of every reference-counted platform object. Release drops one
// reference and destroys the object when none is left; it returns the count left.
class IUnknown {
  public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

  protected:
    ~IUnknown() = default;
};

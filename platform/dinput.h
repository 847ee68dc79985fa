#pragma once
// The keyboard and mouse devices under the DirectInput 8 names the program
// calls. A device is made by IDirectInput8A::CreateDevice for the system
// keyboard or the system mouse, given a data format, a cooperative level and
// a window, and then acquired; while acquired, GetDeviceState copies an
// immediate snapshot: 256 key bytes for the keyboard (index = DIK_ scan code,
// bit 7 set while down), a DIMOUSESTATE for the mouse (motion and wheel counts
// since the previous read, four buttons).
//
// With DISCL_FOREGROUND a device works only while its window has the keyboard
// focus: Acquire fails with DIERR_OTHERAPPHASPRIO while it has not, and once the
// focus is lost every read fails with DIERR_INPUTLOST until an Acquire
// succeeds again. A device that was never acquired reads DIERR_NOTACQUIRED.
// With DISCL_EXCLUSIVE the mouse is held by the program while acquired (the
// pointer is hidden and confined; only relative motion is reported).
//
// Both objects are reference counted: Release each one you created.
// Implemented on SDL2 in platform/sdl/, and by a scripted fake in platform/fake/.
#include "platform/result.h"
#include "platform/window.h"

#include <cstdint>

inline constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
};

inline constexpr GUID GUID_SysMouse{
    0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_SysKeyboard{
    0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID IID_IDirectInput8A{
    0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};

// Result codes
inline constexpr HRESULT DI_OK = S_OK;
inline constexpr HRESULT DI_NOEFFECT = S_FALSE; // e.g. Acquire on an acquired device
inline constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DIERR_NOINTERFACE = resultCode(0x80004002u);
inline constexpr HRESULT DIERR_NOAGGREGATION = resultCode(0x80040110u);
inline constexpr HRESULT DIERR_DEVICENOTREG = resultCode(0x80040154u);
inline constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = resultCode(0x8007047Eu);
inline constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = resultCode(0x80070481u);
inline constexpr HRESULT DIERR_NOTINITIALIZED = resultCode(0x80070015u);
inline constexpr HRESULT DIERR_NOTACQUIRED = resultCode(0x8007000Cu);
inline constexpr HRESULT DIERR_INPUTLOST = resultCode(0x8007001Eu);
inline constexpr HRESULT DIERR_OTHERAPPHASPRIO = resultCode(0x80070005u);
inline constexpr HRESULT DIERR_ACQUIRED = resultCode(0x800700AAu);

// Cooperative levels: one of EXCLUSIVE / NONEXCLUSIVE with one of FOREGROUND / BACKGROUND.
inline constexpr DWORD DISCL_EXCLUSIVE = 0x00000001;
inline constexpr DWORD DISCL_NONEXCLUSIVE = 0x00000002;
inline constexpr DWORD DISCL_FOREGROUND = 0x00000004;
inline constexpr DWORD DISCL_BACKGROUND = 0x00000008;

// A data format says how large the snapshot that GetDeviceState writes is, and
// whether axes are relative. Only the two predefined formats below exist.
inline constexpr DWORD DIDF_ABSAXIS = 0x00000001;
inline constexpr DWORD DIDF_RELAXIS = 0x00000002;

struct DIDATAFORMAT {
    DWORD dwSize = 0;     // sizeof(DIDATAFORMAT)
    DWORD dwFlags = 0;    // DIDF_ABSAXIS or DIDF_RELAXIS
    DWORD dwDataSize = 0; // bytes of one snapshot
};

// The mouse snapshot: counts since the previous read, then the buttons
// (0 left, 1 right, 2 middle, 3 fourth), each down while bit 7 is set.
struct DIMOUSESTATE {
    LONG lX = 0; // horizontal motion, positive to the right
    LONG lY = 0; // vertical motion, positive towards the user
    LONG lZ = 0; // wheel, 120 per notch, positive away from the user
    BYTE rgbButtons[4] = {};
};
static_assert(sizeof(DIMOUSESTATE) == 16);

inline constexpr DIDATAFORMAT c_dfDIKeyboard{sizeof(DIDATAFORMAT), DIDF_RELAXIS, 256};
inline constexpr DIDATAFORMAT c_dfDIMouse{sizeof(DIDATAFORMAT), DIDF_RELAXIS, sizeof(DIMOUSESTATE)};

class IDirectInputDevice8A : public IUnknown {
  public:
    // The snapshot's layout; refused (DIERR_ACQUIRED) while acquired.
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    // The window the device follows and how it shares the device (DISCL_ flags);
    // refused (DIERR_ACQUIRED) while acquired.
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    // DI_OK when acquired now, DI_NOEFFECT when it already was.
    virtual HRESULT Acquire() = 0;
    // DI_OK when released now, DI_NOEFFECT when it was not acquired.
    virtual HRESULT Unacquire() = 0;
    // Copies the snapshot; size must be the data format's dwDataSize.
    virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;

  protected:
    ~IDirectInputDevice8A() = default;
};

class IDirectInput8A : public IUnknown {
  public:
    // guid: GUID_SysKeyboard or GUID_SysMouse; outer must be null.
    virtual HRESULT CreateDevice(const GUID& guid, IDirectInputDevice8A** device,
                                 IUnknown* outer) = 0;

  protected:
    ~IDirectInput8A() = default;
};

// version: DIRECTINPUT_VERSION; iid: IID_IDirectInput8A; outer must be null.
// On success *out holds an IDirectInput8A*.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, const GUID& iid, void** out,
                           IUnknown* outer);

// Keyboard scan codes (index into the keyboard snapshot).
inline constexpr BYTE DIK_ESCAPE = 0x01;
inline constexpr BYTE DIK_1 = 0x02;
inline constexpr BYTE DIK_2 = 0x03;
inline constexpr BYTE DIK_3 = 0x04;
inline constexpr BYTE DIK_4 = 0x05;
inline constexpr BYTE DIK_5 = 0x06;
inline constexpr BYTE DIK_6 = 0x07;
inline constexpr BYTE DIK_7 = 0x08;
inline constexpr BYTE DIK_8 = 0x09;
inline constexpr BYTE DIK_9 = 0x0A;
inline constexpr BYTE DIK_0 = 0x0B;
inline constexpr BYTE DIK_MINUS = 0x0C;
inline constexpr BYTE DIK_EQUALS = 0x0D;
inline constexpr BYTE DIK_BACK = 0x0E;
inline constexpr BYTE DIK_TAB = 0x0F;
inline constexpr BYTE DIK_Q = 0x10;
inline constexpr BYTE DIK_W = 0x11;
inline constexpr BYTE DIK_E = 0x12;
inline constexpr BYTE DIK_R = 0x13;
inline constexpr BYTE DIK_T = 0x14;
inline constexpr BYTE DIK_Y = 0x15;
inline constexpr BYTE DIK_U = 0x16;
inline constexpr BYTE DIK_I = 0x17;
inline constexpr BYTE DIK_O = 0x18;
inline constexpr BYTE DIK_P = 0x19;
inline constexpr BYTE DIK_LBRACKET = 0x1A;
inline constexpr BYTE DIK_RBRACKET = 0x1B;
inline constexpr BYTE DIK_RETURN = 0x1C;
inline constexpr BYTE DIK_LCONTROL = 0x1D;
inline constexpr BYTE DIK_A = 0x1E;
inline constexpr BYTE DIK_S = 0x1F;
inline constexpr BYTE DIK_D = 0x20;
inline constexpr BYTE DIK_F = 0x21;
inline constexpr BYTE DIK_G = 0x22;
inline constexpr BYTE DIK_H = 0x23;
inline constexpr BYTE DIK_J = 0x24;
inline constexpr BYTE DIK_K = 0x25;
inline constexpr BYTE DIK_L = 0x26;
inline constexpr BYTE DIK_SEMICOLON = 0x27;
inline constexpr BYTE DIK_APOSTROPHE = 0x28;
inline constexpr BYTE DIK_GRAVE = 0x29;
inline constexpr BYTE DIK_LSHIFT = 0x2A;
inline constexpr BYTE DIK_BACKSLASH = 0x2B;
inline constexpr BYTE DIK_Z = 0x2C;
inline constexpr BYTE DIK_X = 0x2D;
inline constexpr BYTE DIK_C = 0x2E;
inline constexpr BYTE DIK_V = 0x2F;
inline constexpr BYTE DIK_B = 0x30;
inline constexpr BYTE DIK_N = 0x31;
inline constexpr BYTE DIK_M = 0x32;
inline constexpr BYTE DIK_COMMA = 0x33;
inline constexpr BYTE DIK_PERIOD = 0x34;
inline constexpr BYTE DIK_SLASH = 0x35;
inline constexpr BYTE DIK_RSHIFT = 0x36;
inline constexpr BYTE DIK_MULTIPLY = 0x37; // keypad *
inline constexpr BYTE DIK_LMENU = 0x38;    // left Alt
inline constexpr BYTE DIK_SPACE = 0x39;
inline constexpr BYTE DIK_CAPITAL = 0x3A; // Caps Lock
inline constexpr BYTE DIK_F1 = 0x3B;
inline constexpr BYTE DIK_F2 = 0x3C;
inline constexpr BYTE DIK_F3 = 0x3D;
inline constexpr BYTE DIK_F4 = 0x3E;
inline constexpr BYTE DIK_F5 = 0x3F;
inline constexpr BYTE DIK_F6 = 0x40;
inline constexpr BYTE DIK_F7 = 0x41;
inline constexpr BYTE DIK_F8 = 0x42;
inline constexpr BYTE DIK_F9 = 0x43;
inline constexpr BYTE DIK_F10 = 0x44;
inline constexpr BYTE DIK_NUMLOCK = 0x45;
inline constexpr BYTE DIK_SCROLL = 0x46; // Scroll Lock
inline constexpr BYTE DIK_NUMPAD7 = 0x47;
inline constexpr BYTE DIK_NUMPAD8 = 0x48;
inline constexpr BYTE DIK_NUMPAD9 = 0x49;
inline constexpr BYTE DIK_SUBTRACT = 0x4A; // keypad -
inline constexpr BYTE DIK_NUMPAD4 = 0x4B;
inline constexpr BYTE DIK_NUMPAD5 = 0x4C;
inline constexpr BYTE DIK_NUMPAD6 = 0x4D;
inline constexpr BYTE DIK_ADD = 0x4E; // keypad +
inline constexpr BYTE DIK_NUMPAD1 = 0x4F;
inline constexpr BYTE DIK_NUMPAD2 = 0x50;
inline constexpr BYTE DIK_NUMPAD3 = 0x51;
inline constexpr BYTE DIK_NUMPAD0 = 0x52;
inline constexpr BYTE DIK_DECIMAL = 0x53; // keypad .
inline constexpr BYTE DIK_OEM_102 = 0x56; // the extra key left of Z on non-US keyboards
inline constexpr BYTE DIK_F11 = 0x57;
inline constexpr BYTE DIK_F12 = 0x58;
inline constexpr BYTE DIK_F13 = 0x64;
inline constexpr BYTE DIK_F14 = 0x65;
inline constexpr BYTE DIK_F15 = 0x66;
inline constexpr BYTE DIK_KANA = 0x70;
inline constexpr BYTE DIK_ABNT_C1 = 0x73;
inline constexpr BYTE DIK_CONVERT = 0x79;
inline constexpr BYTE DIK_NOCONVERT = 0x7B;
inline constexpr BYTE DIK_YEN = 0x7D;
inline constexpr BYTE DIK_ABNT_C2 = 0x7E; // keypad . on Brazilian keyboards
inline constexpr BYTE DIK_NUMPADEQUALS = 0x8D;
inline constexpr BYTE DIK_PREVTRACK = 0x90;
inline constexpr BYTE DIK_KANJI = 0x94;
inline constexpr BYTE DIK_STOP = 0x95;
inline constexpr BYTE DIK_NEXTTRACK = 0x99;
inline constexpr BYTE DIK_NUMPADENTER = 0x9C;
inline constexpr BYTE DIK_RCONTROL = 0x9D;
inline constexpr BYTE DIK_MUTE = 0xA0;
inline constexpr BYTE DIK_CALCULATOR = 0xA1;
inline constexpr BYTE DIK_PLAYPAUSE = 0xA2;
inline constexpr BYTE DIK_MEDIASTOP = 0xA4;
inline constexpr BYTE DIK_VOLUMEDOWN = 0xAE;
inline constexpr BYTE DIK_VOLUMEUP = 0xB0;
inline constexpr BYTE DIK_WEBHOME = 0xB2;
inline constexpr BYTE DIK_NUMPADCOMMA = 0xB3;
inline constexpr BYTE DIK_DIVIDE = 0xB5; // keypad /
inline constexpr BYTE DIK_SYSRQ = 0xB7;
inline constexpr BYTE DIK_RMENU = 0xB8; // right Alt
inline constexpr BYTE DIK_PAUSE = 0xC5;
inline constexpr BYTE DIK_HOME = 0xC7;
inline constexpr BYTE DIK_UP = 0xC8;
inline constexpr BYTE DIK_PRIOR = 0xC9; // Page Up
inline constexpr BYTE DIK_LEFT = 0xCB;
inline constexpr BYTE DIK_RIGHT = 0xCD;
inline constexpr BYTE DIK_END = 0xCF;
inline constexpr BYTE DIK_DOWN = 0xD0;
inline constexpr BYTE DIK_NEXT = 0xD1; // Page Down
inline constexpr BYTE DIK_INSERT = 0xD2;
inline constexpr BYTE DIK_DELETE = 0xD3;
inline constexpr BYTE DIK_LWIN = 0xDB;
inline constexpr BYTE DIK_RWIN = 0xDC;
inline constexpr BYTE DIK_APPS = 0xDD;
inline constexpr BYTE DIK_POWER = 0xDE;
inline constexpr BYTE DIK_SLEEP = 0xDF;
inline constexpr BYTE DIK_WAKE = 0xE3;
inline constexpr BYTE DIK_WEBSEARCH = 0xE5;
inline constexpr BYTE DIK_WEBFAVORITES = 0xE6;
inline constexpr BYTE DIK_WEBREFRESH = 0xE7;
inline constexpr BYTE DIK_WEBSTOP = 0xE8;
inline constexpr BYTE DIK_WEBFORWARD = 0xE9;
inline constexpr BYTE DIK_WEBBACK = 0xEA;
inline constexpr BYTE DIK_MYCOMPUTER = 0xEB;
inline constexpr BYTE DIK_MAIL = 0xEC;
inline constexpr BYTE DIK_MEDIASELECT = 0xED;

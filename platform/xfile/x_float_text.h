#pragma once
// A float written as text in an X file, read as std::from_chars reads it (the
// general format: no leading blank or '+', no hexadecimal), correctly
// rounded; out of range (rounding to infinity, or to zero from non-zero
// digits) is a failure. The browser build's C++ library has no floating-point
// from_chars, so this has one implementation per target:
// x_float_text_desktop.cpp and x_float_text_web.cpp.
#include <string_view>

namespace xfile {

// True when all of text is one number; value is then set.
bool parseFloatText(std::string_view text, float& value);

} // namespace xfile

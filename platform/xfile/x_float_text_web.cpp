// In the browser: the C library's strtof, which is correctly rounded as
// from_chars is, held to from_chars's syntax and range.
#include "platform/xfile/x_float_text.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace xfile {

namespace {

// What strtof takes and from_chars does not: leading blanks, a '+', and
// hexadecimal ("0x1p3"), of which from_chars would read only the "0".
bool outsideFromCharsSyntax(std::string_view text) {
    if (text.empty() || text.front() == '+' ||
        std::isspace(static_cast<unsigned char>(text.front()))) {
        return true;
    }
    if (text.front() == '-') {
        text.remove_prefix(1);
    }
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

} // namespace

bool parseFloatText(std::string_view text, float& value) {
    if (outsideFromCharsSyntax(text)) {
        return false;
    }
    // strtof reads up to a NUL: a copy, on the stack for the usual short number.
    std::array<char, 64> stackCopy{};
    std::string heapCopy;
    const char* start = stackCopy.data();
    if (text.size() < stackCopy.size()) {
        text.copy(stackCopy.data(), text.size());
    } else {
        heapCopy.assign(text);
        start = heapCopy.c_str();
    }
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(start, &end);
    if (end != start + text.size()) {
        return false;
    }
    // ERANGE also marks a subnormal result, which from_chars returns as it is.
    if (errno == ERANGE && (parsed == 0.0f || std::isinf(parsed))) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace xfile

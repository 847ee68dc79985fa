/*
 * Parses a float with std::from_chars, succeeding only when the number uses up the whole text.
 */
#include "platform/xfile/x_float_text.h"

#include <charconv>

namespace xfile {

bool parseFloatText(std::string_view text, float& value) {
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return status == std::errc() && end == text.data() + text.size();
}

} // namespace xfile

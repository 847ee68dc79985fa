#include "render/text_builder.h"

#include <cmath>
#include <cstdio>

void TextBuilder::clear() {
    length_ = 0;
    buffer_[0] = '\0';
}

void TextBuilder::put(char c) {
    if (length_ + 1 < capacity) {
        buffer_[length_++] = c;
        buffer_[length_] = '\0';
    }
}

TextBuilder& TextBuilder::text(const char* piece) {
    for (const char* c = piece; *c != '\0'; ++c) {
        put(*c);
    }
    return *this;
}

TextBuilder& TextBuilder::integer(long long value) {
    char digits[24];
    int count = 0;
    // Work on the negative side so that the most negative value has a magnitude too.
    long long rest = value < 0 ? value : -value;
    do {
        digits[count++] = static_cast<char>('0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0) {
        put('-');
    }
    while (count > 0) {
        put(digits[--count]);
    }
    return *this;
}

TextBuilder& TextBuilder::fixed2(float value) {
    if (std::isnan(value)) {
        return text(std::signbit(value) ? "-nan" : "nan");
    }
    if (std::isinf(value)) {
        return text(value < 0 ? "-inf" : "inf");
    }
    // A float times 100 is exact in a double (24 + 7 bits), so rounding that
    // product to the nearest integer, ties to even, is exactly what "%.2f" does.
    const double hundredths = std::nearbyint(std::fabs(static_cast<double>(value)) * 100.0);
    if (hundredths >= 9.0e18) {
        char wide[64];
        std::snprintf(wide, sizeof wide, "%.2f", static_cast<double>(value));
        return text(wide);
    }
    const auto whole = static_cast<long long>(hundredths);
    if (std::signbit(value)) {
        put('-');
    }
    integer(whole / 100);
    put('.');
    put(static_cast<char>('0' + whole % 100 / 10));
    put(static_cast<char>('0' + whole % 10));
    return *this;
}

#pragma once
// Text written into a fixed buffer, for a text rebuilt every frame without
// allocating. Floats are written in fixed-point notation with two decimals,
// rounded as the C library rounds ("%.2f"): -0.001 gives "-0.00". Text beyond
// the capacity is dropped; the result is always zero-terminated.
#include <cstddef>

class TextBuilder {
  public:
    static constexpr std::size_t capacity = 4096; // characters, the terminating zero included

    void clear();
    TextBuilder& text(const char* piece);
    TextBuilder& integer(long long value);
    TextBuilder& fixed2(float value);
    TextBuilder& newline() { return text("\n"); }

    const char* c_str() const { return buffer_; }
    std::size_t length() const { return length_; }

  private:
    void put(char c);

    char buffer_[capacity] = {};
    std::size_t length_ = 0;
};

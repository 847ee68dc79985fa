#pragma once
// The token streams of X files, text and binary, behind one cursor, so the
// parser reads both the same way: structure through peek/advance, values
// through readUInt, readFloat and readString, which skip the separators and
// read binary values out of their integer and float lists.
#include "platform/xfile/x_container.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace xfile {

// Longest name, string or GUID the reader accepts.
inline constexpr std::size_t maxStringBytes = 4096;

enum class TokenKind : std::uint8_t {
    End,         // no more tokens
    Error,       // malformed token; XLexer::error says why
    Word,        // text: identifier or number; binary: a name
    String,      // a quoted string; text holds its bytes without the quotes
    Integer,     // binary: one 32-bit integer
    IntegerList, // binary: count 32-bit integers at data
    FloatList,   // binary: count floats at data
    Guid,
    OpenBrace,
    CloseBrace,
    Comma,
    Semicolon,
    TemplateKeyword,
    Other, // other punctuation and the binary type keywords
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;
    std::uint32_t value = 0;
    std::uint32_t count = 0;
    const std::uint8_t* data = nullptr;
    std::size_t offset = 0; // bytes from the start of the token stream
};

class XLexer {
  public:
    XLexer(std::span<const std::uint8_t> stream, XEncoding encoding, int floatBytes);

    const Token& peek();
    void advance();

    // The next value, after any commas and semicolons. False when the next
    // token is not a value of that kind (error() then says why).
    bool readUInt(std::uint32_t& value);
    bool readFloat(float& value);
    bool readString(std::string_view& value);

    // Whether count values, each at least one byte in text and four in binary,
    // can still follow: the check made before anything is sized by a count.
    bool canHold(std::uint64_t count) const;

    bool isBinary() const { return encoding_ == XEncoding::Binary; }
    // Where the next token starts, for messages: "line N" or "byte N".
    std::string where();
    const std::string& error() const { return error_; }
    void fail(std::string message);

  private:
    Token scanText();
    Token scanBinary();
    Token errorToken(std::string message);

    std::span<const std::uint8_t> stream_;
    XEncoding encoding_;
    int floatBytes_;
    std::size_t position_ = 0;  // first byte not yet scanned
    std::size_t line_ = 1;      // text: line of position_
    std::size_t tokenLine_ = 1; // text: line of the peeked token
    bool peeked_ = false;
    Token token_;
    std::uint32_t listIndex_ = 0; // values already read from a peeked list
    std::string error_;
};

} // namespace xfile

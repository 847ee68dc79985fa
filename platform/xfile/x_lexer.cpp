/*
 * Cuts a token stream, text or binary, into tokens one at a time and reads numbers and strings out
 * of them. peek scans a token with scanText or scanBinary and holds it until advance releases it,
 * so repeated peeks return the same token. The read methods loop over those two and step through
 * number lists with listIndex_. A token's text and data point into the stream, whose bytes must
 * outlive the lexer and the views it hands out. The first failure message is kept in error_.
 */
#include "platform/xfile/x_lexer.h"

#include "platform/xfile/x_bytes.h"
#include "platform/xfile/x_float_text.h"

#include <charconv>
#include <limits>

namespace xfile {
namespace {

// Binary token identifiers.
enum BinaryToken : std::uint16_t {
    // These are the ids stored in the file, so the values cannot be renumbered.
    TokenName = 1,
    TokenString = 2,
    TokenInteger = 3,
    TokenGuid = 5,
    TokenIntegerList = 6,
    TokenFloatList = 7,
    TokenOpenBrace = 10,
    TokenCloseBrace = 11,
    TokenOpenParen = 12,
    TokenCloseParen = 13,
    TokenOpenBracket = 14,
    TokenCloseBracket = 15,
    TokenOpenAngle = 16,
    TokenCloseAngle = 17,
    TokenDot = 18,
    TokenComma = 19,
    TokenSemicolon = 20,
    TokenTemplate = 31,
    TokenFirstKeyword = 40, // WORD, DWORD, FLOAT, ..., ARRAY
    TokenLastKeyword = 53,
};

// A binary GUID is raw bytes; a text GUID is kept as the characters between its angle brackets.
constexpr std::size_t guidBytes = 16;

// Every control byte counts as blank, NUL included. Bytes from 0x80 up do not, since c is
// unsigned.
bool isSpace(std::uint8_t c) {
    return c <= ' ';
}

// Decides where a word ends. '.', '-', '#' and '/' are absent, so "-1.5" and "a//b" are one word
// each, and a comment begins only where a token could.
bool isDelimiter(std::uint8_t c) {
    switch (c) {
    case '{':
    case '}':
    case '[':
    case ']':
    case '(':
    case ')':
    case '<':
    case '>':
    case ',':
    case ';':
    case '"':
        return true;
    default:
        return isSpace(c);
    }
}

// The whole word must be decimal digits within 32 bits: "12" passes; "-1", "+1", "1.0" and
// "4294967296" fail.
bool parseTextUInt(std::string_view text, std::uint32_t& value) {
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return status == std::errc() && end == text.data() + text.size();
}

// parseFloatText refuses a leading '+', so one is dropped first: "+1.5" reads as 1.5, while "++1"
// still fails.
bool parseTextFloat(std::string_view text, float& value) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    return parseFloatText(text, value);
}

// A double narrowed to float, saturating to infinity instead of leaving the range.
float narrowToFloat(double value) {
    // Casting a double beyond float's range is undefined behaviour, so both ends are tested before
    // the cast.
    constexpr double maxFloat = std::numeric_limits<float>::max();
    if (value > maxFloat) {
        return std::numeric_limits<float>::infinity();
    }
    if (value < -maxFloat) {
        return -std::numeric_limits<float>::infinity();
    }
    // NaN fails both comparisons and arrives here, where the cast keeps it a NaN.
    return static_cast<float>(value);
}

} // namespace

XLexer::XLexer(std::span<const std::uint8_t> stream, XEncoding encoding, int floatBytes)
    : stream_(stream), encoding_(encoding), floatBytes_(floatBytes) {}

const Token& XLexer::peek() {
    if (!peeked_) {
        token_ = encoding_ == XEncoding::Binary ? scanBinary() : scanText();
        peeked_ = true;
        // Reset only when a new token is scanned; a partly read list keeps its place across peeks.
        listIndex_ = 0;
    }
    return token_;
}

void XLexer::advance() {
    // Scans first if nothing is held, so calling advance without a peek still skips one whole
    // token.
    peek();
    // End and Error are never released: each later peek returns them again, and no scan runs past
    // them.
    if (token_.kind != TokenKind::End && token_.kind != TokenKind::Error) {
        peeked_ = false;
    }
}

void XLexer::fail(std::string message) {
    // Only the first message is kept, since later failures are usually consequences of it.
    if (error_.empty()) {
        error_ = where() + ": " + std::move(message);
    }
}

Token XLexer::errorToken(std::string message) {
    // The scanners run while peeked_ is still false, so where() reports the scan position here,
    // not the previous token's.
    fail(std::move(message));
    Token token;
    token.kind = TokenKind::Error;
    token.offset = position_;
    return token;
}

std::string XLexer::where() {
    if (encoding_ == XEncoding::Text) {
        return "line " + std::to_string(peeked_ ? tokenLine_ : line_);
    }
    // Offsets count from the end of the 16-byte header, so 16 is added to give a position in the
    // file, or in the inflated file when it was compressed.
    return "byte " + std::to_string((peeked_ ? token_.offset : position_) + 16);
}

Token XLexer::scanText() {
    const std::size_t size = stream_.size();
    const std::uint8_t* bytes = stream_.data();
    // Repeats because a comment may be followed by more blanks or another comment.
    for (;;) {
        while (position_ < size && isSpace(bytes[position_])) {
            line_ += bytes[position_] == '\n';
            ++position_;
        }
        const bool lineComment =
            position_ < size &&
            (bytes[position_] == '#' ||
             (bytes[position_] == '/' && position_ + 1 < size && bytes[position_ + 1] == '/'));
        if (!lineComment) {
            break;
        }
        // Stops at the newline without consuming it, so the blank loop above counts that line.
        while (position_ < size && bytes[position_] != '\n') {
            ++position_;
        }
    }
    // Taken after the blanks and before the token's own bytes, so a string that spans lines is
    // reported at its opening quote.
    tokenLine_ = line_;
    Token token;
    token.offset = position_;
    if (position_ == size) {
        token.kind = TokenKind::End;
        return token;
    }
    const std::uint8_t c = bytes[position_];
    auto single = [&](TokenKind kind) {
        ++position_;
        token.kind = kind;
        return token;
    };
    switch (c) {
    case '{':
        return single(TokenKind::OpenBrace);
    case '}':
        return single(TokenKind::CloseBrace);
    case ',':
        return single(TokenKind::Comma);
    case ';':
        return single(TokenKind::Semicolon);
    case '[':
    case ']':
    case '(':
    case ')':
    case '>':
        return single(TokenKind::Other);
    case '"':
    case '<': {
        const std::uint8_t close = c == '"' ? '"' : '>';
        const std::size_t start = position_ + 1;
        std::size_t end = start;
        // The scan may go one byte past the limit: a close found after exactly 4096 bytes is
        // accepted, while a length of 4097 ends the loop and is refused below.
        while (end < size && bytes[end] != close && end - start <= maxStringBytes) {
            ++end;
        }
        if (end - start > maxStringBytes) {
            return errorToken(c == '"' ? "string too long" : "GUID too long");
        }
        if (end == size) {
            return errorToken(c == '"' ? "unterminated string" : "unterminated GUID");
        }
        // Newlines inside the quotes still move line_, or every later message would name too early
        // a line.
        for (std::size_t i = start; i < end; ++i) {
            line_ += bytes[i] == '\n';
        }
        token.kind = c == '"' ? TokenKind::String : TokenKind::Guid;
        token.text = std::string_view(reinterpret_cast<const char*>(bytes + start), end - start);
        position_ = end + 1;
        return token;
    }
    default:
        break;
    }
    // The switch has handled every delimiter and blanks were skipped, so the word has at least one
    // byte and the scan always moves forward.
    const std::size_t start = position_;
    while (position_ < size && !isDelimiter(bytes[position_])) {
        ++position_;
        if (position_ - start > maxStringBytes) {
            return errorToken("word too long");
        }
    }
    token.text = std::string_view(reinterpret_cast<const char*>(bytes + start), position_ - start);
    token.kind = token.text == "template" ? TokenKind::TemplateKeyword : TokenKind::Word;
    return token;
}

// Works on a local cursor, at, and stores it in position_ only on success, so an error is reported
// at the token's first byte.
Token XLexer::scanBinary() {
    const std::size_t size = stream_.size();
    const std::uint8_t* bytes = stream_.data();
    Token token;
    token.offset = position_;
    if (position_ == size) {
        token.kind = TokenKind::End;
        return token;
    }
    if (size - position_ < 2) {
        return errorToken("truncated token");
    }
    const std::uint16_t id = loadU16(bytes + position_);
    std::size_t at = position_ + 2;
    // Compares with the bytes left instead of adding to at, which could wrap for a huge count. at
    // never exceeds size, so the subtraction cannot underflow.
    auto need = [&](std::uint64_t count) { return count <= size - at; };
    auto counted = [&](std::uint32_t& count) {
        if (!need(4)) {
            return false;
        }
        count = loadU32(bytes + at);
        at += 4;
        return true;
    };
    switch (id) {
    case TokenName:
    case TokenString: {
        std::uint32_t length = 0;
        if (!counted(length) || length > maxStringBytes || !need(length)) {
            return errorToken(id == TokenName ? "bad name" : "bad string");
        }
        token.text = std::string_view(reinterpret_cast<const char*>(bytes + at), length);
        at += length;
        if (id == TokenString) {
            if (!need(2)) { // the string's terminator: a comma or a semicolon token
                return errorToken("truncated string");
            }
            at += 2;
        }
        token.kind = id == TokenName ? TokenKind::Word : TokenKind::String;
        break;
    }
    case TokenInteger:
        if (!counted(token.value)) {
            return errorToken("truncated integer");
        }
        token.kind = TokenKind::Integer;
        break;
    case TokenGuid:
        if (!need(guidBytes)) {
            return errorToken("truncated GUID");
        }
        token.text = std::string_view(reinterpret_cast<const char*>(bytes + at), guidBytes);
        at += guidBytes;
        token.kind = TokenKind::Guid;
        break;
    case TokenIntegerList:
    case TokenFloatList: {
        const std::uint64_t elementBytes = id == TokenIntegerList ? 4 : floatBytes_;
        // The product is computed in 64 bits: even a count of 4294967295 with 8-byte floats stays
        // below 2^35, so a large count cannot wrap round to a small size.
        if (!counted(token.count) || !need(token.count * elementBytes)) {
            return errorToken(id == TokenIntegerList ? "bad integer list" : "bad float list");
        }
        token.data = bytes + at;
        at += token.count * elementBytes;
        token.kind = id == TokenIntegerList ? TokenKind::IntegerList : TokenKind::FloatList;
        break;
    }
    case TokenOpenBrace:
        token.kind = TokenKind::OpenBrace;
        break;
    case TokenCloseBrace:
        token.kind = TokenKind::CloseBrace;
        break;
    case TokenComma:
        token.kind = TokenKind::Comma;
        break;
    case TokenSemicolon:
        token.kind = TokenKind::Semicolon;
        break;
    case TokenTemplate:
        token.kind = TokenKind::TemplateKeyword;
        break;
    case TokenOpenParen:
    case TokenCloseParen:
    case TokenOpenBracket:
    case TokenCloseBracket:
    case TokenOpenAngle:
    case TokenCloseAngle:
    case TokenDot:
        token.kind = TokenKind::Other;
        break;
    default:
        if (id >= TokenFirstKeyword && id <= TokenLastKeyword) {
            token.kind = TokenKind::Other;
            break;
        }
        // An unknown id has an unknown length, so the start of the next token could not be found
        // and scanning has to end.
        return errorToken("unknown token " + std::to_string(id));
    }
    position_ = at;
    return token;
}

bool XLexer::readUInt(std::uint32_t& value) {
    for (;;) {
        const Token& token = peek();
        switch (token.kind) {
        case TokenKind::Comma:
        case TokenKind::Semicolon:
            advance();
            continue;
        case TokenKind::Word:
            // A binary Word is a name, even when it spells digits, so it is refused as a number.
            if (isBinary() || !parseTextUInt(token.text, value)) {
                fail("expected an integer");
                return false;
            }
            advance();
            return true;
        case TokenKind::Integer:
            value = token.value;
            advance();
            return true;
        case TokenKind::IntegerList:
            // Only an empty list gets here with nothing left; it is passed over like a separator.
            if (listIndex_ == token.count) {
                advance();
                continue;
            }
            value = loadU32(token.data + 4 * std::size_t{listIndex_});
            // The list is released with its last element, not on the following read, so a peek
            // then shows the token after it. With count 3, the third read advances.
            if (++listIndex_ == token.count) {
                advance();
            }
            return true;
        default:
            fail("expected an integer");
            return false;
        }
    }
}

bool XLexer::readFloat(float& value) {
    for (;;) {
        const Token& token = peek();
        switch (token.kind) {
        case TokenKind::Comma:
        case TokenKind::Semicolon:
            advance();
            continue;
        case TokenKind::Word:
            if (isBinary() || !parseTextFloat(token.text, value)) {
                fail("expected a number");
                return false;
            }
            advance();
            return true;
        case TokenKind::Integer:
            // Whole numbers are accepted where a float is wanted; those above 2^24 may be rounded.
            value = static_cast<float>(token.value);
            advance();
            return true;
        case TokenKind::FloatList:
        case TokenKind::IntegerList: {
            if (listIndex_ == token.count) {
                advance();
                continue;
            }
            const std::uint8_t* at = token.data;
            if (token.kind == TokenKind::IntegerList) {
                value = static_cast<float>(loadU32(at + 4 * std::size_t{listIndex_}));
            } else if (floatBytes_ == 8) {
                value = narrowToFloat(loadF64(at + 8 * std::size_t{listIndex_}));
            } else {
                value = loadF32(at + 4 * std::size_t{listIndex_});
            }
            if (++listIndex_ == token.count) {
                advance();
            }
            return true;
        }
        default:
            fail("expected a number");
            return false;
        }
    }
}

bool XLexer::readString(std::string_view& value) {
    for (;;) {
        const Token& token = peek();
        if (token.kind == TokenKind::Comma || token.kind == TokenKind::Semicolon) {
            advance();
            continue;
        }
        if (token.kind != TokenKind::String) {
            fail("expected a string");
            return false;
        }
        // The view refers to the stream's bytes, not to token_, so it survives the next scan.
        value = token.text;
        advance();
        return true;
    }
}

// Counts from the first unread byte. In binary, with a 100-byte stream and a peeked integer list
// whose data starts at 20 and has 5 elements read, from is 40 and at most (100 - 40) / 4 = 15
// values fit.
bool XLexer::canHold(std::uint64_t count) const {
    std::size_t from = position_;
    if (peeked_) {
        from = token_.offset;
        if (token_.kind == TokenKind::IntegerList || token_.kind == TokenKind::FloatList) {
            const std::size_t elementBytes =
                token_.kind == TokenKind::IntegerList ? 4 : floatBytes_;
            from = static_cast<std::size_t>(token_.data - stream_.data()) +
                   std::size_t{listIndex_} * elementBytes;
        }
    }
    // These are lower bounds per value, so the check can accept a count that later proves too
    // large, but it does not refuse one that fits.
    const std::uint64_t minimumBytes = encoding_ == XEncoding::Binary ? 4 : 1;
    return count <= (stream_.size() - from) / minimumBytes;
}

} // namespace xfile

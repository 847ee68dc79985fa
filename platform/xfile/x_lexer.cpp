#include "platform/xfile/x_lexer.h"

#include "platform/xfile/x_bytes.h"

#include <charconv>
#include <limits>

namespace xfile {
namespace {

// Binary token identifiers.
enum BinaryToken : std::uint16_t {
    kName = 1,
    kString = 2,
    kInteger = 3,
    kGuid = 5,
    kIntegerList = 6,
    kFloatList = 7,
    kOpenBrace = 10,
    kCloseBrace = 11,
    kOpenParen = 12,
    kCloseParen = 13,
    kOpenBracket = 14,
    kCloseBracket = 15,
    kOpenAngle = 16,
    kCloseAngle = 17,
    kDot = 18,
    kComma = 19,
    kSemicolon = 20,
    kTemplate = 31,
    kFirstKeyword = 40, // WORD, DWORD, FLOAT, ..., ARRAY
    kLastKeyword = 53,
};

constexpr std::size_t kGuidBytes = 16;

bool isSpace(std::uint8_t c) {
    return c <= ' ';
}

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

bool parseTextUInt(std::string_view text, std::uint32_t& value) {
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return status == std::errc() && end == text.data() + text.size();
}

bool parseTextFloat(std::string_view text, float& value) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return status == std::errc() && end == text.data() + text.size();
}

// A double narrowed to float, saturating to infinity instead of leaving the range.
float narrowToFloat(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax) {
        return std::numeric_limits<float>::infinity();
    }
    if (value < -kMax) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

} // namespace

XLexer::XLexer(std::span<const std::uint8_t> stream, XEncoding encoding, int floatBytes)
    : stream_(stream), encoding_(encoding), floatBytes_(floatBytes) {}

const Token& XLexer::peek() {
    if (!peeked_) {
        token_ = encoding_ == XEncoding::binary ? scanBinary() : scanText();
        peeked_ = true;
        listIndex_ = 0;
    }
    return token_;
}

void XLexer::advance() {
    peek();
    if (token_.kind != TokenKind::end && token_.kind != TokenKind::error) {
        peeked_ = false;
    }
}

void XLexer::fail(std::string message) {
    if (error_.empty()) {
        error_ = where() + ": " + std::move(message);
    }
}

Token XLexer::errorToken(std::string message) {
    fail(std::move(message));
    Token token;
    token.kind = TokenKind::error;
    token.offset = position_;
    return token;
}

std::string XLexer::where() {
    if (encoding_ == XEncoding::text) {
        return "line " + std::to_string(peeked_ ? tokenLine_ : line_);
    }
    return "byte " + std::to_string((peeked_ ? token_.offset : position_) + 16);
}

Token XLexer::scanText() {
    const std::size_t size = stream_.size();
    const std::uint8_t* bytes = stream_.data();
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
        while (position_ < size && bytes[position_] != '\n') {
            ++position_;
        }
    }
    tokenLine_ = line_;
    Token token;
    token.offset = position_;
    if (position_ == size) {
        token.kind = TokenKind::end;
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
        return single(TokenKind::openBrace);
    case '}':
        return single(TokenKind::closeBrace);
    case ',':
        return single(TokenKind::comma);
    case ';':
        return single(TokenKind::semicolon);
    case '[':
    case ']':
    case '(':
    case ')':
    case '>':
        return single(TokenKind::other);
    case '"':
    case '<': {
        const std::uint8_t close = c == '"' ? '"' : '>';
        const std::size_t start = position_ + 1;
        std::size_t end = start;
        while (end < size && bytes[end] != close && end - start <= kMaxStringBytes) {
            ++end;
        }
        if (end - start > kMaxStringBytes) {
            return errorToken(c == '"' ? "string too long" : "GUID too long");
        }
        if (end == size) {
            return errorToken(c == '"' ? "unterminated string" : "unterminated GUID");
        }
        for (std::size_t i = start; i < end; ++i) {
            line_ += bytes[i] == '\n';
        }
        token.kind = c == '"' ? TokenKind::string : TokenKind::guid;
        token.text = std::string_view(reinterpret_cast<const char*>(bytes + start), end - start);
        position_ = end + 1;
        return token;
    }
    default:
        break;
    }
    const std::size_t start = position_;
    while (position_ < size && !isDelimiter(bytes[position_])) {
        ++position_;
        if (position_ - start > kMaxStringBytes) {
            return errorToken("word too long");
        }
    }
    token.text = std::string_view(reinterpret_cast<const char*>(bytes + start), position_ - start);
    token.kind = token.text == "template" ? TokenKind::templateKeyword : TokenKind::word;
    return token;
}

Token XLexer::scanBinary() {
    const std::size_t size = stream_.size();
    const std::uint8_t* bytes = stream_.data();
    Token token;
    token.offset = position_;
    if (position_ == size) {
        token.kind = TokenKind::end;
        return token;
    }
    if (size - position_ < 2) {
        return errorToken("truncated token");
    }
    const std::uint16_t id = loadU16(bytes + position_);
    std::size_t at = position_ + 2;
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
    case kName:
    case kString: {
        std::uint32_t length = 0;
        if (!counted(length) || length > kMaxStringBytes || !need(length)) {
            return errorToken(id == kName ? "bad name" : "bad string");
        }
        token.text = std::string_view(reinterpret_cast<const char*>(bytes + at), length);
        at += length;
        if (id == kString) {
            if (!need(2)) { // the string's terminator: a comma or a semicolon token
                return errorToken("truncated string");
            }
            at += 2;
        }
        token.kind = id == kName ? TokenKind::word : TokenKind::string;
        break;
    }
    case kInteger:
        if (!counted(token.value)) {
            return errorToken("truncated integer");
        }
        token.kind = TokenKind::integer;
        break;
    case kGuid:
        if (!need(kGuidBytes)) {
            return errorToken("truncated GUID");
        }
        token.text = std::string_view(reinterpret_cast<const char*>(bytes + at), kGuidBytes);
        at += kGuidBytes;
        token.kind = TokenKind::guid;
        break;
    case kIntegerList:
    case kFloatList: {
        const std::uint64_t elementBytes = id == kIntegerList ? 4 : floatBytes_;
        if (!counted(token.count) || !need(token.count * elementBytes)) {
            return errorToken(id == kIntegerList ? "bad integer list" : "bad float list");
        }
        token.data = bytes + at;
        at += token.count * elementBytes;
        token.kind = id == kIntegerList ? TokenKind::integerList : TokenKind::floatList;
        break;
    }
    case kOpenBrace:
        token.kind = TokenKind::openBrace;
        break;
    case kCloseBrace:
        token.kind = TokenKind::closeBrace;
        break;
    case kComma:
        token.kind = TokenKind::comma;
        break;
    case kSemicolon:
        token.kind = TokenKind::semicolon;
        break;
    case kTemplate:
        token.kind = TokenKind::templateKeyword;
        break;
    case kOpenParen:
    case kCloseParen:
    case kOpenBracket:
    case kCloseBracket:
    case kOpenAngle:
    case kCloseAngle:
    case kDot:
        token.kind = TokenKind::other;
        break;
    default:
        if (id >= kFirstKeyword && id <= kLastKeyword) {
            token.kind = TokenKind::other;
            break;
        }
        return errorToken("unknown token " + std::to_string(id));
    }
    position_ = at;
    return token;
}

bool XLexer::readUInt(std::uint32_t& value) {
    for (;;) {
        const Token& token = peek();
        switch (token.kind) {
        case TokenKind::comma:
        case TokenKind::semicolon:
            advance();
            continue;
        case TokenKind::word:
            if (isBinary() || !parseTextUInt(token.text, value)) {
                fail("expected an integer");
                return false;
            }
            advance();
            return true;
        case TokenKind::integer:
            value = token.value;
            advance();
            return true;
        case TokenKind::integerList:
            if (listIndex_ == token.count) {
                advance();
                continue;
            }
            value = loadU32(token.data + 4 * std::size_t{listIndex_});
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
        case TokenKind::comma:
        case TokenKind::semicolon:
            advance();
            continue;
        case TokenKind::word:
            if (isBinary() || !parseTextFloat(token.text, value)) {
                fail("expected a number");
                return false;
            }
            advance();
            return true;
        case TokenKind::integer:
            value = static_cast<float>(token.value);
            advance();
            return true;
        case TokenKind::floatList:
        case TokenKind::integerList: {
            if (listIndex_ == token.count) {
                advance();
                continue;
            }
            const std::uint8_t* at = token.data;
            if (token.kind == TokenKind::integerList) {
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
        if (token.kind == TokenKind::comma || token.kind == TokenKind::semicolon) {
            advance();
            continue;
        }
        if (token.kind != TokenKind::string) {
            fail("expected a string");
            return false;
        }
        value = token.text;
        advance();
        return true;
    }
}

bool XLexer::canHold(std::uint64_t count) const {
    std::size_t from = position_;
    if (peeked_) {
        from = token_.offset;
        if (token_.kind == TokenKind::integerList || token_.kind == TokenKind::floatList) {
            const std::size_t elementBytes =
                token_.kind == TokenKind::integerList ? 4 : floatBytes_;
            from = static_cast<std::size_t>(token_.data - stream_.data()) +
                   std::size_t{listIndex_} * elementBytes;
        }
    }
    const std::uint64_t minimumBytes = encoding_ == XEncoding::binary ? 4 : 1;
    return count <= (stream_.size() - from) / minimumBytes;
}

} // namespace xfile

/*
 * Walks effect source text once, left to right, and builds a flat list of tokens with byte offsets
 * and line numbers. A Cursor holds the position, and each consumed character goes through its
 * advance, which keeps the line count and the start-of-line flag right. The first error ends the
 * walk and leaves the tokens found so far in the result.
 */
#include "platform/effect/effect_tokens.h"

namespace {

bool isIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isIdentifierChar(char c) {
    return isIdentifierStart(c) || isDigit(c);
}
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
// Bytes of 0x80 and above fail whether char is signed or not: they compare as negative or as too
// large.
bool isPrintable(char c) {
    return c >= 0x20 && c < 0x7F;
}

struct Cursor {
    std::string_view text;
    std::size_t at = 0;
    int line = 1;
    bool lineStart = true; // only whitespace since the last newline

    bool done() const { return at >= text.size(); }
    // Gives a null character past the end, so callers can look ahead from the last character
    // without a bounds check.
    char peek(std::size_t ahead = 0) const {
        return at + ahead < text.size() ? text[at + ahead] : '\0';
    }
    void advance() {
        if (text[at] == '\n') {
            ++line;
            lineStart = true;
        }
        ++at;
    }
};

// Skips a preprocessor line, its backslash continuations included.
void skipPreprocessorLine(Cursor& c) {
    while (!c.done() && c.peek() != '\n') {
        if (c.peek() == '\\' && c.peek(1) == '\n') {
            c.advance();
        } else if (c.peek() == '\\' && c.peek(1) == '\r' && c.peek(2) == '\n') {
            c.advance();
            c.advance();
        }
        c.advance();
    }
}

} // namespace

TokenizeResult tokenizeEffect(std::string_view text) {
    TokenizeResult result;
    Cursor c{text};
    while (!c.done()) {
        const char ch = c.peek();
        if (isSpace(ch)) {
            const bool newline = ch == '\n';
            c.advance();
            if (newline) {
                c.lineStart = true;
            }
            continue;
        }
        if (ch == '/' && c.peek(1) == '/') {
            while (!c.done() && c.peek() != '\n') {
                c.advance();
            }
            continue;
        }
        if (ch == '/' && c.peek(1) == '*') {
            const int startLine = c.line;
            // Both opening characters are consumed before the search, so the opening star cannot
            // also count as part of the closing pair.
            c.advance();
            c.advance();
            while (!c.done() && !(c.peek() == '*' && c.peek(1) == '/')) {
                c.advance();
            }
            if (c.done()) {
                result.errorLine = startLine;
                result.error = "unterminated comment";
                return result;
            }
            c.advance();
            c.advance();
            continue;
        }
        // Applies only between tokens: comments and preprocessor lines are skipped without this
        // check, so they may hold other bytes.
        if (!isPrintable(ch)) {
            result.errorLine = c.line;
            result.error = "unexpected character (effect files are printable ASCII)";
            return result;
        }
        Token token;
        token.begin = c.at;
        token.line = c.line;
        // Whitespace and comments leave lineStart set, so an indented # still starts a directive.
        // After another token on the line it is punctuation.
        if (ch == '#' && c.lineStart) {
            token.kind = TokenKind::Preprocessor;
            skipPreprocessorLine(c);
        } else if (isIdentifierStart(ch)) {
            token.kind = TokenKind::Identifier;
            while (!c.done() && isIdentifierChar(c.peek())) {
                c.advance();
            }
        } else if (isDigit(ch) || (ch == '.' && isDigit(c.peek(1)))) {
            token.kind = TokenKind::Number;
            // The number's form is not checked: 1.5f is one token, while 1e-3 splits into 1e, -
            // and 3.
            while (!c.done() && (isIdentifierChar(c.peek()) || c.peek() == '.')) {
                c.advance();
            }
        } else {
            token.kind = TokenKind::Punctuation;
            c.advance();
        }
        c.lineStart = false;
        token.end = c.at;
        token.text = text.substr(token.begin, token.end - token.begin);
        result.tokens.push_back(token);
    }
    return result;
}

#pragma once
// The tokens of an effect file: what the parser needs to find the effect's
// declarations among GLSL code. Internal to platform/effect.
#include <cstddef>
#include <string_view>
#include <vector>

enum class TokenKind { Identifier, Number, Punctuation, Preprocessor };

struct Token {
    TokenKind kind = TokenKind::Punctuation;
    std::string_view text; // a view into the file's text
    std::size_t begin = 0; // byte offsets into the text
    std::size_t end = 0;
    int line = 0; // 1-based
};

struct TokenizeResult {
    std::vector<Token> tokens;
    int errorLine = 0; // non-zero when the text cannot be tokenized
    const char* error = nullptr;
};

// Splits the text into tokens, skipping whitespace and comments. A
// preprocessor line (a '#' first on its line, with its continuations) is one
// token. Stops at the first character that is not printable ASCII, or at an
// unterminated comment.
TokenizeResult tokenizeEffect(std::string_view text);

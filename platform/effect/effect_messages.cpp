// Turns parser messages and GLSL compiler logs into "path(line): message" text.
#include "platform/effect/effect_file.h"

#include <optional>

namespace {

// Builds the text that reports problems in an effect file, one "path(line): message" line for
// each. Parser messages already carry file lines and are written as they are. A compiler log is
// cut at its newlines; each piece is trimmed and split into an optional line number and the
// remaining text, and the number is shifted from the generated source back to the file.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a run of digits at `at`, advancing past it; nothing when there is none
// or it is implausibly long.
std::optional<int> readNumber(std::string_view s, std::size_t& at) {
    const std::size_t start = at;
    while (at < s.size() && isDigit(s[at])) {
        ++at;
    }
    // Nine digits at most keep the value within an int, as 999999999 still fits. The position has
    // moved past the digits even when nothing is returned.
    if (at == start || at - start > 9) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = start; i < at; ++i) {
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    // Removing '\r' as well handles logs with CRLF line ends.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

struct LogLine {
    std::optional<int> line;
    std::string_view message;
};

// "0:LINE(COL): message" (Mesa) or "0(LINE) : message" (others).
LogLine splitLogLine(std::string_view text) {
    std::size_t at = 0;
    if (!readNumber(text, at)) {
        return {std::nullopt, text};
    }
    std::optional<int> line;
    if (at < text.size() && text[at] == ':') {
        ++at;
        line = readNumber(text, at);
        if (line && at < text.size() && text[at] == '(') {
            ++at;
            if (readNumber(text, at) && at < text.size() && text[at] == ')') {
                ++at;
            }
        }
    } else if (at < text.size() && text[at] == '(') {
        ++at;
        line = readNumber(text, at);
        if (at < text.size() && text[at] == ')') {
            ++at;
        }
    }
    if (!line) {
        return {std::nullopt, text};
    }
    std::string_view rest = trimmed(text.substr(at));
    if (!rest.empty() && rest.front() == ':') {
        rest.remove_prefix(1);
    }
    return {line, trimmed(rest)};
}

void appendMessage(std::string& out, std::string_view path, int line, std::string_view message) {
    out.append(path);
    out += '(';
    out += std::to_string(line);
    out += "): ";
    out.append(message);
    out += '\n';
}

} // namespace

std::string formatCompilerLog(std::string_view path, std::string_view log, int fallbackLine,
                              int lastFileLine) {
    std::string out;
    while (!log.empty()) {
        const std::size_t newline = log.find('\n');
        const std::string_view raw = trimmed(log.substr(0, newline));
        log = newline == std::string_view::npos ? std::string_view{} : log.substr(newline + 1);
        if (raw.empty()) {
            continue;
        }
        const LogLine parsed = splitLogLine(raw);
        int line = fallbackLine;
        if (parsed.line) {
            const int fileLine = *parsed.line - stageHeaderLines;
            if (fileLine >= 1 && fileLine <= lastFileLine) {
                line = fileLine;
            }
        }
        appendMessage(out, path, line, parsed.message.empty() ? raw : parsed.message);
    }
    // An empty or blank log still yields one message, so a failure is not reported as empty text.
    if (out.empty()) {
        appendMessage(out, path, fallbackLine, "the shader did not compile or link");
    }
    return out;
}

std::string formatMessages(std::string_view path, const std::vector<EffectMessage>& messages) {
    std::string out;
    for (const EffectMessage& m : messages) {
        appendMessage(out, path, m.line, m.message);
    }
    return out;
}

// Reads an effect file: walks the top-level statements, records the effect's
// declarations and rewrites them into each stage's GLSL, keeping every line
// where it was so compiler messages point into the file.
#include "platform/effect/effect_file.h"
#include "platform/effect/effect_tokens.h"

#include <algorithm>
#include <optional>

namespace {

// Counts struct levels in addParameters. A uniform's own struct is depth 0, so eight levels (0 to
// 7) are accepted and a struct member met at depth 8 is refused. It also ends the recursion for a
// struct that has itself as a member, which parseStruct does not check.
constexpr int maxStructDepth = 8;
// Compared with the flattened list on each addParameters call, so a struct uniform costs one entry
// for each basic member it contains.
constexpr std::size_t maxParameters = 1024;
// Parsing stops after the first statement that reports an error, so a longer list can come only
// from one statement or from the cross-checks in finish.
constexpr std::size_t maxErrors = 20;

// Types are kept as text and resolved only when a uniform uses the struct. A struct with int or
// array members is therefore accepted as long as it serves as plain GLSL.
struct StructMember {
    std::string type;
    std::string name;
    bool array = false;
};

struct StructDef {
    std::string name;
    std::vector<StructMember> members;
};

struct FunctionDef {
    std::string name;
    // Runs from the first token of the statement, return type included, to just past the closing
    // '}'.
    std::size_t begin = 0, end = 0; // byte range of the whole definition
};

// A replacement of part of the file in one stage's body.
struct Edit {
    // Half-open byte range in the file's text, taken from token positions.
    std::size_t begin = 0, end = 0;
    std::string vertex;   // what the vertex stage gets instead
    std::string fragment; // what the fragment stage gets instead
};

// A cursor over the token list plus everything gathered so far. Each parse method is entered with
// the cursor on its statement's first token. On success it leaves the cursor after the statement;
// on failure it records an error and may stop midway, which is why parseTopLevel does not go on
// after an error.
struct Parser {
    Parser(std::string_view fileText, const std::vector<Token>& fileTokens)
        : text(fileText), tokens(fileTokens) {}

    std::string_view text;
    // Held by reference, so the token list must outlive the parser; parseEffect keeps both as
    // locals.
    const std::vector<Token>& tokens;
    // Index of the next unread token. After a successful statement, tokens[at - 1] is its last
    // token, which is how the edits find their end.
    std::size_t at = 0;
    EffectFile out;
    std::vector<EffectMessage> errors;
    std::vector<StructDef> structs;
    std::vector<FunctionDef> functions;
    // Changes from declarations, which apply to both stages. Removing entry functions differs by
    // stage, so finish adds those edits to separate copies.
    std::vector<Edit> edits;
    std::vector<std::string> samplerBlocks; // parameters that have a sampler block
    int outputCount = 0;
    // Line blamed for errors at the end of the file; it stays 1 when there are no tokens.
    int lastLine = 1;

    bool done() const { return at >= tokens.size(); }
    const Token* peek(std::size_t ahead = 0) const {
        return at + ahead < tokens.size() ? &tokens[at + ahead] : nullptr;
    }
    int currentLine() const { return done() ? lastLine : tokens[at].line; }

    // Records the message but does not unwind: the caller must return by itself. Messages past the
    // limit are dropped silently, and errors stays non-empty, so the file is still rejected.
    void fail(int line, std::string message) {
        if (errors.size() < maxErrors) {
            errors.push_back({line, std::move(message)});
        }
    }

    // False past the end of the tokens, so lookahead needs no separate end check.
    bool isText(std::size_t ahead, std::string_view s) const {
        const Token* t = peek(ahead);
        return t && t->text == s;
    }
    // Moves the cursor only on a match, which lets callers use it for optional tokens and as a
    // loop condition.
    bool accept(std::string_view s) {
        if (!isText(0, s)) {
            return false;
        }
        ++at;
        return true;
    }
    // Like accept, but a mismatch is an error. The cursor stays on the offending token, so the
    // message can quote it.
    bool expect(std::string_view s) {
        if (accept(s)) {
            return true;
        }
        fail(currentLine(), done() ? "unexpected end of file, expected '" + std::string(s) + "'"
                                   : "expected '" + std::string(s) + "' before '" +
                                         std::string(tokens[at].text) + "'");
        return false;
    }
    std::optional<Token> expectIdentifier(const char* what) {
        const Token* t = peek();
        if (t && t->kind == TokenKind::Identifier) {
            ++at;
            return *t;
        }
        fail(currentLine(),
             std::string(done() ? "unexpected end of file, expected " : "expected ") + what);
        return std::nullopt;
    }
    // Value of KEY = VALUE: an identifier or a number.
    std::optional<Token> expectValue() {
        const Token* t = peek();
        if (t && (t->kind == TokenKind::Identifier || t->kind == TokenKind::Number)) {
            ++at;
            return *t;
        }
        fail(currentLine(),
             done() ? "unexpected end of file, expected a value" : "expected a value");
        return std::nullopt;
    }

    // Skips to just after the '}' closing the block whose '{' was just read.
    bool skipBlock() {
        // Starts at 1 because the caller has already read the opening brace. For "{ a { b } c }"
        // the depth goes 1, 2, 1, 0 and the cursor ends just past the last brace.
        int depth = 1;
        while (!done()) {
            const std::string_view t = tokens[at++].text;
            if (t == "{") {
                ++depth;
            }
            if (t == "}" && --depth == 0) {
                return true;
            }
        }
        fail(lastLine, "unexpected end of file inside a block");
        return false;
    }

    // Removes a range from both stages. applyEdits still writes spaces and the range's newlines in
    // its place.
    void blank(std::size_t begin, std::size_t end) { edits.push_back({begin, end, "", ""}); }

    // The pointer goes into the structs vector, so it must not be kept across a parseStruct call,
    // which may reallocate it. addParameters can hold it while recursing because it adds no
    // structs.
    const StructDef* findStruct(std::string_view name) const {
        for (const StructDef& s : structs) {
            if (s.name == name) {
                return &s;
            }
        }
        return nullptr;
    }

    void parseTopLevel();
    void parseStatement();
    void parseTechnique(const Token& keyword);
    bool parsePass(EffectTechnique& technique);
    void parseSampler(const Token& keyword);
    void parseStruct(const Token& keyword);
    void parseUniform(const Token& keyword);
    void parseInput(const Token& keyword);
    void parseVarying(const Token& first);
    void parseOutput(const Token& keyword);
    void parseGlslStatement();
    void addParameters(const std::string& prefix, const std::string& type, int line, int depth);
    void finish();
};

// Types a parameter may have directly. Other names, such as int or mat3, give nullopt, and
// addParameters then looks for a struct of that name.
std::optional<EffectParameterType> basicType(std::string_view type) {
    if (type == "float") {
        return EffectParameterType::Float;
    }
    if (type == "vec2") {
        return EffectParameterType::Vec2;
    }
    if (type == "vec3") {
        return EffectParameterType::Vec3;
    }
    if (type == "vec4") {
        return EffectParameterType::Vec4;
    }
    if (type == "mat4") {
        return EffectParameterType::Mat4;
    }
    if (type == "sampler2D") {
        return EffectParameterType::Sampler2D;
    }
    return std::nullopt;
}

// Precision qualifiers are skipped before the type in uniforms and struct members, since they do
// not change the recorded type.
bool isPrecision(std::string_view s) {
    return s == "lowp" || s == "mediump" || s == "highp";
}

// D3DDECLUSAGE values and the indices each semantic name may carry.
struct SemanticName {
    std::string_view name;
    std::uint8_t usage;
    std::uint8_t maxIndex;
};
// No name here is a prefix of another, so a prefix match in parseSemantic picks at most one row.
constexpr SemanticName semantics[] = {
    {"POSITION", 0, 0}, {"BLENDWEIGHT", 1, 0}, {"NORMAL", 3, 0}, {"TEXCOORD", 5, 7},
    {"TANGENT", 6, 0},  {"BINORMAL", 7, 0},    {"COLOR", 10, 1},
};

// Splits a semantic into name and optional index. "TEXCOORD3" gives usage 5, index 3; "TEXCOORD"
// alone means index 0. "COLOR2" fails because COLOR stops at 1, and "TEXCOORD10" fails because a
// single digit is accepted. On failure input is left unchanged.
bool parseSemantic(std::string_view text, EffectVertexInput& input) {
    for (const SemanticName& s : semantics) {
        if (text.substr(0, s.name.size()) != s.name) {
            continue;
        }
        const std::string_view digits = text.substr(s.name.size());
        if (digits.empty()) {
            input.usage = s.usage;
            input.usageIndex = 0;
            return true;
        }
        if (digits.size() == 1 && digits[0] >= '0' && digits[0] <= '0' + s.maxIndex) {
            input.usage = s.usage;
            input.usageIndex = static_cast<std::uint8_t>(digits[0] - '0');
            return true;
        }
    }
    return false;
}

void Parser::parseTopLevel() {
    if (!tokens.empty()) {
        lastLine = tokens.back().line;
    }
    // Every pass through the loop must either advance the cursor or report an error, or it would
    // not end; keep that true when adding a statement kind. Stopping at the first faulty statement
    // avoids follow-on messages from a cursor left midway.
    while (!done() && errors.empty()) {
        parseStatement();
    }
    // The cross-checks assume complete declarations, so after a syntax error they would report
    // things that were merely not reached.
    if (errors.empty()) {
        finish();
    }
}

// Chooses the parser from the first word without consuming it; the chosen method steps over the
// keyword itself. The struct, uniform and general GLSL paths record no edit, so their text reaches
// the stages as written.
void Parser::parseStatement() {
    const Token first = tokens[at];
    if (first.kind == TokenKind::Preprocessor) {
        ++at;
        // Drops the '#', then the blanks after it, so "#  version 330" is caught as well. When
        // nothing but blanks follows, find_first_not_of returns npos and the min keeps
        // remove_prefix within the text.
        std::string_view directive = first.text.substr(1);
        directive.remove_prefix(std::min(directive.find_first_not_of(" \t"), directive.size()));
        if (directive.substr(0, 7) == "version") {
            fail(first.line, "#version is not allowed: the loader writes it");
        }
        return;
    }
    const std::string_view word = first.text;
    if (word == "technique") {
        return parseTechnique(first);
    }
    if (word == "sampler") {
        return parseSampler(first);
    }
    if (word == "struct") {
        return parseStruct(first);
    }
    if (word == "uniform") {
        return parseUniform(first);
    }
    if (word == "in") {
        return parseInput(first);
    }
    // An interpolation qualifier counts as a varying only when the next word is "varying";
    // otherwise the statement falls through to the general GLSL path.
    if (word == "varying" ||
        ((word == "flat" || word == "smooth" || word == "noperspective") && isText(1, "varying"))) {
        return parseVarying(first);
    }
    if (word == "out") {
        return parseOutput(first);
    }
    // Tested as a statement's first word only; these words further into a statement are not looked
    // at here.
    if (word == "layout" || word == "attribute" || word == "buffer" || word == "inout") {
        fail(first.line, "'" + std::string(word) + "' is not allowed at the top level");
        ++at;
        return;
    }
    if (word == "}") {
        fail(first.line, "unmatched '}'");
        ++at;
        return;
    }
    parseGlslStatement();
}

// KEY = VALUE; lists shared by passes and sampler blocks.
template <typename Apply> bool parseSettings(Parser& p, Apply apply) {
    // Entered after the block's '{' has been read, and consumes the closing '}'. A false result
    // means an error is already recorded, either here or by apply, so callers simply return.
    std::vector<std::string> seen;
    while (!p.accept("}")) {
        const std::optional<Token> key = p.expectIdentifier("a setting name or '}'");
        if (!key || !p.expect("=")) {
            return false;
        }
        const std::optional<Token> value = p.expectValue();
        if (!value || !p.expect(";")) {
            return false;
        }
        const std::string name(key->text);
        // Compares exact keys. In a sampler block "address" and "addressU" are different keys, so
        // both may appear and the later one wins where they overlap.
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            p.fail(key->line, "'" + name + "' is set twice");
            return false;
        }
        seen.push_back(name);
        if (!apply(*key, *value)) {
            return false;
        }
    }
    return true;
}

// Reads the passes, then blanks the whole technique from both stages, since it is not GLSL. The
// functions its passes name are looked up later, in finish, so they may be defined further down
// the file.
void Parser::parseTechnique(const Token& keyword) {
    ++at;
    const std::optional<Token> name = expectIdentifier("a technique name");
    if (!name || !expect("{")) {
        return;
    }
    EffectTechnique technique;
    technique.name = std::string(name->text);
    technique.line = keyword.line;
    while (!accept("}")) {
        if (!isText(0, "pass")) {
            fail(currentLine(), "expected 'pass' or '}' in technique '" + technique.name + "'");
            return;
        }
        if (!parsePass(technique)) {
            return;
        }
    }
    // The semicolon after '}' is optional. Reading it here puts it inside the blanked range below.
    accept(";");
    // This check and the duplicate check report without returning. The technique is still stored,
    // but parseEffect discards the whole result once there is an error.
    if (technique.passes.empty()) {
        fail(keyword.line, "technique '" + technique.name + "' has no pass");
    }
    for (const EffectTechnique& t : out.techniques) {
        if (t.name == technique.name) {
            fail(keyword.line, "technique '" + technique.name + "' is declared twice");
        }
    }
    blank(keyword.begin, tokens[at - 1].end);
    out.techniques.push_back(std::move(technique));
}

std::optional<bool> parseBool(std::string_view v) {
    if (v == "true") {
        return true;
    }
    if (v == "false") {
        return false;
    }
    return std::nullopt;
}

// Returns false when the pass could not be read to its end or a setting was refused. A missing
// function or a repeated name is reported but returns true, because the cursor is then in the
// right place for parseTechnique to read on and report more.
bool Parser::parsePass(EffectTechnique& technique) {
    // parseTechnique has already checked that this token is "pass".
    const Token keyword = tokens[at++];
    const std::optional<Token> name = expectIdentifier("a pass name");
    if (!name || !expect("{")) {
        return false;
    }
    EffectPass pass;
    pass.name = std::string(name->text);
    pass.line = keyword.line;
    const bool ok = parseSettings(*this, [&](const Token& key, const Token& value) {
        const std::string_view k = key.text, v = value.text;
        bool valid = true;
        if (k == "vertex" || k == "fragment") {
            // Function names must be identifiers, so a number is refused here. Whether the
            // function exists is checked in finish.
            valid = value.kind == TokenKind::Identifier;
            (k == "vertex" ? pass.vertexFunction : pass.fragmentFunction) = std::string(v);
        } else if (k == "cull") {
            if (v == "ccw") {
                pass.cull = EffectCull::CounterClockwise;
            } else if (v == "cw") {
                pass.cull = EffectCull::Clockwise;
            } else if (v == "none") {
                pass.cull = EffectCull::None;
            } else {
                valid = false;
            }
        } else if (k == "depthTest" || k == "depthWrite") {
            // For a word other than true or false, value_or stores a default, but valid is false
            // and the pass is refused, so that default is never used.
            const std::optional<bool> b = parseBool(v);
            valid = b.has_value();
            (k == "depthTest" ? pass.depthTest : pass.depthWrite) = b.value_or(true);
        } else if (k == "sampleShading") {
            const std::optional<bool> b = parseBool(v);
            valid = b.has_value();
            pass.sampleShading = b.value_or(false);
        } else if (k == "blend") {
            if (v == "none") {
                pass.blend = EffectBlend::None;
            } else if (v == "alpha") {
                pass.blend = EffectBlend::Alpha;
            } else if (v == "additive") {
                pass.blend = EffectBlend::Additive;
            } else {
                valid = false;
            }
        } else {
            // Returns at once, so an unknown key does not also get the "invalid value" message
            // below.
            fail(key.line, "unknown pass setting '" + std::string(k) + "'");
            return false;
        }
        if (!valid) {
            fail(value.line, "invalid value '" + std::string(v) + "' for '" + std::string(k) + "'");
        }
        return valid;
    });
    if (!ok) {
        return false;
    }
    // The other settings have defaults in EffectPass; the two functions do not, and an empty name
    // means the setting was left out.
    if (pass.vertexFunction.empty()) {
        fail(keyword.line, "pass '" + pass.name + "' has no vertex function");
    }
    if (pass.fragmentFunction.empty()) {
        fail(keyword.line, "pass '" + pass.name + "' has no fragment function");
    }
    // Names are compared within one technique only; passes of different techniques may share a
    // name.
    for (const EffectPass& p : technique.passes) {
        if (p.name == pass.name) {
            fail(keyword.line, "pass '" + pass.name + "' is declared twice");
        }
    }
    technique.passes.push_back(std::move(pass));
    return true;
}

std::optional<SamplerAddress> parseAddress(std::string_view v) {
    if (v == "wrap") {
        return SamplerAddress::Wrap;
    }
    if (v == "clamp") {
        return SamplerAddress::Clamp;
    }
    if (v == "mirror") {
        return SamplerAddress::Mirror;
    }
    return std::nullopt;
}

// Replaces the default states of a sampler2D parameter with those of its block, then blanks the
// block from both stages.
void Parser::parseSampler(const Token& keyword) {
    ++at;
    const std::optional<Token> name = expectIdentifier("the name of a sampler2D parameter");
    if (!name || !expect("{")) {
        return;
    }
    // Looks only at parameters recorded so far, so the uniform must come before its sampler block.
    const int index = findParameter(out, name->text);
    if (index < 0 || out.parameters[index].type != EffectParameterType::Sampler2D) {
        fail(name->line,
             "'" + std::string(name->text) + "' is not a sampler2D parameter declared before");
        return;
    }
    // Settings the block leaves out keep the defaults from SamplerStates: trilinear, wrap on both
    // axes, and 16 for maxAnisotropy.
    SamplerStates states;
    states.parameter = std::string(name->text);
    const bool ok = parseSettings(*this, [&](const Token& key, const Token& value) {
        const std::string_view k = key.text, v = value.text;
        bool valid = true;
        if (k == "filter") {
            if (v == "point") {
                states.filter = SamplerFilter::Point;
            } else if (v == "linear") {
                states.filter = SamplerFilter::Linear;
            } else if (v == "trilinear") {
                states.filter = SamplerFilter::Trilinear;
            } else if (v == "anisotropic") {
                states.filter = SamplerFilter::Anisotropic;
            } else {
                valid = false;
            }
        } else if (k == "address" || k == "addressU" || k == "addressV") {
            // "address" sets both axes, while "addressU" and "addressV" set one each. Settings
            // apply in file order: "address = clamp; addressU = wrap;" leaves U on wrap and V on
            // clamp, while the reverse order leaves both on clamp.
            const std::optional<SamplerAddress> a = parseAddress(v);
            valid = a.has_value();
            if (valid && k != "addressV") {
                states.addressU = *a;
            }
            if (valid && k != "addressU") {
                states.addressV = *a;
            }
        } else if (k == "maxAnisotropy") {
            // Requiring at most two characters, all digits, keeps std::stoi from throwing or
            // overflowing. "16" passes, "17" passes here but fails the range test below, and "4.0"
            // fails on length.
            valid = value.kind == TokenKind::Number && v.size() <= 2 &&
                    std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
            const int n = valid ? std::stoi(std::string(v)) : 0;
            valid = valid && n >= 1 && n <= 16;
            states.maxAnisotropy = n;
        } else {
            fail(key.line, "unknown sampler setting '" + std::string(k) + "'");
            return false;
        }
        if (!valid) {
            fail(value.line, "invalid value '" + std::string(v) + "' for '" + std::string(k) + "'");
        }
        return valid;
    });
    if (!ok) {
        return;
    }
    accept(";");
    // A separate list is needed because out.samplers already has a default entry for each
    // sampler2D parameter, so finding one there does not show that a block was seen.
    if (std::find(samplerBlocks.begin(), samplerBlocks.end(), states.parameter) !=
        samplerBlocks.end()) {
        fail(keyword.line, "sampler states for '" + states.parameter + "' are declared twice");
        return;
    }
    samplerBlocks.push_back(states.parameter);
    // Overwrites the entry addParameters made instead of appending, which keeps the samplers in
    // parameter order.
    for (SamplerStates& s : out.samplers) {
        if (s.parameter == states.parameter) {
            s = states;
        }
    }
    blank(keyword.begin, tokens[at - 1].end);
}

// Records the members so that a uniform of this type can be flattened later. No edit is made: the
// struct is valid GLSL and both stages keep it.
void Parser::parseStruct(const Token& keyword) {
    ++at;
    const std::optional<Token> name = expectIdentifier("a struct name");
    if (!name || !expect("{")) {
        return;
    }
    StructDef def;
    def.name = std::string(name->text);
    while (!accept("}")) {
        while (!done() && isPrecision(tokens[at].text)) {
            ++at;
        }
        const std::optional<Token> type = expectIdentifier("a member type or '}'");
        if (!type) {
            return;
        }
        // One type may declare several members: "float a, b;" records a and b, both as float.
        do {
            const std::optional<Token> member = expectIdentifier("a member name");
            if (!member) {
                return;
            }
            StructMember m{std::string(type->text), std::string(member->text)};
            if (accept("[")) {
                m.array = true;
                // The array size is skipped, not evaluated. Stopping at ';' too means a missing
                // ']' is reported at this member instead of being searched for through the rest of
                // the file.
                while (!done() && !isText(0, "]") && !isText(0, ";")) {
                    ++at;
                }
                if (!expect("]")) {
                    return;
                }
            }
            def.members.push_back(std::move(m));
        } while (accept(","));
        if (!expect(";")) {
            return;
        }
    }
    // Requires ';' right after '}', so a variable declared together with the struct is refused.
    if (!expect(";")) {
        return;
    }
    // Names of basic types are refused too: addParameters tries basicType first, so a struct with
    // such a name would never be looked up.
    if (findStruct(def.name) || basicType(def.name)) {
        fail(keyword.line, "struct '" + def.name + "' is declared twice");
    }
    structs.push_back(std::move(def));
}

// Flattens a uniform into basic parameters by recursing through its struct members. With a struct
// holding vec3 dir and vec4 color, "uniform Light light;" becomes "light.dir" and "light.color".
// Every entry gets the uniform's line, so messages point at the uniform and not at the struct.
void Parser::addParameters(const std::string& name, const std::string& type, int line, int depth) {
    if (out.parameters.size() >= maxParameters) {
        fail(line, "too many parameters");
        return;
    }
    if (const std::optional<EffectParameterType> basic = basicType(type)) {
        if (findParameter(out, name) >= 0) {
            fail(line, "parameter '" + name + "' is declared twice");
            return;
        }
        out.parameters.push_back({name, *basic, line});
        if (*basic == EffectParameterType::Sampler2D) {
            if (depth > 0) {
                fail(line, "samplers inside structs are not supported ('" + name + "')");
                return;
            }
            // Gives each sampler2D a default entry straight away, so a parameter without a sampler
            // block still has states, in parameter order.
            SamplerStates defaults;
            defaults.parameter = name;
            out.samplers.push_back(defaults);
        }
        return;
    }
    // Finds only structs already parsed, so a struct must be declared before a uniform that uses
    // it.
    const StructDef* def = findStruct(type);
    if (!def) {
        fail(line, "parameter type '" + type + "' is not supported");
        return;
    }
    if (depth >= maxStructDepth) {
        fail(line, "structs nest too deeply");
        return;
    }
    for (const StructMember& m : def->members) {
        if (m.array) {
            fail(line, "array members are not supported ('" + name + "." + m.name + "')");
            return;
        }
        addParameters(name + "." + m.name, m.type, line, depth + 1);
        // Stops at the first failing member; otherwise one bad nested type could add a message for
        // each remaining member on every level above it.
        if (!errors.empty()) {
            return;
        }
    }
}

// Records the parameter and leaves the text alone, so both stages declare the same uniform. The
// tests for '{', '[', '=' and ',' come before the check for ';' to give a precise message instead
// of a general one.
void Parser::parseUniform(const Token& keyword) {
    ++at;
    while (!done() && isPrecision(tokens[at].text)) {
        ++at;
    }
    const std::optional<Token> type = expectIdentifier("a parameter type");
    if (!type) {
        return;
    }
    if (isText(0, "{")) {
        fail(keyword.line, "uniform blocks are not supported");
        return;
    }
    const std::optional<Token> name = expectIdentifier("a parameter name");
    if (!name) {
        return;
    }
    if (isText(0, "[")) {
        fail(name->line, "parameter arrays are not supported");
        return;
    }
    if (isText(0, "=") || isText(0, ",")) {
        fail(name->line, "declare one parameter per 'uniform', without an initial value");
        return;
    }
    if (!expect(";")) {
        return;
    }
    addParameters(std::string(name->text), std::string(type->text), keyword.line, 0);
}

// Reads "in TYPE NAME : SEMANTIC;". The semantic is not GLSL, so the statement has to be rewritten
// for both stages.
void Parser::parseInput(const Token& keyword) {
    ++at;
    const std::optional<Token> type = expectIdentifier("an input type");
    if (!type) {
        return;
    }
    const std::optional<Token> name = expectIdentifier("an input name");
    if (!name || !expect(":")) {
        return;
    }
    const std::optional<Token> semantic = expectIdentifier("a semantic");
    if (!semantic || !expect(";")) {
        return;
    }
    EffectVertexInput input;
    input.name = std::string(name->text);
    input.line = keyword.line;
    if (!parseSemantic(semantic->text, input)) {
        fail(semantic->line, "unknown semantic '" + std::string(semantic->text) + "'");
        return;
    }
    // Compares the resolved usage and index, not the spelling, so "TEXCOORD" and "TEXCOORD0"
    // clash.
    for (const EffectVertexInput& other : out.inputs) {
        if (other.usage == input.usage && other.usageIndex == input.usageIndex) {
            fail(semantic->line, "semantic '" + std::string(semantic->text) + "' is used twice");
        }
        if (other.name == input.name) {
            fail(name->line, "input '" + input.name + "' is declared twice");
        }
    }
    const std::string declaration = std::string(type->text) + " " + input.name + ";";
    // The vertex stage gets a real input. The fragment stage gets a plain global of the same name,
    // so helper functions kept in both stages still compile there if they mention it.
    edits.push_back({keyword.begin, tokens[at - 1].end, "in " + declaration, declaration});
    out.inputs.push_back(std::move(input));
}

// Turns one varying into the matching pair: "flat varying vec3 tint;" becomes "flat out vec3
// tint;" for the vertex stage and "flat in vec3 tint;" for the fragment stage. Repeating the
// qualifier on both sides keeps the two declarations alike.
void Parser::parseVarying(const Token& first) {
    std::string qualifier;
    // A first word other than "varying" is an interpolation qualifier; parseStatement has already
    // checked that "varying" follows it.
    if (first.text != "varying") {
        qualifier = std::string(first.text) + " ";
        ++at;
    }
    ++at; // varying
    const std::optional<Token> type = expectIdentifier("a varying type");
    if (!type) {
        return;
    }
    const std::optional<Token> name = expectIdentifier("a varying name");
    if (!name || !expect(";")) {
        return;
    }
    const std::string declaration = std::string(type->text) + " " + std::string(name->text) + ";";
    edits.push_back({first.begin, tokens[at - 1].end, qualifier + "out " + declaration,
                     qualifier + "in " + declaration});
}

// The fragment stage keeps the output. The vertex stage gets an ordinary vec4 global instead, so
// shared functions that name it still compile.
void Parser::parseOutput(const Token& keyword) {
    ++at;
    const std::optional<Token> type = expectIdentifier("an output type");
    if (!type) {
        return;
    }
    const std::optional<Token> name = expectIdentifier("an output name");
    if (!name || !expect(";")) {
        return;
    }
    if (type->text != "vec4") {
        fail(keyword.line, "the fragment output must be a vec4");
        return;
    }
    // Counts across the whole file. finish uses the same counter to report a file that declares no
    // output.
    if (++outputCount > 1) {
        fail(keyword.line, "only one fragment output may be declared");
        return;
    }
    out.outputName = std::string(name->text);
    const std::string declaration = "vec4 " + out.outputName + ";";
    edits.push_back({keyword.begin, tokens[at - 1].end, declaration, "out " + declaration});
}

// Any other statement: a declaration ending in ';' or a function definition
// ending in its body's '}'. Function definitions are remembered so the stage
// that does not run them can leave them out.
void Parser::parseGlslStatement() {
    const std::size_t start = at;
    int parens = 0;
    std::optional<std::size_t> nameIndex;
    while (!done()) {
        const Token& t = tokens[at];
        // The cursor is left on the directive so that parseStatement handles it next. Inside
        // parentheses a directive is passed over as part of the statement.
        if (t.kind == TokenKind::Preprocessor && parens == 0) {
            return; // ends a declaration list
        }
        ++at;
        if (t.text == "(") {
            // The identifier before the first outermost '(' is taken as the function name: in
            // "vec4 shade(vec3 n) {" that is "shade". Testing at - 1 > start keeps the look back
            // inside this statement.
            if (parens == 0 && !nameIndex && at - 1 > start &&
                tokens[at - 2].kind == TokenKind::Identifier) {
                nameIndex = at - 2;
            }
            ++parens;
        } else if (t.text == ")") {
            if (parens > 0) {
                --parens;
            }
        } else if (t.text == ";" && parens == 0) {
            // Ends a global declaration or a prototype. Neither is recorded as a function, so both
            // stay in the two stages.
            return;
        } else if (t.text == "{" && parens == 0) {
            if (!skipBlock()) {
                return;
            }
            // A block with no name before it is left in both stages. Only named definitions can
            // match an entry point in finish.
            if (nameIndex) {
                functions.push_back({std::string(tokens[*nameIndex].text), tokens[start].begin,
                                     tokens[at - 1].end});
            }
            return;
        } else if (t.text == "}") {
            fail(t.line, "unmatched '}'");
            return;
        }
    }
    if (parens > 0) {
        fail(lastLine, "unexpected end of file: unclosed '('");
    }
}

// Returns the first match, which is enough for the existence test in finish. Overloads are
// separate entries with the same name.
const FunctionDef* findFunction(const std::vector<FunctionDef>& functions, std::string_view name) {
    for (const FunctionDef& f : functions) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

// Copies the text with the edits applied for one stage; each replaced range
// keeps its newlines so later lines keep their numbers.
std::string applyEdits(std::string_view text, std::vector<Edit> edits, ShaderStage stage) {
    // finish appends function edits after the declaration edits, so the list is not in file order
    // until sorted here. The loop below needs ascending starts because it copies the text in one
    // forward sweep.
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    std::string body;
    body.reserve(text.size());
    std::size_t at = 0;
    for (const Edit& e : edits) {
        // at is the end of the last edit applied; going back before it would copy text twice.
        if (e.begin < at) {
            continue; // nested in an earlier edit
        }
        body.append(text.substr(at, e.begin - at));
        const std::string& replacement = stage == ShaderStage::Vertex ? e.vertex : e.fragment;
        body.append(replacement);
        const std::string_view original = text.substr(e.begin, e.end - e.begin);
        // Newlines are written after the replacement, so a declaration spread over three lines
        // becomes its replacement on the first line followed by two line breaks.
        const std::size_t lines = std::count(original.begin(), original.end(), '\n');
        // Spaces fill the range to its old length, so text after a single-line edit keeps its
        // column. "in vec3 position : POSITION;" is 28 characters and its vertex form 17, so 11
        // spaces follow. When the replacement leaves no room, one space still separates it from
        // the next token.
        const std::size_t pad = original.size() > replacement.size() + lines
                                    ? original.size() - replacement.size() - lines
                                    : 1;
        body.append(pad, ' ');
        body.append(lines, '\n');
        at = e.end;
    }
    body.append(text.substr(at));
    return body;
}

void Parser::finish() {
    if (outputCount == 0) {
        fail(1, "no fragment output: declare one 'out vec4 NAME;'");
    }
    if (out.techniques.empty()) {
        fail(1, "no technique");
    }
    // Gathered over every pass of every technique, because each stage has one body that all passes
    // share.
    std::vector<std::string> vertexEntries, fragmentEntries;
    for (const EffectTechnique& t : out.techniques) {
        for (const EffectPass& p : t.passes) {
            if (!findFunction(functions, p.vertexFunction)) {
                fail(p.line, "vertex function '" + p.vertexFunction + "' is not defined");
            }
            if (!findFunction(functions, p.fragmentFunction)) {
                fail(p.line, "fragment function '" + p.fragmentFunction + "' is not defined");
            }
            vertexEntries.push_back(p.vertexFunction);
            fragmentEntries.push_back(p.fragmentFunction);
        }
    }
    // Needs a second loop because the fragment list must be complete first: one pass may use as
    // its fragment function what another uses as its vertex function. Such a function would be cut
    // from both bodies below.
    for (const EffectTechnique& t : out.techniques) {
        for (const EffectPass& p : t.passes) {
            if (std::find(fragmentEntries.begin(), fragmentEntries.end(), p.vertexFunction) !=
                fragmentEntries.end()) {
                fail(p.line, "function '" + p.vertexFunction +
                                 "' is used as a vertex and a fragment function");
            }
        }
    }
    if (!errors.empty()) {
        return;
    }
    // Both copies start with the shared declaration edits and then receive their own function
    // removals.
    std::vector<Edit> vertexEdits = edits, fragmentEdits = edits;
    // Removes each entry function from the stage that does not run it. Functions that are no entry
    // point stay in both as helpers. Matching is by name, so overloads of an entry function are
    // removed along with it.
    for (const FunctionDef& f : functions) {
        if (std::find(fragmentEntries.begin(), fragmentEntries.end(), f.name) !=
            fragmentEntries.end()) {
            vertexEdits.push_back({f.begin, f.end, "", ""});
        }
        if (std::find(vertexEntries.begin(), vertexEntries.end(), f.name) != vertexEntries.end()) {
            fragmentEdits.push_back({f.begin, f.end, "", ""});
        }
    }
    // Newlines plus one: "a\nb" has 2 lines, and a file ending in a newline counts the empty line
    // after it.
    out.lineCount = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    out.vertexBody = applyEdits(text, std::move(vertexEdits), ShaderStage::Vertex);
    out.fragmentBody = applyEdits(text, std::move(fragmentEdits), ShaderStage::Fragment);
}

} // namespace

// Four bytes per float component, so a mat4 takes 16 * 4 = 64.
std::size_t parameterBytes(EffectParameterType type) {
    switch (type) {
    case EffectParameterType::Float:
        return 4;
    case EffectParameterType::Vec2:
        return 8;
    case EffectParameterType::Vec3:
        return 12;
    case EffectParameterType::Vec4:
        return 16;
    case EffectParameterType::Mat4:
        return 64;
    case EffectParameterType::Sampler2D:
        return 0;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

// Clears out first but appends to errors, so messages the caller already holds are kept. Success
// depends only on this run's errors, not on whether errors was empty at entry.
bool parseEffect(std::string_view text, EffectFile& out, std::vector<EffectMessage>& errors) {
    out = EffectFile{};
    // Checked before tokenizing, so an oversized text costs no further work.
    if (text.size() > maxEffectFileBytes) {
        errors.push_back({1, "the file is larger than 1 MiB"});
        return false;
    }
    const TokenizeResult tokens = tokenizeEffect(text);
    if (tokens.error) {
        errors.push_back({tokens.errorLine, tokens.error});
        return false;
    }
    Parser parser(text, tokens.tokens);
    parser.parseTopLevel();
    // The parser fills its own EffectFile, and it is moved to out only after this test. Results of
    // a failed parse are therefore never seen by the caller.
    if (!parser.errors.empty()) {
        errors.insert(errors.end(), parser.errors.begin(), parser.errors.end());
        return false;
    }
    out = std::move(parser.out);
    return true;
}

// Exact, case-sensitive match on the flattened name, such as "light.dir". The parser also uses it
// on its unfinished result, to detect duplicates and to find a sampler block's parameter.
int findParameter(const EffectFile& effect, std::string_view name) {
    for (std::size_t i = 0; i < effect.parameters.size(); ++i) {
        if (effect.parameters[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A linear search like findParameter. parseTechnique refuses repeated names, so in a file
// parseEffect accepted there is at most one match.
int findTechnique(const EffectFile& effect, std::string_view name) {
    for (std::size_t i = 0; i < effect.techniques.size(); ++i) {
        if (effect.techniques[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

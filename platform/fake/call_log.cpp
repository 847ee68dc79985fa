/*
 * Keeps a process-wide list of call lines and a table of scripted results that fakes consult by
 * key. Both live in function-local statics, so they exist on first use from any file and persist
 * until cleared. Clearing one leaves the other as it was.
 */
#include "platform/fake/call_log.h"

#include <map>

namespace fake {
namespace {

struct Script {
    HRESULT result = S_OK;
    int times = -1; // calls left to fail; < 0: every call
    int skip = 0;   // calls that pass before the script applies
};

std::vector<std::string>& log() {
    static std::vector<std::string> lines;
    return lines;
}

// The transparent std::less<> lets applyScript look up a string_view without building a string.
std::map<std::string, Script, std::less<>>& scripts() {
    static std::map<std::string, Script, std::less<>> table;
    return table;
}

// Consumes one call of the script under key; true when it applies to this call.
bool applyScript(std::string_view key, HRESULT& result) {
    auto found = scripts().find(key);
    if (found == scripts().end()) {
        return false;
    }
    Script& script = found->second;
    // With skip 1 and times 2, call 1 passes, calls 2 and 3 get the scripted result, and call 4
    // passes again. The spent entry stays in the table.
    if (script.skip > 0) {
        --script.skip;
        return false;
    }
    if (script.times == 0) {
        return false;
    }
    if (script.times > 0) {
        --script.times;
    }
    result = script.result;
    return true;
}

} // namespace

void record(std::string line) {
    log().push_back(std::move(line));
}

const std::vector<std::string>& calls() {
    return log();
}

void clearCalls() {
    log().clear();
}

std::vector<std::string> callsContaining(std::string_view text) {
    std::vector<std::string> matching;
    for (const std::string& line : log()) {
        if (line.find(text) != std::string::npos) {
            matching.push_back(line);
        }
    }
    return matching;
}

int findCall(std::string_view text, int from) {
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(log().size()); ++i) {
        if (log()[static_cast<std::size_t>(i)].find(text) != std::string::npos) {
            return i;
        }
    }
    return -1;
}

// Replaces an earlier script under the same key, its remaining counts included.
void scriptResult(std::string_view key, HRESULT result, int times, int skip) {
    scripts()[std::string(key)] = Script{result, times, skip};
}

HRESULT scriptedResult(std::string_view object, std::string_view method, HRESULT otherwise) {
    HRESULT result = otherwise;
    std::string ownKey = std::string(object) + "." + std::string(method);
    // When the object's own script applies, the method-wide one is not consulted and keeps its
    // counts. While the own script is skipping or spent, the method-wide one is tried.
    if (!object.empty() && applyScript(ownKey, result)) {
        return result;
    }
    applyScript(method, result);
    return result;
}

void clearScripts() {
    scripts().clear();
}

} // namespace fake

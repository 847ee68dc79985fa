#pragma once
// The one call log and the result script shared by every recording fake
// (graphics, window, input). A fake appends one readable line per call,
// "object.Method(arguments)" or "Function(arguments)", and asks the script for
// the result it returns. Tests clear both before each case.
#include "platform/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace fake {

// Appends one line to the shared log.
void record(std::string line);
// Every line recorded since the last clearCalls, oldest first.
const std::vector<std::string>& calls();
void clearCalls();
// The lines that contain text, in log order.
std::vector<std::string> callsContaining(std::string_view text);
// Index of the first line at or after from that contains text, or -1.
int findCall(std::string_view text, int from = 0);

// Makes an operation return result. key is "Method" (any object) or
// "object.Method" (one object, by its log name); the object's own key wins.
// The first skip calls keep their normal result, then the next times calls
// (every later call when times < 0) get the scripted one.
void scriptResult(std::string_view key, HRESULT result, int times = -1, int skip = 0);
// The result for this call of object.method: scripted, or otherwise.
HRESULT scriptedResult(std::string_view object, std::string_view method, HRESULT otherwise);
void clearScripts();

} // namespace fake

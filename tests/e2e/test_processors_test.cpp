// CTest's resource variables read as the processors given to the test.
#include "tests/e2e/test_processors.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// One made-up environment and the result expected from it. An empty list stands for no allocation,
// nullopt for malformed variables.
struct Case {
    const char* what;
    // A name that is not in the map is an unset variable.
    std::map<std::string, std::string> variables;
    std::optional<std::vector<int>> processors;
};

const std::string count = "CTEST_RESOURCE_GROUP_COUNT";
const std::string group0 = "CTEST_RESOURCE_GROUP_0";
const std::string group1 = "CTEST_RESOURCE_GROUP_1";
const std::string cpus0 = "CTEST_RESOURCE_GROUP_0_CPUS";
const std::string cpus1 = "CTEST_RESOURCE_GROUP_1_CPUS";
const std::nullopt_t malformed = std::nullopt;

// Gives each row to the parser through a lookup in the row's own map, so the real environment is
// neither read nor changed. In the row with a group left out, the count is 2 but only group 0
// exists: the parser has already read processor 1 when group 1 turns out missing, and must still
// give nullopt instead of a partial list.
TEST(TestProcessors, CTestsResourceVariablesNameTheProcessors) {
    // clang-format off
    const Case cases[] = {
        {"no allocation", {}, std::vector<int>{}},
        {"one group", {{count, "1"}, {group0, "cpus"}, {cpus0, "id:3,slots:1"}}, std::vector<int>{3}},
        {"two groups, in order", {{count, "2"}, {group0, "cpus"}, {cpus0, "id:11,slots:1"}, {group1, "cpus"}, {cpus1, "id:2,slots:1"}}, std::vector<int>{2, 11}},
        {"both groups on the one processor", {{count, "2"}, {group0, "cpus"}, {cpus0, "id:0,slots:1"}, {group1, "cpus"}, {cpus1, "id:0,slots:1"}}, std::vector<int>{0}},
        {"slots before the id", {{count, "1"}, {group0, "cpus"}, {cpus0, "slots:1,id:7"}}, std::vector<int>{7}},
        {"several processors in one group", {{count, "1"}, {group0, "cpus"}, {cpus0, "id:4,slots:1;id:1,slots:1"}}, std::vector<int>{1, 4}},
        {"a group of other resources", {{count, "1"}, {group0, "gpus"}}, std::vector<int>{}},
        {"processors among other resources", {{count, "1"}, {group0, "gpus,cpus"}, {cpus0, "id:5,slots:2"}}, std::vector<int>{5}},
        {"a count that is no number", {{count, "two"}}, malformed},
        {"a group left out", {{count, "2"}, {group0, "cpus"}, {cpus0, "id:1,slots:1"}}, malformed},
        {"processors named but not listed", {{count, "1"}, {group0, "cpus"}}, malformed},
        {"an id that is no number", {{count, "1"}, {group0, "cpus"}, {cpus0, "id:gpu0,slots:1"}}, malformed},
        {"an entry without an id", {{count, "1"}, {group0, "cpus"}, {cpus0, "slots:1"}}, malformed},
        {"a negative id", {{count, "1"}, {group0, "cpus"}, {cpus0, "id:-1,slots:1"}}, malformed},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Answers as getenv does, with null for an unset name. The pointer leads into the map's
        // own string, which outlives the parser's call.
        const auto variable = [&](const std::string& name) -> const char* {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? nullptr : found->second.c_str();
        };
        // Compares the optionals themselves, so nullopt does not pass for an empty list, nor the
        // other way round.
        EXPECT_EQ(e2e::processorsFromResourceVariables(variable), c.processors) << c.what;
    }
}

} // namespace

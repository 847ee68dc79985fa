// The program started by the harness runs on the processors CTest gave the
// test, and nowhere else: its main thread on the lowest of them, Mesa's
// rasteriser threads one per processor given.
#include "tests/e2e/harness.h"
#include "tests/e2e/test_processors.h"

#include <sched.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// Outside CTest's allocation (the test run alone, or ctest without the
// resource spec) the test gives itself the highest processor of its mask, so
// the binding is checked in every run. Set before main, before the harness
// reads the variables.
const bool ownAllocation = [] {
    if (std::getenv("CTEST_RESOURCE_GROUP_COUNT") != nullptr) {
        return false;
    }
    cpu_set_t mask;
    CPU_ZERO(&mask);
    int highest = 0;
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
        for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
            highest = CPU_ISSET(processor, &mask) ? processor : highest;
        }
    }
    setenv("CTEST_RESOURCE_GROUP_COUNT", "1", 1);
    setenv("CTEST_RESOURCE_GROUP_0", "cpus", 1);
    setenv("CTEST_RESOURCE_GROUP_0_CPUS", ("id:" + std::to_string(highest) + ",slots:1").c_str(),
           1);
    return true;
}();

struct ThreadProcessors {
    std::string name;
    std::set<int> allowed;
};

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "0-3,8" as {0, 1, 2, 3, 8}.
std::set<int> processorList(const std::string& list) {
    std::set<int> processors;
    std::istringstream ranges(list);
    for (std::string range; std::getline(ranges, range, ',');) {
        const std::size_t dash = range.find('-');
        const int first = std::stoi(range.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
        for (int processor = first; processor <= last; ++processor) {
            processors.insert(processor);
        }
    }
    return processors;
}

std::set<int> allowedProcessors(const std::filesystem::path& task) {
    std::istringstream status(fileText(task / "status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Cpus_allowed_list:", 0) == 0) {
            return processorList(line.substr(line.find_first_not_of(" \t", 18)));
        }
    }
    return {};
}

std::string threadName(const std::filesystem::path& task) {
    std::string name = fileText(task / "comm");
    while (!name.empty() && name.back() == '\n') {
        name.pop_back();
    }
    return name;
}

TEST(ProgramProcessors, TheProgramRunsOnTheProcessorsGivenToTheTest) {
    const std::vector<int>& given = e2e::allocatedProcessors();
    ASSERT_FALSE(given.empty()) << "no processor of the allocation is in the test's own mask"
                                << (ownAllocation ? " (the test's own allocation)" : "");
    const std::set<int> allocation(given.begin(), given.end());

    e2e::VirtualScreen screen;
    ASSERT_TRUE(screen.ok()) << "Xvfb did not start";
    e2e::Program program(screen);
    ASSERT_NE(program.waitForWindow(), 0u) << program.output();
    e2e::pause(1.0); // every thread of the first frames has started

    const std::filesystem::path tasks = "/proc/" + std::to_string(program.pid()) + "/task";
    int rasterisers = 0;
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        const std::string name = threadName(task.path());
        const std::set<int> allowed = allowedProcessors(task.path());
        if (task.path().filename() == std::to_string(program.pid())) {
            EXPECT_EQ(allowed, std::set<int>{given.front()})
                << "the main thread binds itself to the lowest processor given";
            continue;
        }
        // Mesa's shader cache thread deliberately widens its mask to every
        // processor; it only writes compiled shaders to disk.
        if (name.find("disk$") != std::string::npos) {
            continue;
        }
        rasterisers += name.rfind("llvmpipe-", 0) == 0 ? 1 : 0;
        EXPECT_TRUE(
            std::includes(allocation.begin(), allocation.end(), allowed.begin(), allowed.end()))
            << "thread " << name << " may run on processors outside the allocation";
    }
    // Unless LP_NUM_THREADS says otherwise; with one processor Mesa draws on
    // the calling thread alone.
    if (std::getenv("LP_NUM_THREADS") == nullptr) {
        const int expected = given.size() > 1 ? static_cast<int>(given.size()) : 0;
        EXPECT_EQ(rasterisers, expected) << "one rasteriser thread per processor given";
    }

    program.key("Escape");
    EXPECT_EQ(program.waitForExit(10.0), 0) << program.output();
}

} // namespace

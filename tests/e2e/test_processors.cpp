/*
 * Turns CTest's resource variables into a processor set for a test's programs, and falls back to a
 * machine-wide file lock when there is none. The parser asks a callback for its variables;
 * readAllocation gives it the real environment and drops ids outside this process's affinity mask.
 * The allocation and the set built from it are kept in function-local statics, so later changes to
 * the environment or the mask have no effect on them. An empty allocation steers the rest:
 * childProcessorSet returns null, binding does nothing and takeTurnWithoutAllocation goes for the
 * lock.
 */
#include "tests/e2e/test_processors.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace e2e {
namespace {

// from_chars skips no blanks and stops at the first character it can't use, so the whole text must
// be digits: "7" gives 7, while "7x", " 7", "-1" and a value too large for int give nullopt.
std::optional<int> number(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end || value < 0) {
        return std::nullopt;
    }
    return value;
}

// getline yields nothing for an empty text or after a trailing separator, but keeps empty parts in
// between: "a," gives one part, "a,,b" three.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) {
        parts.push_back(part);
    }
    return parts;
}

// "id:3,slots:1;id:5,slots:1": the ids.
std::optional<std::vector<int>> idsOf(const std::string& allocation) {
    std::vector<int> ids;
    // An empty allocation has no entries and gives an empty list, but an empty entry between two
    // semicolons has no id and makes the whole text malformed.
    for (const std::string& entry : split(allocation, ';')) {
        std::optional<int> id;
        for (const std::string& field : split(entry, ',')) {
            // rfind from position 0 can match only at the start, so this is a prefix test. Other
            // fields, such as slots, are skipped wherever they stand.
            if (field.rfind("id:", 0) == 0) {
                id = number(field.substr(3));
            }
        }
        if (!id) {
            return std::nullopt;
        }
        ids.push_back(*id);
    }
    return ids;
}

bool inOwnMask(int processor) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    // The range check comes first to keep the lookup inside the fixed-size mask. If the mask can't
    // be read, the processor counts as not ours.
    return processor < CPU_SETSIZE && sched_getaffinity(0, sizeof mask, &mask) == 0 &&
           CPU_ISSET(processor, &mask);
}

std::vector<int> readAllocation() {
    const std::optional<std::vector<int>> named = processorsFromResourceVariables(
        [](const std::string& name) { return std::getenv(name.c_str()); });
    if (!named) {
        std::fprintf(stderr, "e2e: CTest's CTEST_RESOURCE_GROUP_* variables are malformed; "
                             "the programs are not bound to processors of their own\n");
        return {};
    }
    std::vector<int> usable;
    std::copy_if(named->begin(), named->end(), std::back_inserter(usable), inOwnMask);
    return usable;
}

int lowestOwnProcessor() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
        for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
            if (CPU_ISSET(processor, &mask)) {
                return processor;
            }
        }
    }
    return 0;
}

} // namespace

std::optional<std::vector<int>>
processorsFromResourceVariables(const std::function<const char*(const std::string&)>& variable) {
    const char* count = variable("CTEST_RESOURCE_GROUP_COUNT");
    if (count == nullptr) {
        return std::vector<int>{};
    }
    const std::optional<int> groups = number(count);
    // A count of "0" is valid and gives an empty list, as an unset count does.
    if (!groups) {
        return std::nullopt;
    }
    std::vector<int> processors;
    for (int group = 0; group < *groups; ++group) {
        const std::string prefix = "CTEST_RESOURCE_GROUP_" + std::to_string(group);
        const char* types = variable(prefix);
        if (types == nullptr) {
            return std::nullopt;
        }
        const std::vector<std::string> typeList = split(types, ',');
        if (std::find(typeList.begin(), typeList.end(), "cpus") == typeList.end()) {
            continue; // a group of other resources
        }
        const char* allocation = variable(prefix + "_CPUS");
        // A group that names cpus must also list them: a missing list is as malformed as an
        // unreadable one.
        const std::optional<std::vector<int>> ids =
            allocation != nullptr ? idsOf(allocation) : std::nullopt;
        if (!ids) {
            return std::nullopt;
        }
        processors.insert(processors.end(), ids->begin(), ids->end());
    }
    std::sort(processors.begin(), processors.end());
    // unique drops only neighbouring repeats, so the sort must come first: 11, 2, 2 becomes 2, 2,
    // 11 and then 2, 11.
    processors.erase(std::unique(processors.begin(), processors.end()), processors.end());
    return processors;
}

const std::vector<int>& allocatedProcessors() {
    static const std::vector<int> processors = readAllocation();
    return processors;
}

const cpu_set_t* childProcessorSet() {
    static const std::optional<cpu_set_t> set = []() -> std::optional<cpu_set_t> {
        if (allocatedProcessors().empty()) {
            return std::nullopt;
        }
        cpu_set_t processors;
        CPU_ZERO(&processors);
        for (const int processor : allocatedProcessors()) {
            // In range for the set, because inOwnMask let through only ids below CPU_SETSIZE.
            CPU_SET(processor, &processors);
        }
        return processors;
    }();
    return set ? &*set : nullptr;
}

void bindToAllocatedProcessors() {
    if (const cpu_set_t* processors = childProcessorSet()) {
        sched_setaffinity(0, sizeof *processors, processors);
    }
}

void takeTurnWithoutAllocation() {
    static bool holding = false;
    // A second call must not reach the lock: flock ties a lock to the opened file, so opening the
    // path again would make this process wait for itself.
    if (holding || !allocatedProcessors().empty()) {
        return;
    }
    holding = true;
    // One lock per machine and processor: every program started without an
    // allocation binds its main thread to the lowest processor of its mask.
    // The descriptor stays open (and the lock held) until this process ends.
    const std::string path =
        "/tmp/vantorel-e2e-processor-" + std::to_string(lowestOwnProcessor()) + ".lock";
    // O_CLOEXEC keeps the descriptor out of programs started by exec; one that inherited it would
    // hold the lock beyond this process's end.
    const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // Tried without blocking first, so that the message below appears only when there is a wait.
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return;
    }
    if (fd >= 0 && errno == EWOULDBLOCK) {
        std::fprintf(stderr,
                     "e2e: no processors given by CTest; waiting for the other "
                     "end-to-end tests' programs to end (%s)\n",
                     path.c_str());
        if (flock(fd, LOCK_EX) == 0) {
            return;
        }
    }
    // Reached when the file can't be opened or locking fails for a reason other than another
    // holder, also during the wait. The test then runs without a turn.
    std::fprintf(stderr, "e2e: cannot take turns through %s (%s); running anyway\n", path.c_str(),
                 std::strerror(errno));
}

} // namespace e2e

// A Content/ folder that cannot be opened is passed over and named with its
// true cause. Permissions do not stop root, so as root the search runs in a
// child that has dropped to the unprivileged "nobody" user. (The browser's
// file system does not refuse by permissions.)
#include "platform/content_list.h"
#include "platform/sdl/content_files.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void makeFullContent(const fs::path& folder) {
    for (const char* file : content_list::programFiles) {
        fs::create_directories((folder / file).parent_path());
        std::ofstream(folder / file) << "bytes";
    }
}

// The search's report, run as an unprivileged user when this process is root;
// "" with why set when no such user could be taken.
std::string reportAsUnprivileged(const fs::path& run, const fs::path& executableFolder,
                                 std::string& why) {
    const auto search = [&] {
        return content_files::describeSearch(content_files::searchContent(run, executableFolder));
    };
    if (geteuid() != 0) {
        return search();
    }
    int channel[2];
    if (pipe(channel) != 0) {
        why = std::strerror(errno);
        return {};
    }
    const pid_t child = fork();
    if (child < 0) {
        why = std::string("no child process: ") + std::strerror(errno);
        close(channel[0]);
        close(channel[1]);
        return {};
    }
    if (child == 0) {
        close(channel[0]);
        constexpr uid_t nobody = 65534;
        if (setgid(nobody) != 0 || setuid(nobody) != 0) {
            _exit(2);
        }
        const std::string report = search();
        const bool written =
            write(channel[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        _exit(written ? 0 : 3);
    }
    close(channel[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = "the child could not drop to the user nobody (exit " +
              std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        return {};
    }
    return report;
}

TEST(ContentRootPosix, AContentFolderThatCannotBeOpenedIsPassedOverNamingWhy) {
    ScratchFolder scratch("vantorel-content-closed");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path base = scratch.path();
    fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    makeFullContent(base / "run");
    fs::create_directories(base / "prefix/bin");
    fs::permissions(base / "run/Content", fs::perms::none);
    std::string why;
    const std::string report = reportAsUnprivileged(base / "run", base / "prefix/bin", why);
    fs::permissions(base / "run/Content", fs::perms::owner_all); // so that it can be removed
    if (report.empty() && !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string line =
        (base / "run/Content").string() + ": cannot open it (" + std::strerror(EACCES) + ")\n";
    EXPECT_NE(report.find(line), std::string::npos) << report;
}

} // namespace

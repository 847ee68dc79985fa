// ScratchFolder made at once by two threads (the counter keeps them apart) and
// by two processes (forked with the same counter: the random part does), and
// nothing left of either afterwards.
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// In a child: makes a folder, writes its path to `report`, waits for a byte
// on `release`, then removes the folder and ends.
[[noreturn]] void makeFolderAndWait(int report, int release) {
    {
        // The inner block ends the folder's lifetime before the _exit(0) below, which runs no
        // destructors and would leave the folder behind.
        const ScratchFolder scratch("vantorel-scratch-test");
        const std::string path = scratch.path().string() + "\n";
        // One write for the whole line: a pipe keeps writes of up to PIPE_BUF bytes whole, so the
        // two children's paths cannot mix.
        if (write(report, path.data(), path.size()) != static_cast<ssize_t>(path.size())) {
            _exit(2);
        }
        char go = 0;
        if (read(release, &go, 1) != 1) {
            _exit(3);
        }
    }
    _exit(0);
}

TEST(ScratchFolder, TwoThreadsAtOnceGetFoldersOfTheirOwnEachRemovedAfterwards) {
    fs::path made[2];
    // Neither thread can leave makeOne, and so remove its folder, before the other has made its
    // own.
    std::barrier bothMade(2);
    auto makeOne = [&](int which) {
        const ScratchFolder scratch("vantorel-scratch-test");
        made[which] = scratch.path();
        std::ofstream(scratch.path() / "file.txt") << "written by thread " << which;
        fs::create_directories(scratch.path() / "a" / "b");
        bothMade.arrive_and_wait(); // both folders exist together
    };
    std::thread first(makeOne, 0), second(makeOne, 1);
    first.join();
    second.join();
    // Both ScratchFolder objects died when their threads' function returned, so after the joins
    // only the paths remain to check.
    for (const fs::path& path : made) {
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.parent_path(), fs::temp_directory_path());
        EXPECT_EQ(path.filename().string().rfind("vantorel-scratch-test-", 0), 0u) << path;
        EXPECT_FALSE(fs::exists(path)) << path << " was left behind";
    }
    EXPECT_NE(made[0], made[1]);
}

TEST(ScratchFolder, IsTheOwnersAlone) {
    const ScratchFolder scratch("vantorel-scratch-test");
    // The mask drops the set-id and sticky bits, leaving the nine permission bits to compare with
    // 0700.
    EXPECT_EQ(fs::status(scratch.path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(ScratchFolder, TwoProcessesAtOnceGetFoldersOfTheirOwnEachRemovedAfterwards) {
    int report[2], release[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t children[2];
    for (pid_t& child : children) {
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Does not return, so a child neither continues this loop nor runs the rest of the
            // test.
            makeFolderAndWait(report[1], release[0]);
        }
    }
    // With the parent's write end closed, read returns 0 once both children have ended, so a child
    // that fails before reporting cannot block the loop below for ever.
    close(report[1]);
    std::string lines;
    char buffer[512];
    // A read may bring part of a line, one line or both, so the loop goes on until two newlines
    // are in.
    for (ssize_t got; std::count(lines.begin(), lines.end(), '\n') < 2 &&
                      (got = read(report[0], buffer, sizeof buffer)) > 0;) {
        lines.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t end = lines.find('\n');
    ASSERT_NE(end, std::string::npos) << lines;
    const fs::path first = lines.substr(0, end);
    // The 2 stands for the two newlines: in "abc\nxyz\n", size 8 and end 3, it takes 3 characters
    // from position 4.
    const fs::path second = lines.substr(end + 1, lines.size() - end - 2);
    EXPECT_NE(first, second);
    // Both children are still blocked on the release pipe, so their folders must exist now.
    EXPECT_TRUE(fs::is_directory(first)) << first;
    EXPECT_TRUE(fs::is_directory(second)) << second;
    // One byte for each child, as each reads exactly one.
    ASSERT_EQ(write(release[1], "gg", 2), 2);
    for (pid_t child : children) {
        int status = 0;
        // Waiting first ensures the children have removed their folders before the checks below;
        // status 2 or 3 would mean a failed pipe write or read.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_FALSE(fs::exists(first)) << first << " was left behind";
    EXPECT_FALSE(fs::exists(second)) << second << " was left behind";
    close(report[0]);
    close(release[0]);
    close(release[1]);
}

} // namespace

// OutputFile and inspectPath: a file takes its target's name only when it was
// written whole; a failed write (a file size limit stands in for a full disk)
// leaves the target as it was and no stray file; targets that are not
// regular files are refused at once, without waiting on them; one file has
// one identity however its path is spelled.
#include "platform/file/file_identity.h"
#include "platform/file/output_file.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/system_features.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // What other cases of the program fixed and protected: a protected
        // file's identity may come back as one of this case's new files.
        forgetOutputTargets();
        ASSERT_FALSE(folder_.empty()) << "no scratch folder";
    }

    std::string path(const char* name) const { return (folder_ / name).string(); }

    std::string write(const char* name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The names in the folder, hidden ones included.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }

    ScratchFolder scratch_{"vantorel_output_file"};
    const fs::path folder_ = scratch_.path();
};

// While the file size limit is lowered, a write past it fails with EFBIG as
// one past the end of a full disk fails with ENOSPC.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    sighandler_t previousHandler_ = SIG_DFL;
};

TEST_F(OutputFileTest, ATemporaryFileTakesTheTargetsNameOnlyWhenCommitted) {
    const std::string target = write("shot.png", "old picture");
    OutputFile file;
    ASSERT_TRUE(file.createTemporary(target.c_str())) << file.error();
    EXPECT_EQ(fs::path(file.path()).parent_path(), folder_);
    ASSERT_TRUE(file.write("new ", 4));
    ASSERT_TRUE(file.write("picture", 7));
    EXPECT_EQ(read(target), "old picture"); // nothing of the new file shows yet
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(read(target), "new picture");
    EXPECT_EQ(names(), std::set<std::string>{"shot.png"});
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_read, fs::perms::owner_read);
}

TEST_F(OutputFileTest, AFailedWriteLeavesTheTargetAsItWasAndNoOtherFile) {
    VANTOREL_NEEDS(FileSizeLimits);
    const std::string existing = write("shot.png", "old picture");
    const std::string fresh = path("new.png");
    const std::string bytes(64 * 1024, 'x');
    for (const std::string& target : {existing, fresh}) {
        OutputFile file;
        ASSERT_TRUE(file.createTemporary(target.c_str())) << file.error();
        {
            const FileSizeLimit limit(4096);
            EXPECT_FALSE(file.write(bytes.data(), bytes.size()));
        }
        EXPECT_FALSE(file.healthy());
        EXPECT_EQ(file.error(), std::strerror(EFBIG));
        EXPECT_FALSE(file.write("more", 4)); // nothing after a failure
        EXPECT_FALSE(file.commit());
        file.discard();
    }
    EXPECT_EQ(read(existing), "old picture");
    EXPECT_EQ(names(), std::set<std::string>{"shot.png"});
}

TEST_F(OutputFileTest, AFileGoneOutOfScopeUncommittedIsRemoved) {
    const std::string target = write("shot.png", "old picture");
    {
        OutputFile file;
        ASSERT_TRUE(file.createTemporary(target.c_str()));
        ASSERT_TRUE(file.write("half", 4));
    }
    EXPECT_EQ(read(target), "old picture");
    EXPECT_EQ(names(), std::set<std::string>{"shot.png"});
}

// The recording's file: visible under target + suffix while it is written (a
// killed run leaves it there), emptied first, renamed over the target at the
// end, or kept under its own name when asked.
TEST_F(OutputFileTest, AFileBesideItsTargetIsVisibleWhileWrittenAndRenamedOrKept) {
    const std::string target = write("run.vses", "old recording");
    write("run.vses.partial", "a longer leftover of an earlier run");
    OutputFile file;
    ASSERT_TRUE(file.createBeside(target.c_str(), ".partial")) << file.error();
    EXPECT_EQ(file.path(), target + ".partial");
    ASSERT_TRUE(file.write("frames", 6));
    EXPECT_EQ(read(target + ".partial"), "frames");
    EXPECT_EQ(read(target), "old recording");
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(read(target), "frames");
    EXPECT_EQ(names(), std::set<std::string>{"run.vses"});

    OutputFile kept;
    ASSERT_TRUE(kept.createBeside(target.c_str(), ".partial"));
    ASSERT_TRUE(kept.write("cut", 3));
    ASSERT_TRUE(kept.keep());
    EXPECT_EQ(read(target + ".partial"), "cut");
    EXPECT_EQ(read(target), "frames");
}

// A symbolic link as the target: the file it points to is replaced, the link
// stays a link.
TEST_F(OutputFileTest, ALinkedTargetReplacesTheFileItPointsTo) {
    fs::create_directories(folder_ / "real");
    const std::string real = write("real/shot.png", "old");
    const std::string link = path("link.png");
    fs::create_symlink(real, link);
    OutputFile file;
    ASSERT_TRUE(file.createTemporary(link.c_str())) << file.error();
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(real), "new");

    const std::string partial = fs::canonical(real).string() + ".partial";
    EXPECT_EQ(besidePath(link.c_str(), ".partial"), partial);
    OutputFile beside;
    ASSERT_TRUE(beside.createBeside(link.c_str(), ".partial")) << beside.error();
    EXPECT_EQ(beside.path(), partial);
    ASSERT_TRUE(beside.write("newer", 5));
    ASSERT_TRUE(beside.commit()) << beside.error();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(real), "newer");
}

// A file whose commit failed stays under its own name until it is discarded;
// beginning the next file leaves it there.
TEST_F(OutputFileTest, AFileWhoseCommitFailedStaysUntilDiscarded) {
    const std::string target = path("run.vses");
    OutputFile file;
    ASSERT_TRUE(file.createBeside(target.c_str(), ".partial"));
    ASSERT_TRUE(file.write("frames", 6));
    fs::create_directories(target); // the rename cannot replace a folder
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(read(target + ".partial"), "frames");
    ASSERT_TRUE(file.createTemporary(path("other.png").c_str()));
    file.discard();
    EXPECT_EQ(read(target + ".partial"), "frames");
    EXPECT_EQ(names(), (std::set<std::string>{"run.vses", "run.vses.partial"}));
}

// A FIFO nobody reads, a device, a folder: refused at once (a blocking open of
// the FIFO would never return), and nothing is left behind. The same for the
// name beside the target, which is never written through a link.
TEST_F(OutputFileTest, TargetsThatAreNotRegularFilesAreRefusedAtOnce) {
    VANTOREL_NEEDS(Fifos);
    const std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(path("blocked.vses.partial").c_str(), 0600), 0);
    const std::string elsewhere = write("elsewhere", "keep me");
    fs::create_symlink(elsewhere, path("linked.vses.partial"));
    fs::create_directories(folder_ / "folder.vses.partial");
    struct Case {
        std::string target;
        bool beside; // createBeside, else createTemporary
        std::string said;
    };
    // clang-format off
    const Case cases[] = {
        {fifo, false, "it is not a regular file"},
        {fifo, true, "it is not a regular file"},
        {"/dev/full", false, "it is not a regular file"},
        {"/dev/null", true, "it is not a regular file"},
        {folder_.string(), false, "it is a folder"},
        {folder_.string(), true, "it is a folder"},
        {path("missing/shot.png"), false, std::strerror(ENOENT)},
        {path("blocked.vses"), true, path("blocked.vses.partial") + ": it is not a regular file"},
        {path("linked.vses"), true, path("linked.vses.partial") + ": it is a symbolic link"},
        {path("folder.vses"), true, path("folder.vses.partial") + ": it is a folder"},
    };
    // clang-format on
    const std::set<std::string> before = names();
    for (const Case& c : cases) {
        OutputFile file;
        const bool made = c.beside ? file.createBeside(c.target.c_str(), ".partial")
                                   : file.createTemporary(c.target.c_str());
        EXPECT_FALSE(made) << c.target;
        EXPECT_FALSE(file.isOpen()) << c.target;
        EXPECT_EQ(file.error(), c.said) << c.target;
    }
    EXPECT_EQ(names(), before);
    EXPECT_EQ(read(elsewhere), "keep me");
}

// A target that became a folder while the file was written is not replaced.
TEST_F(OutputFileTest, ATargetThatBecameAFolderIsNotReplaced) {
    const std::string target = path("shot.png");
    OutputFile file;
    ASSERT_TRUE(file.createTemporary(target.c_str()));
    ASSERT_TRUE(file.write("new", 3));
    fs::create_directories(target);
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.error(), "it is a folder");
    file.discard();
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(names(), std::set<std::string>{"shot.png"});
}

TEST_F(OutputFileTest, OneFileHasOneIdentityHoweverItsPathIsSpelled) {
    VANTOREL_NEEDS(HardLinks);
    fs::create_directories(folder_ / "Content" / "Models");
    const std::string model = write("Content/Models/ship.x", "xof ");
    const std::string other = write("Content/Models/other.x", "xof ");
    fs::create_symlink(model, path("ship-link.x"));
    fs::create_hard_link(model, path("ship-hard.x"));
    const PathInfo original = inspectPath(model.c_str());
    ASSERT_EQ(original.kind, PathKind::RegularFile);
    // clang-format off
    const std::string sameFile[] = {
        path("ship-link.x"),
        path("ship-hard.x"),
        path("Content/../Content/Models/./ship.x"),
        path("Content//Models/ship.x"),
    };
    // clang-format on
    for (const std::string& spelling : sameFile) {
        const PathInfo info = inspectPath(spelling.c_str());
        EXPECT_EQ(info.kind, PathKind::RegularFile) << spelling;
        EXPECT_EQ(info.identity, original.identity) << spelling;
    }
    EXPECT_FALSE(inspectPath(other.c_str()).identity == original.identity);
}

TEST_F(OutputFileTest, InspectingAPathTellsWhatItNamesWithoutOpeningIt) {
    VANTOREL_NEEDS(Fifos);
    const std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string file = write("file", "x");
    struct Case {
        std::string path;
        PathKind kind;
    };
    // clang-format off
    const Case cases[] = {
        {file, PathKind::RegularFile},
        {folder_.string(), PathKind::Directory},
        {fifo, PathKind::OtherFile},
        {"/dev/full", PathKind::OtherFile},
        {path("missing"), PathKind::Missing},
        {path("missing/deeper"), PathKind::Missing},
        {file + "/below-a-file", PathKind::Unreachable},
        {"", PathKind::Unreachable},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(inspectPath(c.path.c_str()).kind, c.kind) << c.path;
    }
}

} // namespace

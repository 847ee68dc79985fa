// Finding the folder that holds Content/ from the working directory and the
// executable's place, and reading the program's paths from it.
#include "platform/sdl/content_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A scratch tree of folders, removed at the end.
class Tree {
  public:
    Tree() : base_(fs::temp_directory_path() / ("vantorel-roots-" + std::to_string(getpid()))) {
        fs::remove_all(base_);
        fs::create_directories(base_);
    }
    ~Tree() {
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }
    fs::path at(const std::string& relative) const {
        return relative.empty() ? base_ : base_ / relative;
    }
    void folders(const std::vector<std::string>& relatives) const {
        for (const std::string& relative : relatives) {
            fs::create_directories(at(relative));
        }
    }

  private:
    fs::path base_;
};

TEST(ContentRoot, IsTheFirstFolderInTheSearchOrderThatHoldsContent) {
    struct Case {
        const char* what;
        std::vector<std::string> folders; // made under the scratch tree
        std::string workingDirectory;
        std::string executable;
        std::string expected; // "-": none found
    };
    // clang-format off
    const Case cases[] = {
        {"the working directory first", {"run/Content", "repo/Content", "repo/build/app"}, "run", "repo/build/app/vantorel", "run"},
        {"the executable's own folder", {"run", "repo/Content", "repo/bin/Content"}, "run", "repo/bin/vantorel", "repo/bin"},
        {"a parent of the executable's folder (the build folder's program)", {"run", "repo/Content", "repo/build/default/app"}, "run", "repo/build/default/app/vantorel", "repo"},
        {"the installed data folder", {"run", "prefix/bin", "prefix/share/vantorel/Content"}, "run", "prefix/bin/vantorel", "prefix/share/vantorel"},
        {"parents come before the installed data folder", {"run", "prefix/Content", "prefix/share/vantorel/Content", "prefix/bin"}, "run", "prefix/bin/vantorel", "prefix"},
        {"a file named Content is not the folder", {"run", "repo/build/app"}, "run", "repo/build/app/vantorel", "-"},
        {"nothing anywhere", {"run", "elsewhere/bin"}, "run", "elsewhere/bin/vantorel", "-"},
    };
    // clang-format on
    for (const Case& c : cases) {
        Tree tree;
        tree.folders(c.folders);
        if (std::string(c.what).starts_with("a file named")) {
            std::ofstream(tree.at("repo/Content")) << "not a folder";
        }
        const fs::path exe = c.executable.empty() ? fs::path() : tree.at(c.executable);
        const fs::path found =
            content_files::findContentRoot(tree.at(c.workingDirectory), exe.parent_path());
        if (c.expected == "-") {
            // The scratch tree lies in the temporary folder, whose parents
            // hold no Content/ folder either.
            EXPECT_TRUE(found.empty()) << c.what << ": " << found;
        } else {
            EXPECT_EQ(found, tree.at(c.expected)) << c.what;
        }
    }
}

TEST(ContentRoot, OnlyPathsUnderContentAreTakenFromTheRoot) {
    const fs::path root = "/opt/demo/share/vantorel";
    struct Case {
        const char* path;
        std::string expected;
    };
    // clang-format off
    const Case cases[] = {
        {"Content/Models/bigship1.x", "/opt/demo/share/vantorel/Content/Models/bigship1.x"},
        {"Content/Textures/floor_color_map.dds", "/opt/demo/share/vantorel/Content/Textures/floor_color_map.dds"},
        {"bigship1_hull.dds", "bigship1_hull.dds"},
        // a model's bare texture name
        {"/tmp/Content/x.dds", "/tmp/Content/x.dds"},
        {"Contents/x.dds", "Contents/x.dds"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Compared as paths: Windows joins with its own separator.
        EXPECT_EQ(fs::path(content_files::resolveIn(root, c.path)),
                  fs::path(c.expected).make_preferred())
            << c.path;
        EXPECT_EQ(content_files::resolveIn({}, c.path), c.path) << "no root: " << c.path;
    }
}

} // namespace

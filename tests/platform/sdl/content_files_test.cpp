// Finding the folder whose Content/ holds the program's files from the working
// directory and the executable's place, and reading the program's paths from it.
#include "platform/sdl/content_files.h"

#include "platform/content_list.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A scratch tree of folders, removed at the end.
class Tree {
  public:
    fs::path at(const std::string& relative) const {
        return relative.empty() ? base_ : base_ / relative;
    }
    // Each entry is "FOLDER" (made empty) or "FOLDER:KIND", where KIND says
    // what FOLDER/Content is: "full" (every file the program loads, the
    // model a file the model reader does not take, so naming no texture),
    // "textured" (the same with a model that names a texture, and the
    // texture), "untextured" (that model without its texture), "empty",
    // "partial" (all but the floor's normal map), "file" (a file, not a
    // folder), "link=OTHER" (a link to OTHER/Content) or "loop" (a link to
    // itself).
    void make(const std::vector<std::string>& entries) const {
        for (const std::string& entry : entries) {
            const std::size_t colon = entry.find(':');
            const fs::path folder = at(entry.substr(0, colon));
            fs::create_directories(folder);
            if (colon != std::string::npos) {
                makeContent(folder, entry.substr(colon + 1));
            }
        }
    }

  private:
    void makeContent(const fs::path& folder, const std::string& kind) const {
        if (kind == "file") {
            std::ofstream(folder / "Content") << "not a folder";
        } else if (kind.starts_with("link=")) {
            fs::create_directory_symlink(at(kind.substr(5)) / "Content", folder / "Content");
        } else if (kind == "loop") {
            fs::create_directory_symlink(folder / "Content", folder / "Content");
        } else {
            fs::create_directories(folder / "Content");
            for (const char* file : content_list::programFiles) {
                const bool left =
                    kind == "empty" || (kind == "partial" && file == content_list::floorNormalMap);
                if (!left) {
                    fs::create_directories((folder / file).parent_path());
                    std::ofstream(folder / file) << "bytes";
                }
            }
            if (kind == "textured" || kind == "untextured") {
                std::ofstream(folder / content_list::shipModel) << texturedModel;
            }
            if (kind == "textured") {
                std::ofstream(folder / "Content/Models/hull.dds") << "bytes";
            }
        }
    }

    // One triangle whose material names the texture hull.dds.
    static constexpr const char* texturedModel = R"(xof 0303txt 0032
Mesh {
 3;
 0.0;0.0;0.0;,
 1.0;0.0;0.0;,
 0.0;1.0;0.0;;
 1;
 3;0,1,2;;
 MeshMaterialList {
  1;
  1;
  0;;
  Material {
   1.0;1.0;1.0;1.0;;
   1.0;
   0.0;0.0;0.0;;
   0.0;0.0;0.0;;
   TextureFilename {
    "hull.dds";
   }
  }
 }
}
)";

    ScratchFolder scratch_{"vantorel-roots"};
    fs::path base_ = scratch_.path();
};

// A folder as the report shows it: in the system's own separators.
std::string shown(fs::path folder) {
    return folder.make_preferred().string();
}

// Whether this system lets a test make a directory link (wine does not).
bool directoryLinksCanBeMade() {
    const ScratchFolder scratch("vantorel-link-probe");
    std::error_code error;
    fs::create_directory_symlink(scratch.path(), scratch.path() / "link", error);
    return !scratch.path().empty() && !error;
}

TEST(ContentRoot, IsTheFirstFolderInTheSearchOrderWhoseContentHoldsTheProgramsFiles) {
    struct Case {
        const char* what;
        std::vector<std::string> folders; // made under the scratch tree (Tree::make)
        std::string workingDirectory;
        std::string executableFolder;
        std::string expected; // "-": none complete, paths stay relative to the working directory
        bool complete;
    };
    // clang-format off
    const Case cases[] = {
        {"the working directory first", {"run:full", "repo:full", "repo/build/app"}, "run", "repo/build/app", "run", true},
        {"an empty Content/ in the working directory is passed over", {"run:empty", "repo:full", "repo/build/app"}, "run", "repo/build/app", "repo", true},
        {"a partial Content/ in the working directory is passed over", {"run:partial", "repo:full", "repo/build/app"}, "run", "repo/build/app", "repo", true},
        {"a file named Content is not the folder", {"run:file", "repo:full", "repo/build/app"}, "run", "repo/build/app", "repo", true},
        {"the executable's own folder", {"run", "repo:full", "repo/bin:full"}, "run", "repo/bin", "repo/bin", true},
        {"a link beside an out-of-tree build's executable", {"run", "src:full", "elsewhere/build/app:link=src"}, "run", "elsewhere/build/app", "elsewhere/build/app", true},
        {"a link to a partial tree is passed over", {"run", "src:partial", "prefix/bin:link=src", "prefix/share/vantorel:full"}, "run", "prefix/bin", "prefix/share/vantorel", true},
        {"a parent of the executable's folder (the build folder's program)", {"run", "repo:full", "repo/build/default/app"}, "run", "repo/build/default/app", "repo", true},
        {"a partial parent is passed over for a complete one above it", {"run", "repo:full", "repo/build:partial", "repo/build/default/app"}, "run", "repo/build/default/app", "repo", true},
        {"the installed data folder", {"run", "prefix/bin", "prefix/share/vantorel:full"}, "run", "prefix/bin", "prefix/share/vantorel", true},
        {"an empty Content/ does not hide the installed data folder", {"run:empty", "prefix/bin", "prefix/share/vantorel:full"}, "run", "prefix/bin", "prefix/share/vantorel", true},
        {"parents come before the installed data folder", {"run", "prefix:full", "prefix/share/vantorel:full", "prefix/bin"}, "run", "prefix/bin", "prefix", true},
        {"only partial folders: the first of them, so the loaders name what is missing", {"run", "prefix/bin", "prefix:empty", "prefix/share/vantorel:partial"}, "run", "prefix/bin", "prefix", false},
        {"only a partial working directory", {"run:partial", "elsewhere/bin"}, "run", "elsewhere/bin", "run", false},
        {"nothing anywhere", {"run", "elsewhere/bin"}, "run", "elsewhere/bin", "-", false},
        {"the executable's folder unknown", {"run:empty"}, "run", "", "run", false},
        {"a Content/ without the texture its model names is passed over", {"run:untextured", "repo:textured", "repo/build/app"}, "run", "repo/build/app", "repo", true},
        {"a Content/ with the texture its model names counts", {"run:textured", "repo:full", "repo/build/app"}, "run", "repo/build/app", "run", true},
        {"a Content/ link loop is passed over", {"run:loop", "repo:full", "repo/build/app"}, "run", "repo/build/app", "repo", true},
    };
    // clang-format on
    for (const Case& c : cases) {
        const bool needsLink = std::any_of(c.folders.begin(), c.folders.end(), [](const auto& f) {
            return f.find(":link=") != std::string::npos || f.ends_with(":loop");
        });
        if (needsLink && !directoryLinksCanBeMade()) {
            std::printf("not run here (no directory links: wine): %s\n", c.what);
            continue;
        }
        Tree tree;
        tree.make(c.folders);
        const fs::path exeFolder =
            c.executableFolder.empty() ? fs::path() : tree.at(c.executableFolder);
        const content_files::ContentSearch search =
            content_files::searchContent(tree.at(c.workingDirectory), exeFolder);
        // The scratch tree lies in the temporary folder, whose parents hold no
        // Content/ folder either.
        EXPECT_EQ(search.root, c.expected == "-" ? fs::path() : tree.at(c.expected)) << c.what;
        EXPECT_EQ(search.complete, c.complete) << c.what;
        EXPECT_EQ(content_files::describeSearch(search).empty(), c.complete) << c.what;
    }
}

TEST(ContentRoot, WhenNoFolderCountsTheReportNamesEachFolderTriedAndWhatItLacks) {
    Tree tree;
    tree.make({"run:empty", "prefix/bin:file", "prefix:partial"});
    const content_files::ContentSearch search =
        content_files::searchContent(tree.at("run"), tree.at("prefix/bin"));
    std::string expected = "Content folders tried, none holding every file the program loads:\n";
    expected += "  " + shown(tree.at("run/Content")) + ": no Models/bigship1.x\n";
    expected += "  " + shown(tree.at("prefix/bin/Content")) + ": no such folder\n";
    expected += "  " + shown(tree.at("prefix/Content")) + ": no Textures/floor_normal_map.dds\n";
    // then the scratch tree and each of its parents, up to the root
    for (fs::path folder = tree.at("");; folder = folder.parent_path()) {
        expected += "  " + shown((folder / "Content")) + ": no such folder\n";
        if (folder == folder.root_path()) {
            break;
        }
    }
    expected += "  " + shown(tree.at("prefix/share/vantorel/Content")) + ": no such folder\n";
    EXPECT_EQ(content_files::describeSearch(search), expected);
    EXPECT_EQ(search.root, tree.at("run")) << "the first folder that has a Content/ at all";
}

// Each folder passed over names its true cause: the texture the model names,
// a link loop (where links can be made), not "no such folder".
TEST(ContentRoot, EachFolderPassedOverIsReportedWithItsTrueCause) {
    Tree tree;
    const bool links = directoryLinksCanBeMade();
    tree.make({"run:untextured", "prefix/bin", links ? "prefix:loop" : "prefix:empty"});
    const content_files::ContentSearch search =
        content_files::searchContent(tree.at("run"), tree.at("prefix/bin"));
    const std::string report = content_files::describeSearch(search);
    EXPECT_NE(report.find(shown(tree.at("run/Content")) +
                          ": no Models/hull.dds, which the model names\n"),
              std::string::npos)
        << report;
    if (links) {
        EXPECT_NE(
            report.find(shown(tree.at("prefix/Content")) + ": cannot open it (" +
                        std::make_error_code(std::errc::too_many_symbolic_link_levels).message() +
                        ")\n"),
            std::string::npos)
            << report;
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

// The program as a user gets it: installed with `cmake --install` into a fresh
// prefix, and as the Debian package that CPack makes. Each copy is started far
// from the source tree (in / and in /tmp), must find its content in its own
// data folder and draw its first frame; the window must report the name its
// desktop entry expects.
//
// The package is checked three ways: unpacked into a temporary root with
// dpkg-deb (any user, no change to the machine; apt-get checks in a simulation
// that its dependencies can be met), read by lintian, and, as root, installed
// on the machine with apt-get, started from /usr/bin and taken off again. That
// last test leaves the machine as it found it: a package that was installed
// before is saved first (dpkg-repack) and put back afterwards, one that was not
// is removed. What it found is written down before it changes anything
// (/var/tmp/vantorel-package-test), so a run that is cut short is set right
// by the next one; a lock there keeps two runs on one machine apart, and the
// folder goes once nothing is left to put back.
#include "tests/e2e/harness.h"
#include "tests/render/screen_image.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string withoutTrailingSpace(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    return text;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of a key in a desktop entry's [Desktop Entry] group, or "".
std::string desktopEntryValue(const fs::path& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

// Files under the prefix (usr/ of the package, or the install prefix) that a
// desktop expects of an installed program.
void expectInstalledLayout(const fs::path& prefix) {
    for (const char* file :
         {"bin/vantorel", "share/vantorel/Content/Models/bigship1.x",
          "share/vantorel/Content/Models/bigship1_hull.dds",
          "share/vantorel/Content/Shaders/parallax_normal_mapping.fx",
          "share/vantorel/Content/Shaders/blinn_phong.fx",
          "share/vantorel/Content/Textures/floor_color_map.dds",
          "share/vantorel/Content/Textures/floor_height_map.dds",
          "share/vantorel/Content/Textures/floor_normal_map.dds",
          "share/applications/vantorel.desktop", "share/man/man1/vantorel.1.gz",
          "share/doc/vantorel/copyright", "share/doc/vantorel/changelog.Debian.gz"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    }
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_TRUE(
            fs::is_regular_file(prefix / "share/icons/hicolor" / name / "apps/vantorel.png"))
            << name;
    }
    EXPECT_FALSE(fs::exists(prefix / "share/vantorel/Content/README.md"))
        << "notes stay in the source";
}

// Starts prefix/bin/vantorel in the working directory with an argument it
// ignores, checks its first frame (the ship and the status page), that the
// window's class is the desktop entry's StartupWMClass, and that the close
// button ends it with 0.
void expectFirstFrame(const fs::path& prefix, const std::string& workingDirectory,
                      const std::string& shotName) {
    e2e::VirtualScreen screen;
    ASSERT_TRUE(screen.ok()) << "Xvfb did not start";
    const std::string executable = (prefix / "bin/vantorel").string();
    e2e::Program program(screen, {}, workingDirectory, {executable, "ignored-argument"});
    ASSERT_NE(program.waitForWindow(), 0u) << program.output();
    program.focusProgram();
    e2e::pause(3.0);

    const std::string shot =
        (fs::path(VANTOREL_BINARY_ROOT) / "e2e_screenshots" / shotName).string();
    fs::create_directories(fs::path(shot).parent_path());
    ASSERT_TRUE(program.windowScreenshot(shot));
    const auto image = sceneimage::readImage(shot);
    ASSERT_TRUE(image.has_value()) << shot;
    EXPECT_GT(sceneimage::countPixels(*image, image->whole(), sceneimage::isShipColour), 500)
        << "the ship, read from the installed content: " << shot;
    EXPECT_GT(sceneimage::countPixels(*image, {0, 0, 420, 240}, sceneimage::isHudYellow), 400)
        << "the status page: " << shot;

    const std::string wmClass =
        desktopEntryValue(prefix / "share/applications/vantorel.desktop", "StartupWMClass");
    EXPECT_NE(wmClass, "");
    EXPECT_EQ(program.windowClass(), wmClass) << "launchers group the window with its entry";

    ASSERT_TRUE(program.close());
    EXPECT_EQ(program.waitForExit(15.0), 0) << program.output();
}

// Makes this build's Debian package in folder; its path, or empty (with
// CPack's output) when none was made.
fs::path makePackage(const fs::path& folder, std::string& output) {
    if (e2e::runCommand("",
                        {CPACK_COMMAND_PATH, "--config",
                         std::string(VANTOREL_BINARY_ROOT) + "/CPackConfig.cmake", "-G", "DEB",
                         "-B", folder.string()},
                        &output) != 0) {
        return {};
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".deb") {
            return entry.path();
        }
    }
    return {};
}

std::string packageField(const fs::path& package, const char* field) {
    std::string value;
    e2e::runCommand("", {"dpkg-deb", "--field", package.string(), field}, &value);
    return withoutTrailingSpace(value);
}

// apt-get, never asking, waiting for the package database while another
// program holds it.
std::vector<std::string> aptGet(std::vector<std::string> arguments) {
    std::vector<std::string> command = {"env",     "DEBIAN_FRONTEND=noninteractive",
                                        "apt-get", "--quiet",
                                        "-o",      "DPkg::Lock::Timeout=240"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

// Installs the package file over whatever version is installed, older, the
// same or newer.
std::vector<std::string> aptGetInstallFile(const fs::path& package, bool simulate) {
    std::vector<std::string> arguments = {"install", "--yes", "--reinstall", "--allow-downgrades"};
    if (simulate) {
        arguments.insert(arguments.begin(), "--simulate");
    }
    arguments.push_back(package.string());
    return aptGet(arguments);
}

TEST(InstalledProgram, CmakeInstallRunsFromAnyWorkingDirectory) {
    ScratchFolder scratch{"vantorel-install"};
    ASSERT_FALSE(scratch.path().empty());
    const fs::path prefix = scratch.path() / "prefix";
    std::string output;
    ASSERT_EQ(e2e::runCommand("",
                              {CMAKE_COMMAND_PATH, "--install", VANTOREL_BINARY_ROOT, "--prefix",
                               prefix.string()},
                              &output),
              0)
        << output;
    expectInstalledLayout(prefix);
    expectFirstFrame(prefix, "/", "installed_first_frame.png");
}

TEST(InstalledProgram, DebianPackageUnpacksRunsAndIsRemoved) {
    ScratchFolder scratch{"vantorel-install"};
    ASSERT_FALSE(scratch.path().empty());
    std::string output;
    const fs::path package = makePackage(scratch.path(), output);
    ASSERT_FALSE(package.empty()) << output;
    const std::string version = packageField(package, "Version");
    EXPECT_EQ(version.rfind(VANTOREL_VERSION "-", 0), 0u)
        << "the program's version and a Debian revision: " << version;
    EXPECT_EQ(package.filename().string(), "vantorel_" + version + "_amd64.deb");

    // Dependencies found from the shared libraries the program links, and
    // every one of them can be met here, whether or not some version of the
    // package is installed already.
    const std::string depends = packageField(package, "Depends");
    for (const char* library : {"libsdl2-2.0-0", "libepoxy0", "libfreetype6", "libfontconfig1",
                                "zlib1g", "libc6", "libstdc++6", "fonts-liberation2"}) {
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    }
    std::string simulation;
    EXPECT_EQ(e2e::runCommand("", aptGetInstallFile(package, true), &simulation), 0) << simulation;
    EXPECT_NE(simulation.find("Inst vantorel"), std::string::npos) << simulation;

    // Everything lives under /usr.
    std::string contents;
    ASSERT_EQ(e2e::runCommand("", {"dpkg-deb", "--contents", package.string()}, &contents), 0);
    std::istringstream lines(contents);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t path = line.find(" ./");
        ASSERT_NE(path, std::string::npos) << line;
        const std::string name = line.substr(path + 1);
        EXPECT_TRUE(name == "./" || name.rfind("./usr/", 0) == 0) << name;
    }

    const fs::path root = scratch.path() / "root";
    ASSERT_EQ(
        e2e::runCommand("", {"dpkg-deb", "--extract", package.string(), root.string()}, &output), 0)
        << output;
    expectInstalledLayout(root / "usr");
    expectFirstFrame(root / "usr", "/tmp", "package_first_frame.png");

    fs::remove_all(root);
    EXPECT_FALSE(fs::exists(root / "usr/bin/vantorel")) << "removed";
}

TEST(InstalledProgram, DebianPackageIsLintianCleanAndCarriesItsCopyrightAndChangelog) {
    ScratchFolder scratch{"vantorel-install"};
    ASSERT_FALSE(scratch.path().empty());
    std::string output;
    const fs::path package = makePackage(scratch.path(), output);
    ASSERT_FALSE(package.empty()) << output;

    // Every tag lintian knows, down to the pedantic ones; errors and warnings
    // fail the run, the rest are shown in the test's log.
    std::string report;
    const int status = e2e::runCommand(
        "",
        {"lintian", "--pedantic", "--display-info", "--fail-on", "error,warning", package.string()},
        &report);
    std::cout << "lintian:\n" << report;
    EXPECT_EQ(status, 0) << report;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
    }
    EXPECT_EQ(packageField(package, "Maintainer"),
              "The Vantorel developers <maintainers@vantorel.org>");

    const fs::path root = scratch.path() / "root";
    ASSERT_EQ(
        e2e::runCommand("", {"dpkg-deb", "--extract", package.string(), root.string()}, &output), 0)
        << output;
    const fs::path doc = root / "usr/share/doc/vantorel";

    // The machine-readable copyright file: the project's licence (the one in
    // LICENSE) and that of the image code built into the program.
    const std::string copyright = readFile(doc / "copyright");
    EXPECT_TRUE(copyright.starts_with(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        << copyright;
    const std::string licence = readFile(fs::path(VANTOREL_SOURCE_ROOT) / "LICENSE");
    EXPECT_NE(licence.find("Copyright (c) 2026 The Vantorel developers"), std::string::npos);
    EXPECT_NE(licence.find("Permission is hereby granted, free of charge"), std::string::npos);
    // clang-format off
    const char* const stanzas[] = {
        "Files: *\nCopyright: 2026 The Vantorel developers\nLicense: Expat\n",
        "Files: stb/stb_image.h stb/stb_image_write.h\n",
        "License: public-domain or Expat\n",
        "\nLicense: Expat\n Permission is hereby granted, free of charge",
        "\nLicense: public-domain\n This is free and unencumbered software",
    };
    // clang-format on
    for (const char* stanza : stanzas) {
        EXPECT_NE(copyright.find(stanza), std::string::npos) << stanza;
    }

    // The changelog, compressed without a name or time, its newest entry the
    // package's version.
    const std::string compressed = readFile(doc / "changelog.Debian.gz");
    ASSERT_GE(compressed.size(), 10u);
    EXPECT_EQ(compressed[3] & 0x08, 0) << "no file name stored";
    EXPECT_EQ(compressed.substr(4, 4), std::string(4, '\0')) << "no time stored";
    std::string changelog;
    ASSERT_EQ(
        e2e::runCommand("", {"gzip", "-dc", (doc / "changelog.Debian.gz").string()}, &changelog),
        0);
    EXPECT_TRUE(changelog.starts_with("vantorel (" + packageField(package, "Version") + ") "))
        << changelog;
}

// What dpkg records of the package on this machine.
struct PackageOnMachine {
    bool installed = false;
    std::string version;
    bool automatic = false; // installed only as another package's dependency
    std::string md5sums;    // of its files, as dpkg keeps them
};

PackageOnMachine packageOnMachine() {
    PackageOnMachine state;
    std::string status;
    if (e2e::runCommand(
            "", {"dpkg-query", "--show", "--showformat=${db:Status-Status} ${Version}", "vantorel"},
            &status) != 0) {
        return state;
    }
    std::istringstream words(status);
    std::string word;
    words >> word >> state.version;
    state.installed = word == "installed";
    if (!state.installed) {
        state.version.clear();
        return state;
    }
    std::string automatic;
    e2e::runCommand("", {"apt-mark", "showauto", "vantorel"}, &automatic);
    state.automatic = withoutTrailingSpace(automatic) == "vantorel";
    e2e::runCommand("", {"dpkg-query", "--control-show", "vantorel", "md5sums"}, &state.md5sums);
    return state;
}

const fs::path stateFolder = "/var/tmp/vantorel-package-test";

// Exclusive use of the machine's package database for this test, across
// processes: a lock file in a folder only root may write to.
class MachineLock {
  public:
    MachineLock() {
        for (int tries = 0; tries < 2400 && !refused_; ++tries) {
            if (tryToLock()) {
                return;
            }
            e2e::pause(0.1);
        }
    }
    // With nothing left to put back, the folder goes too: the machine keeps
    // no trace of the test. A run waiting on the removed file sees that it is
    // gone once it gets the lock, and makes a new one.
    ~MachineLock() {
        if (fd_ < 0) {
            return;
        }
        std::error_code error;
        if (!fs::exists(stateFolder / "state", error) && !error) {
            unlink(lockFile().c_str());
            rmdir(stateFolder.c_str());
        }
        close(fd_);
    }
    MachineLock(const MachineLock&) = delete;
    MachineLock& operator=(const MachineLock&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    static fs::path lockFile() { return stateFolder / "lock"; }

    bool tryToLock() {
        mkdir(stateFolder.c_str(), 0700);
        struct stat folder {};
        if (lstat(stateFolder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) ||
            folder.st_uid != 0 || (folder.st_mode & 0022) != 0) {
            refused_ = true; // not a folder that only root may change
            return false;
        }
        const int fd = open(lockFile().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        struct stat locked {};
        struct stat named {};
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &locked) != 0 ||
            lstat(lockFile().c_str(), &named) != 0 || locked.st_ino != named.st_ino ||
            locked.st_dev != named.st_dev) {
            close(fd);
            return false;
        }
        fd_ = fd;
        return true;
    }

    int fd_ = -1;
    bool refused_ = false;
};

// What the machine held before a test installed the package: written to the
// state folder before anything changes, and put back (then forgotten) when
// the restorer goes away, or by the next run when this one was cut short.
//   state file: "absent" or "installed", then "automatic" when it was, then
//   one "new NAME" line per package the installation brought along.
class MachineRestorer {
  public:
    static fs::path stateFile() { return stateFolder / "state"; }
    static fs::path savedPackage() { return stateFolder / "saved.deb"; }

    // Records what the machine holds now (the installed package saved with
    // dpkg-repack), and the packages that installing this file would add.
    bool record(const PackageOnMachine& before, const std::vector<std::string>& brought,
                std::string& output) {
        if (before.installed) {
            ScratchFolder repack{"vantorel-install"};
            if (e2e::runCommand("",
                                {"env", "-C", repack.path().string(), "dpkg-repack", "vantorel"},
                                &output) != 0) {
                return false;
            }
            for (const auto& entry : fs::directory_iterator(repack.path())) {
                if (entry.path().extension() == ".deb") {
                    fs::copy_file(entry.path(), savedPackage(),
                                  fs::copy_options::overwrite_existing);
                }
            }
            if (!fs::is_regular_file(savedPackage())) {
                return false;
            }
        }
        // Written whole beside its place, then renamed, so a record is never
        // half there.
        const fs::path partial = stateFile().string() + ".partial";
        std::ofstream state(partial, std::ios::trunc);
        state << (before.installed ? "installed\n" : "absent\n");
        if (before.automatic) {
            state << "automatic\n";
        }
        for (const std::string& name : brought) {
            state << "new " << name << "\n";
        }
        state.close();
        std::error_code error;
        if (state.fail()) {
            return false;
        }
        fs::rename(partial, stateFile(), error);
        armed_ = !error;
        return armed_;
    }

    // Puts back what a state file records; true when the machine is as it
    // was and the record is gone. Without a record there is nothing to do.
    static bool restoreRecorded(std::string& output) {
        std::ifstream in(stateFile());
        if (!in) {
            return true;
        }
        std::string kind;
        std::getline(in, kind);
        bool automatic = false;
        std::vector<std::string> brought;
        for (std::string line; std::getline(in, line);) {
            automatic = automatic || line == "automatic";
            if (line.starts_with("new ")) {
                brought.push_back(line.substr(4));
            }
        }
        bool ok = true;
        if (kind == "installed") {
            ok = e2e::runCommand("", aptGetInstallFile(savedPackage(), false), &output) == 0;
            if (ok && automatic) {
                ok = e2e::runCommand("", {"apt-mark", "auto", "vantorel"}, &output) == 0;
            }
        } else if (packageOnMachine().installed) {
            ok = e2e::runCommand("", aptGet({"remove", "--yes", "vantorel"}), &output) == 0;
        }
        if (ok && kind != "installed" && !brought.empty()) {
            std::vector<std::string> removal = {"remove", "--yes"};
            removal.insert(removal.end(), brought.begin(), brought.end());
            ok = e2e::runCommand("", aptGet(removal), &output) == 0;
        }
        if (ok) {
            std::error_code ignored;
            fs::remove(savedPackage(), ignored);
            fs::remove(stateFile(), ignored);
        }
        return ok;
    }

    ~MachineRestorer() {
        if (armed_) {
            std::string output;
            if (!restoreRecorded(output)) {
                ADD_FAILURE() << "the machine's earlier state was not restored (it is recorded in "
                              << stateFile() << "):\n"
                              << output;
            }
        }
    }

  private:
    bool armed_ = false;
};

// The packages other than vantorel that installing would add, from apt-get's
// simulation ("Inst NAME (VERSION ...)" for a package not yet installed).
std::vector<std::string> packagesBroughtAlong(const std::string& simulation) {
    std::vector<std::string> names;
    std::istringstream lines(simulation);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string verb;
        std::string name;
        std::string next;
        words >> verb >> name >> next;
        if (verb == "Inst" && name != "vantorel" && !next.starts_with("[")) {
            names.push_back(name);
        }
    }
    return names;
}

TEST(InstalledProgram, DebianPackageInstallsRunsAndLeavesTheMachineAsItFoundIt) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "installing on the machine needs root; the unpacked package is "
                        "checked by DebianPackageUnpacksRunsAndIsRemoved";
    }
    ScratchFolder scratch{"vantorel-install"};
    ASSERT_FALSE(scratch.path().empty());
    std::string output;
    const fs::path package = makePackage(scratch.path(), output);
    ASSERT_FALSE(package.empty()) << output;
    const std::string version = packageField(package, "Version");

    MachineLock lock;
    ASSERT_TRUE(lock.held()) << "no exclusive use of " << stateFolder;
    ASSERT_TRUE(MachineRestorer::restoreRecorded(output))
        << "a cut-short run's record could not be put back:\n"
        << output;
    const PackageOnMachine before = packageOnMachine();
    std::cout << "before: vantorel "
              << (before.installed ? "installed, version " + before.version : "not installed")
              << "\n";

    std::string simulation;
    ASSERT_EQ(e2e::runCommand("", aptGetInstallFile(package, true), &simulation), 0) << simulation;
    {
        MachineRestorer restorer;
        ASSERT_TRUE(restorer.record(before, packagesBroughtAlong(simulation), output)) << output;
        ASSERT_EQ(e2e::runCommand("", aptGetInstallFile(package, false), &output), 0) << output;
        const PackageOnMachine installed = packageOnMachine();
        EXPECT_TRUE(installed.installed);
        EXPECT_EQ(installed.version, version);
        EXPECT_EQ(e2e::runCommand("", {"dpkg", "--verify", "vantorel"}, &output), 0) << output;
        expectInstalledLayout("/usr");
        expectFirstFrame("/usr", "/tmp", "system_package_first_frame.png");
    }

    const PackageOnMachine after = packageOnMachine();
    EXPECT_EQ(after.installed, before.installed);
    EXPECT_EQ(after.version, before.version);
    EXPECT_EQ(after.automatic, before.automatic);
    EXPECT_EQ(after.md5sums, before.md5sums) << "the same files as before";
    if (before.installed) {
        EXPECT_EQ(e2e::runCommand("", {"dpkg", "--verify", "vantorel"}, &output), 0) << output;
    } else {
        EXPECT_FALSE(fs::exists("/usr/bin/vantorel"));
        EXPECT_FALSE(fs::exists("/usr/share/vantorel"));
        EXPECT_FALSE(fs::exists("/usr/share/doc/vantorel"));
    }
    EXPECT_FALSE(fs::exists(MachineRestorer::stateFile())) << "the record is gone";
}

} // namespace

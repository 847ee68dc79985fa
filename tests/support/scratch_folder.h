#pragma once
// Scratch places for tests: a fresh folder under the temporary folder, made
// with a counter and a random part in its name (never the process id, which
// is the same for every program under node), removed with everything in it
// when the test is done. Every test that makes files or folders makes them in
// one of these, so cases and programs run side by side never meet.
#include <filesystem>

class ScratchFolder {
  public:
    // The folder's name starts with stem (e.g. "vantorel-content"). path() is
    // empty when no folder could be made.
    explicit ScratchFolder(const char* stem);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The scratch folder of the running test program as a whole, for helpers that
// write files outside a fixture: made at the first call, removed when the
// program ends. Name the files for the running test when several cases write.
const std::filesystem::path& programScratchFolder();

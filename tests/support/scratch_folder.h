#pragma once
// A fresh folder under the temporary folder for one test, removed with
// everything in it when the test is done.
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

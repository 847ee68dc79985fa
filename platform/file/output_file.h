#pragma once
// A file written whole before it takes the name it was written for, so an
// existing file of that name is never cut short or left half-written. The
// file is made in the target's folder (a rename never crosses file systems),
// written, flushed to the disk, closed, and renamed over the target; a
// failure at any step is kept with its cause, and the target stays as it was.
// A target that is a symbolic link is resolved once (fixOutputTarget): the
// file it pointed to then is replaced, the link stays; the target's name is
// later written through the folder opened then, never through a link. Nothing is opened that could
// block (a FIFO named as the file being written is refused), and nothing is allocated after create.
#include <cstddef>
#include <cstdint>
#include <string>

struct FileIdentity;
namespace output_file_system {
struct Place;
}

// The name OutputFile::createBeside writes for target and suffix, so that it
// can be checked before anything is opened.
std::string besidePath(const char* target, const char* suffix);

// Resolves target once, for the rest of the run: a link at its name is
// followed (once, now), the folder of the file it names is opened and held,
// and every later OutputFile for target (the same spelling) writes into that
// folder under that name. So a link made or changed during the run cannot
// send a write anywhere else. Refused (false, with why) when the name is not
// a regular file or nothing yet, or its folder cannot be opened. A target
// never fixed is resolved by each OutputFile for it when it begins, for
// that file only.
bool fixOutputTarget(const char* target, std::string& why);
// Closes every fixed target's folder and forgets them and the protected files
// (while no OutputFile is in use): for tests, whose scratch folders can then
// be removed and whose files' identities are used again by later ones.
void forgetOutputTargets();
// A file the run reads (named as the program names it): no OutputFile
// replaces or empties it, whatever name reaches it during the run.
void protectFromOutput(const FileIdentity& identity, const std::string& name);

class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // An open file is discarded.
    ~OutputFile();

    // Either begins a new file; one still open is discarded first, and one
    // left closed after a failed commit stays where it is.
    // A new file of a name of its own beside target (for a screenshot).
    bool createTemporary(const char* target);
    // The file named target + suffix beside target, made or emptied (for a
    // recording, which leaves its frames under that name when it is killed).
    // Refused when that name is anything but a regular file or nothing.
    bool createBeside(const char* target, const char* suffix);

    // Appends every byte, or fails; after a failure nothing more is written.
    bool write(const void* bytes, std::size_t count);
    // Flushes and closes the file and renames it over the target. Refused
    // when the target has become something other than a regular file. On
    // failure the file stays under its own name, closed: discard or leave it.
    bool commit();
    // Flushes and closes the file, left under its own name.
    bool keep();
    // Closes the file if open and removes it.
    void discard();

    bool isOpen() const { return handle_ != closedHandle; }
    bool healthy() const { return error_.empty(); }
    // The file being written, and the name it will take.
    const std::string& path() const { return path_; }
    const std::string& target() const { return target_; }
    // Why the last step failed, in a few words (the system's text).
    const std::string& error() const { return error_; }

  private:
    static constexpr std::intptr_t closedHandle = -1;

    void forget();
    bool fail(const std::string& why);
    // Forgets the last file and finds target's place (fixing it now when it
    // was not); fails when the name there cannot be replaced.
    bool beginFor(const char* target, const char* suffix = nullptr);
    bool flushAndClose();

    std::intptr_t handle_ = closedHandle;
    bool owned_ = false;                               // the file at path_ is ours to remove
    const output_file_system::Place* place_ = nullptr; // the target's folder and name
    output_file_system::Place* ownPlace_ = nullptr;    // for a target never fixed: this file's own
    void releaseOwnPlace();
    std::string name_; // the file's name in that folder
    std::string path_;
    std::string target_;
    std::string error_;
};

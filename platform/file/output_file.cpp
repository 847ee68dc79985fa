// OutputFile's steps that are the same on every target; the system's calls
// are in output_file_posix.cpp and output_file_windows.cpp.
#include "platform/file/output_file.h"

#include "platform/file/file_identity.h"
#include "platform/file/output_file_system.h"

// Orders the steps of replacing a file around the system's own calls. beginFor drops the previous
// file and checks the target; commit closes the new file, checks the target again and renames. An
// empty refusal means the target may be replaced, and owned_ says whether path_ is still ours to
// remove.
std::string output_file_system::refusalOfTarget(const std::string& target) {
    const PathInfo info = inspectPath(target.c_str());
    switch (info.kind) {
    case PathKind::Missing:
    case PathKind::RegularFile:
        return {};
    case PathKind::Directory:
        return "it is a folder";
    case PathKind::OtherFile:
        return "it is not a regular file";
    case PathKind::Unreachable:
        return info.problem;
    }
    return {};
}

std::string besidePath(const char* target, const char* suffix) {
    return output_file_system::resolvedTarget(target) + suffix;
}

OutputFile::~OutputFile() {
    if (isOpen()) {
        discard();
    }
}

void OutputFile::forget() {
    if (isOpen()) {
        discard();
    }
    owned_ = false; // a file left after a failed commit stays
    error_.clear();
}

bool OutputFile::fail(const std::string& why) {
    // The first cause wins: when a flush fails and the close after it fails too, error_ keeps the
    // flush's reason.
    if (error_.empty()) {
        error_ = why;
    }
    return false;
}

bool OutputFile::beginFor(const char* target) {
    forget();
    target_ = output_file_system::resolvedTarget(target);
    if (const std::string refusal = output_file_system::refusalOfTarget(target_);
        !refusal.empty()) {
        return fail(refusal);
    }
    return true;
}

bool OutputFile::commit() {
    if (!flushAndClose()) {
        return false;
    }
    // A closed file without an error passes flushAndClose, so a second commit, or one after
    // discard, is stopped here.
    if (!owned_) {
        return fail("the file is not open");
    }
    if (const std::string refusal = output_file_system::refusalOfTarget(target_);
        !refusal.empty()) {
        return fail(refusal);
    }
    if (std::string why; !output_file_system::replace(path_, target_, why)) {
        return fail(why);
    }
    // The file now bears the target's name; a later discard must not remove whatever is at path_.
    owned_ = false;
    return true;
}

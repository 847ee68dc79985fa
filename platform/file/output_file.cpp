// OutputFile's steps that are the same on every target; the system's calls
// are in output_file_posix.cpp and output_file_windows.cpp.
#include "platform/file/output_file.h"

#include "platform/file/file_identity.h"
#include "platform/file/output_file_system.h"

#include <memory>
#include <vector>

namespace {

using output_file_system::NameKind;
using output_file_system::Place;

struct ProtectedFile {
    FileIdentity identity;
    std::string name;
};

// Filled at start-up, before the first frame: nothing is allocated later.
std::vector<std::unique_ptr<Place>> places;
std::vector<ProtectedFile> protectedFiles;

Place* placeOf(const char* target) {
    for (const std::unique_ptr<Place>& place : places) {
        if (place->spelling == target) {
            return place.get();
        }
    }
    return nullptr;
}

} // namespace

bool output_file_system::isProtected(const FileIdentity& identity, std::string& named) {
    for (const ProtectedFile& file : protectedFiles) {
        if (file.identity == identity) {
            named = file.name;
            return true;
        }
    }
    return false;
}

std::string output_file_system::refusalOfName(const Place& place, const std::string& name) {
    const NameInfo info = inspectName(place, name);
    switch (info.kind) {
    case NameKind::Missing:
        return {};
    case NameKind::RegularFile:
        if (std::string named; isProtected(info.identity, named)) {
            return "it is " + named + ", which the program reads";
        }
        // Its mode says it is not to be changed; a replacement would not keep it.
        return info.readOnly ? "it is read-only" : std::string();
    case NameKind::Link:
        return "it became a symbolic link after it was checked";
    case NameKind::Folder:
        return "it is a folder";
    case NameKind::OtherFile:
        return "it is not a regular file";
    case NameKind::Unreachable:
        return info.problem;
    }
    return {};
}

void protectFromOutput(const FileIdentity& identity, const std::string& name) {
    if (std::string named; !output_file_system::isProtected(identity, named)) {
        protectedFiles.push_back(ProtectedFile{identity, name});
    }
}

namespace {

// A target resolved now: its folder opened, a link at its name followed;
// nullptr with why when it cannot be written, folderFailed telling a folder
// that could not be opened from a name that cannot be written.
std::unique_ptr<Place> resolvePlace(const char* target, std::string& why, bool& folderFailed) {
    folderFailed = false;
    if (target == nullptr || target[0] == '\0') {
        why = "no path given";
        return nullptr;
    }
    auto place = std::make_unique<Place>();
    place->spelling = target;
    place->resolved = output_file_system::resolvedTarget(target);
    place->folderPath = output_file_system::folderOf(place->resolved);
    place->name = output_file_system::nameOf(place->resolved);
    place->folder = output_file_system::openFolder(place->folderPath, why);
    if (place->folder == -1) {
        folderFailed = true;
        return nullptr;
    }
    place->folderIdentity = output_file_system::identityOfFolder(place->folder);
    why = output_file_system::refusalOfName(*place, place->name);
    if (output_file_system::inspectName(*place, place->name).kind == NameKind::Link) {
        why = "it is a symbolic link to nothing"; // a link to a file was followed
    }
    if (!why.empty()) {
        output_file_system::closeFolder(place->folder);
        return nullptr;
    }
    return place;
}

} // namespace

bool fixOutputTarget(const char* target, std::string& why) {
    bool folderFailed = false;
    std::unique_ptr<Place> place = resolvePlace(target, why, folderFailed);
    if (place == nullptr) {
        return false;
    }
    // Another output of the run spelled otherwise (a link, "..") that is this file.
    for (const std::unique_ptr<Place>& other : places) {
        if (other->spelling != place->spelling && other->name == place->name &&
            other->folderIdentity == place->folderIdentity) {
            why = "it is the same file as " + other->spelling;
            output_file_system::closeFolder(place->folder);
            return false;
        }
    }
    if (Place* fixed = placeOf(target)) {
        output_file_system::closeFolder(fixed->folder); // fixed again: the newer holds
        *fixed = std::move(*place);
    } else {
        places.push_back(std::move(place));
    }
    return true;
}

void forgetOutputTargets() {
    for (const std::unique_ptr<Place>& place : places) {
        output_file_system::closeFolder(place->folder);
    }
    places.clear();
    protectedFiles.clear();
}

std::string besidePath(const char* target, const char* suffix) {
    const Place* place = placeOf(target);
    return (place != nullptr ? place->resolved : output_file_system::resolvedTarget(target)) +
           suffix;
}

OutputFile::~OutputFile() {
    if (isOpen()) {
        discard();
    }
    releaseOwnPlace();
}

void OutputFile::releaseOwnPlace() {
    if (ownPlace_ != nullptr) {
        output_file_system::closeFolder(ownPlace_->folder);
        delete ownPlace_;
        ownPlace_ = nullptr;
    }
    place_ = nullptr;
}

void OutputFile::forget() {
    if (isOpen()) {
        discard();
    }
    owned_ = false; // a file left after a failed commit stays
    error_.clear();
    releaseOwnPlace();
}

bool OutputFile::fail(const std::string& why) {
    // The first cause wins: when a flush fails and the close after it fails too, error_ keeps the
    // flush's reason.
    if (error_.empty()) {
        error_ = why;
    }
    return false;
}

bool OutputFile::beginFor(const char* target, const char* suffix) {
    forget();
    place_ = placeOf(target);
    if (place_ == nullptr) {
        std::string why;
        bool folderFailed = false;
        std::unique_ptr<Place> place = resolvePlace(target, why, folderFailed);
        if (place == nullptr) {
            target_ = target != nullptr ? target : "";
            // The file beside the target is the one named when its folder is missing.
            return fail(folderFailed && suffix != nullptr ? target_ + suffix + ": " + why : why);
        }
        ownPlace_ = place.release();
        place_ = ownPlace_;
    }
    target_ = place_->resolved;
    if (const std::string refusal = output_file_system::refusalOfName(*place_, place_->name);
        !refusal.empty()) {
        return fail(refusal);
    }
    return true;
}

bool OutputFile::commit() {
    if (!flushAndClose()) {
        return false;
    }
    if (!owned_ || place_ == nullptr) {
        return fail("the file is not open");
    }
    if (const std::string refusal = output_file_system::refusalOfName(*place_, place_->name);
        !refusal.empty()) {
        return fail(refusal);
    }
    if (std::string why; !output_file_system::replace(*place_, name_, place_->name, why)) {
        return fail(why);
    }
    owned_ = false;
    return true;
}

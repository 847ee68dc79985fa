// OutputFile on Windows: the target's folder held open (so it stays where it
// was when the target was fixed), files made in it with CreateFileW (never
// through a link: a name that is a reparse point is refused), written with WriteFile,
// flushed with FlushFileBuffers before the handle closes, and renamed over
// the target with MoveFileExW (replacing it, written through to the disk).
#include "platform/file/output_file.h"

#include "platform/file/output_file_system.h"
#include "platform/file/windows_text.h"

#include <windows.h>

namespace {

HANDLE asHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

std::string lastError() {
    return windows_text::errorText(GetLastError());
}

std::size_t lastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

std::wstring wideIn(const output_file_system::Place& place, const std::string& name) {
    return windows_text::widePath((place.folderPath + "\\" + name).c_str());
}

// Opens a file for writing without following a link (the reparse point
// itself would be opened, and is refused) and checks it is a disk file.
HANDLE openForWriting(const std::wstring& path, DWORD disposition, std::string& why) {
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD cause = GetLastError();
        const DWORD attributes = GetFileAttributesW(path.c_str());
        why = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
                  ? "it is a folder"
                  : windows_text::errorText(cause);
        return INVALID_HANDLE_VALUE;
    }
    BY_HANDLE_FILE_INFORMATION file{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &file) ||
        (file.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        CloseHandle(handle);
        why = (file.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? "it is a symbolic link"
                                                                     : "it is not a regular file";
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

} // namespace

// The file a target names: a link is followed to the file it points to; a
// target that does not exist yet is kept as given.
std::string output_file_system::resolvedTarget(const char* target) {
    const std::wstring wide = windows_text::widePath(target);
    const HANDLE handle =
        wide.empty()
            ? INVALID_HANDLE_VALUE
            : CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return target;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) { // a device has no final path
        CloseHandle(handle);
        return target;
    }
    std::wstring final(32768, L'\0');
    const DWORD length =
        GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
    CloseHandle(handle);
    if (length == 0 || length >= final.size()) {
        return target;
    }
    final.resize(length);
    // The \\?\ form names a local path; UNC paths come as \\?\UNC\server\...
    if (final.starts_with(L"\\\\?\\UNC\\")) {
        final = L"\\\\" + final.substr(8);
    } else if (final.starts_with(L"\\\\?\\")) {
        final = final.substr(4);
    }
    return windows_text::utf8(final.c_str());
}

std::string output_file_system::folderOf(const std::string& path) {
    const std::size_t slash = lastSeparator(path);
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string output_file_system::nameOf(const std::string& path) {
    const std::size_t slash = lastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder held open without FILE_SHARE_DELETE, so that it cannot be
// renamed, removed or replaced by a link while the run writes into it.
std::intptr_t output_file_system::openFolder(const std::string& folder, std::string& why) {
    const std::wstring wide = windows_text::widePath(folder.c_str());
    const HANDLE handle =
        wide.empty()
            ? INVALID_HANDLE_VALUE
            : CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        why = wide.empty() ? "the name is not valid UTF-8" : lastError();
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION file{};
    if (!GetFileInformationByHandle(handle, &file) ||
        (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        CloseHandle(handle);
        why = "its folder is not a folder";
        return -1;
    }
    return reinterpret_cast<std::intptr_t>(handle);
}

FileIdentity output_file_system::identityOfFolder(std::intptr_t folder) {
    BY_HANDLE_FILE_INFORMATION file{};
    if (!GetFileInformationByHandle(asHandle(folder), &file)) {
        return {};
    }
    return FileIdentity{file.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(file.nFileIndexHigh) << 32) |
                            file.nFileIndexLow};
}

void output_file_system::closeFolder(std::intptr_t folder) {
    if (folder != -1) {
        CloseHandle(asHandle(folder));
    }
}

// The name itself, a reparse point (a link) not followed; a device name
// ("NUL") opens the device, which is no disk file.
output_file_system::NameInfo output_file_system::inspectName(const Place& place,
                                                             const std::string& name) {
    NameInfo info;
    const HANDLE handle = CreateFileW(
        wideIn(place, name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD cause = GetLastError();
        info.kind = cause == ERROR_FILE_NOT_FOUND || cause == ERROR_PATH_NOT_FOUND
                        ? NameKind::Missing
                        : NameKind::Unreachable;
        info.problem = windows_text::errorText(cause);
        return info;
    }
    BY_HANDLE_FILE_INFORMATION file{};
    const bool known = GetFileInformationByHandle(handle, &file) != 0;
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    if (!known || type != FILE_TYPE_DISK) {
        info.kind = NameKind::OtherFile;
    } else if ((file.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        info.kind = NameKind::Link;
    } else if ((file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        info.kind = NameKind::Folder;
    } else {
        info.kind = NameKind::RegularFile;
        info.identity = FileIdentity{file.dwVolumeSerialNumber,
                                     (static_cast<std::uint64_t>(file.nFileIndexHigh) << 32) |
                                         file.nFileIndexLow};
        info.readOnly = (file.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    }
    return info;
}

bool OutputFile::createTemporary(const char* target) {
    if (!beginFor(target)) {
        return false;
    }
    // A name of this process's own, never one that exists already.
    const std::string stem = "." + place_->name + "." + std::to_string(GetCurrentProcessId()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name_ = stem + std::to_string(attempt);
        path_ = place_->folderPath + "\\" + name_;
        std::string why;
        const HANDLE handle = openForWriting(wideIn(*place_, name_), CREATE_NEW, why);
        if (handle != INVALID_HANDLE_VALUE) {
            handle_ = reinterpret_cast<std::intptr_t>(handle);
            owned_ = true;
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
            return fail(why);
        }
    }
    return fail("no free name for a temporary file beside it");
}

bool OutputFile::createBeside(const char* target, const char* suffix) {
    if (!beginFor(target, suffix)) {
        return false;
    }
    name_ = place_->name + suffix;
    path_ = place_->resolved + suffix;
    if (const output_file_system::NameInfo there = output_file_system::inspectName(*place_, name_);
        there.kind == output_file_system::NameKind::RegularFile) {
        std::string named;
        if (output_file_system::isProtected(there.identity, named)) {
            return fail(path_ + ": it is " + named + ", which the program reads");
        }
        if (there.readOnly) {
            return fail(path_ + ": it is read-only");
        }
    }
    std::string why;
    // Not truncated on opening: what the name holds is emptied only once it is
    // known to be a regular file of its own.
    const HANDLE handle = openForWriting(wideIn(*place_, name_), OPEN_ALWAYS, why);
    if (handle == INVALID_HANDLE_VALUE) {
        return fail(path_ + ": " + why);
    }
    if (!SetEndOfFile(handle)) {
        const std::string cause = lastError();
        CloseHandle(handle);
        return fail(path_ + ": " + cause);
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    owned_ = true;
    return true;
}

bool OutputFile::write(const void* bytes, std::size_t count) {
    if (!isOpen() || !healthy()) {
        return fail("the file is not open");
    }
    const auto* at = static_cast<const std::uint8_t*>(bytes);
    while (count > 0) {
        const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        DWORD n = 0;
        if (!WriteFile(asHandle(handle_), at, chunk, &n, nullptr)) {
            return fail(lastError());
        }
        if (n == 0) {
            return fail("nothing was written");
        }
        at += n;
        count -= n;
    }
    return true;
}

bool OutputFile::flushAndClose() {
    if (!isOpen()) {
        return healthy();
    }
    const HANDLE handle = asHandle(handle_);
    handle_ = closedHandle;
    if (!FlushFileBuffers(handle)) {
        fail(lastError());
    }
    if (!CloseHandle(handle)) {
        fail(lastError());
    }
    return healthy();
}

// MoveFileExW replaces a link at the new name rather than the file it points
// to; the folder is the one held open since the target was fixed.
bool output_file_system::replace(const Place& place, const std::string& from, const std::string& to,
                                 std::string& why) {
    if (!MoveFileExW(wideIn(place, from).c_str(), wideIn(place, to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        why = lastError();
        return false;
    }
    return true;
}

bool OutputFile::keep() {
    const bool flushed = flushAndClose();
    owned_ = false;
    return flushed;
}

void OutputFile::discard() {
    if (isOpen()) {
        CloseHandle(asHandle(handle_));
        handle_ = closedHandle;
    }
    if (owned_ && place_ != nullptr) {
        DeleteFileW(wideIn(*place_, name_).c_str());
    }
    owned_ = false;
}

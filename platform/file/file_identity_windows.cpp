// inspectPath on Windows: the attributes say whether anything is there and
// whether it is a folder; the identity (volume serial number and file index)
// comes from a handle opened for neither reading nor writing, which follows
// links, and whose type (GetFileType) tells a disk file from a device or pipe.
#include "platform/file/file_identity.h"

#include "platform/file/windows_text.h"

#include <windows.h>

PathInfo inspectPath(const char* path) {
    PathInfo info;
    if (path == nullptr || path[0] == '\0') {
        info.kind = PathKind::Unreachable;
        info.problem = "no path given";
        return info;
    }
    const std::wstring wide = windows_text::widePath(path);
    if (wide.empty()) {
        info.kind = PathKind::Unreachable;
        info.problem = "the name is not valid UTF-8";
        return info;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD cause = GetLastError();
        info.kind = cause == ERROR_FILE_NOT_FOUND || cause == ERROR_PATH_NOT_FOUND
                        ? PathKind::Missing
                        : PathKind::Unreachable;
        info.problem = windows_text::errorText(cause);
        return info;
    }
    const HANDLE handle =
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        info.kind = PathKind::Unreachable;
        info.problem = windows_text::errorText(GetLastError());
        return info;
    }
    BY_HANDLE_FILE_INFORMATION file{};
    const bool known = GetFileInformationByHandle(handle, &file) != 0;
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    if (known) {
        info.identity = FileIdentity{file.dwVolumeSerialNumber,
                                     (static_cast<std::uint64_t>(file.nFileIndexHigh) << 32) |
                                         file.nFileIndexLow};
    }
    if (type != FILE_TYPE_DISK || !known) {
        info.kind = PathKind::OtherFile;
    } else if ((file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        info.kind = PathKind::Directory;
    } else {
        info.kind = PathKind::RegularFile;
    }
    return info;
}

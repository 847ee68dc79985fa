#pragma once
// Checking the files a run is asked to write (the recording, the screenshots)
// before any window opens, so that a path that cannot be written is refused
// at once instead of blocking or destroying something later. Our own names:
// there is no Win32 call for it. Implemented in platform/sdl/ (where the
// content files are found) and by the fake platform.

enum class OutputFileKind { Screenshot, Recording };

// True when this run may write path: it names a regular file or nothing yet in
// a folder that exists, and it is none of the files the program reads (the
// content files, and the replay file replayPath when one is given), compared
// by file identity so that no other spelling (a link, "..") gets past. For a
// recording the same holds for PATH.partial, where it is written first.
// Nothing is opened, so a FIFO or a device is refused without waiting on it.
// Otherwise false, with one line on standard error naming the path and why.
bool CheckOutputFile(OutputFileKind kind, const char* path, const char* replayPath);

#pragma once
// Recording and replaying a session. While recording, the platform writes to a
// file everything that enters the program from outside, in the order the
// program takes it: the performance counter, the keyboard and mouse reads, the
// window system's messages (activation, size, close), and at each frame's end
// a checksum of the camera and settings the program computed. While
// replaying, the same calls are answered from the file instead (the input
// devices and the counter are replay implementations, chosen here at
// start-up), and each frame's checksum must match the recorded one.
// The file format is described in docs/session-files.md. Implemented in
// platform/session/ (and BeginSession in platform/sdl/).
#include <cstdint>

enum class SessionMode { Live, Record, Replay };

struct SessionRequest {
    SessionMode mode = SessionMode::Live;
    const char* path = nullptr;
    int clientWidth = 0; // the window's client size right after it was placed
    int clientHeight = 0;
};

enum class SessionState {
    Running,     // live, recording, or replaying with events left
    Finished,    // the replay has played its last frame
    Failed,      // the replay differs from the recording or cannot go on; said on standard error
    Interrupted, // the replay was ended before its last frame (ESC, the close box, a
                 // termination signal); said on standard error
};

// Opens the recording or the replay (nothing for Live) and checks a replay's
// header against this program: format version, content files, client size.
// On failure the reason is on standard error and the result is false.
bool BeginSession(const SessionRequest& request);

// Ends one frame: records the checksum, or compares it with the recorded one.
SessionState EndSessionFrame(std::uint64_t checksum);

SessionState CurrentSessionState();

// Frames ended since BeginSession.
int SessionFrameCount();

// Closes the recording or ends the replay; what the program reads after this
// (while it shuts down) is answered without the file. A recording is written
// into PATH.partial and takes the name PATH here, flushed to the disk; one
// that holds no frame is removed instead, so PATH keeps what it held. False
// when the recording could not be written whole (a write or the rename
// failed; said on standard error, and its frames stay in PATH.partial).
bool EndSession();

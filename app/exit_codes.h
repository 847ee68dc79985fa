#pragma once
// The program's exit codes, one for each way a run can end, so that a script,
// a launcher or a smoke test can tell the outcomes apart. The README, --help
// and the manual page list the same table.

// The run ended as asked: ESC, the close box, a termination signal, the frame
// limit, the last frame of a replay; or --help or --version answered.
inline constexpr int exitSuccess = 0;
// Start-up failed (no display, a content file missing or broken, no OpenGL 3.3
// device, the window could not be made, the session file could not be opened),
// a replay differs from its recording, the connection to the display was lost,
// or the answer to --help or --version could not be written.
inline constexpr int exitFailure = 1;
// The command line holds an unknown option or an option with a bad or missing
// value; nothing was started.
inline constexpr int exitUsage = 2;
// A replay was ended before its last frame (ESC, the close box, a signal).
inline constexpr int exitInterrupted = 3;
// A file the run was asked to write (a screenshot, the recording) could not be
// written whole.
inline constexpr int exitOutputFailed = 4;

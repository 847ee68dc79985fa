#pragma once
// The session in progress, as the platform's implementations see it: they pass
// what they read from the system through here while recording, and take what
// the file says instead while replaying.
#include "platform/dinput.h"
#include "platform/session.h"
#include "platform/session/session_format.h"
#include "platform/window.h"

#include <cstdint>

namespace session {

SessionMode mode();

// Starts writing a recording, or reading a replay whose header must match
// expected (format version, fingerprint, client and screen size). false with
// the reason on standard error.
bool beginRecording(const char* path, const FileHeader& header);
bool beginReplay(const char* path, const FileHeader& expected);

// The counter and its frequency: recorded and passed on, or replayed.
std::int64_t passCounter(std::int64_t live);
bool passFrequency(bool ok, std::int64_t& value);

// The DirectInput object of a replay; its devices answer from the file.
IDirectInput8A* createReplayDirectInput();
// A recording device around a real one (takes over the caller's reference).
IDirectInputDevice8A* recordingDevice(IDirectInputDevice8A* real, bool keyboard);

// Recording: the program took a message from the queue; fromWindowSystem says
// whether the window system delivered it (else the program posted it).
void recordTakenMessage(const MSG& message, bool fromWindowSystem);

enum class ReplayedMessage { None, FromWindowSystem, Posted };
// Replaying: what the program takes next from its queue. For FromWindowSystem
// the recorded message is in message (hwnd left to the caller).
ReplayedMessage takeReplayedMessage(MSG& message);
// Replaying: the program waits for a message; the recording must have one next.
void replayWaitsForMessage();
// Replaying: the user ended the replay before its last frame; how says by
// what ("ESC", "the close box", "a termination signal").
void interruptReplay(const char* how);

// For the replay and recording devices: the next replayed event, which must
// have this tag (else the replay fails and false); the writer while recording.
bool takeReplayed(EventTag tag, Event& event);
class SessionWriter;
SessionWriter* activeWriter();

// Back to Live, ending any recording as EndSession does (tests).
void resetSession();

} // namespace session

// The session in progress: the mode, the file being written or replayed, the
// frame count, and the stop of a replay at the first difference.
#include "platform/session/session_journal.h"

#include "platform/session/session_reader.h"
#include "platform/session/session_writer.h"

#include <cinttypes>
#include <cstdio>
#include <string_view>

namespace session {

namespace {

// The one session's state, replaced as a whole by resetSession. The mode stays Replay after a
// replay stops; it is the state that tells whether events are still served.
struct Journal {
    SessionMode mode = SessionMode::Live;
    SessionState state = SessionState::Running;
    // Counts ended frames, so messages print frames + 1 for the frame under way: 0 here reads as
    // frame 1.
    int frames = 0;
    // Tells an end of the file between two frames, which is normal, from one in the middle of a
    // frame, which is a difference.
    bool takenSinceFrameEnd = false; // replay: events taken in the frame under way
    // Running sum of the recorded differences. It starts at 0, so the first event brings the full
    // value: 1000, 16, 17 replay as 1000, 1016, 1033.
    std::int64_t replayedCounter = 0;
    bool script = false;        // replaying a synthesized script: no checksums to compare
    bool recordingLost = false; // the recording could not be written whole
};

Journal journal;
SessionWriter writer;
SessionReader reader;

// The phrases serve both halves of failReplay's message, what the program did and what the
// recording has. With no default case, a compiler can warn about a tag that lacks one; the last
// return covers values outside the enum.
const char* describe(EventTag tag) {
    switch (tag) {
    case EventTag::Counter:
        return "a performance counter read";
    case EventTag::Frequency:
        return "a counter frequency read";
    case EventTag::KeyboardRead:
        return "a keyboard read";
    case EventTag::MouseRead:
        return "a mouse read";
    case EventTag::KeyboardAcquire:
        return "a keyboard acquire";
    case EventTag::MouseAcquire:
        return "a mouse acquire";
    case EventTag::KeyboardUnacquire:
        return "a keyboard unacquire";
    case EventTag::MouseUnacquire:
        return "a mouse unacquire";
    case EventTag::WindowMessage:
        return "a window message";
    case EventTag::PostedMessage:
        return "a posted message";
    case EventTag::FrameEnd:
        return "the end of a frame";
    case EventTag::SessionEnd:
        return "the end of the session";
    }
    return "an unknown event";
}

// Reports just the first difference, since later ones would mostly follow from it. Leaving Running
// also makes replaying() false, so no further event is taken.
void failReplay(const char* what, const char* recorded) {
    if (journal.state == SessionState::Failed) {
        return;
    }
    journal.state = SessionState::Failed;
    std::fprintf(stderr, "vantorel: the replay stops at frame %d: %s where the recording has %s\n",
                 journal.frames + 1, what, recorded);
}

// No events left (or the clean end): a finished replay if the frame under way
// took nothing yet, a difference otherwise.
void runOutOfEvents(EventTag wanted) {
    if (journal.state != SessionState::Running) {
        return;
    }
    if (!journal.takenSinceFrameEnd) {
        journal.state = SessionState::Finished;
        return;
    }
    failReplay(describe(wanted), "no more events in this frame");
}

// The gate for taking events. Once it is false, passCounter repeats its last value, passFrequency
// reports failure and the devices give their fallback results.
bool replaying() {
    return journal.mode == SessionMode::Replay && journal.state == SessionState::Running;
}

// After a failed write the file ends at the last whole chunk: it stays under
// its partial name, and the target keeps what it held.
void stopRecording(const char* cause) {
    std::fprintf(stderr,
                 "vantorel: the recording stopped at frame %d: %s; the frames before it are "
                 "kept in %s\n",
                 journal.frames + 1, cause, writer.partialPath());
    writer.keep();
    // Makes EndSession return false later. The state is left alone, so the program itself runs on.
    journal.recordingLost = true;
}

// The end of a recording: a file with at least one frame takes its target's
// name; one without (start-up failed before the first frame) is removed, and
// the target keeps what it held.
void finishRecording() {
    // EndSession and resetSession come here in every mode; with no file open there is nothing to
    // finish.
    if (!writer.isOpen()) {
        return;
    }
    // Events without a completed frame count as nothing, since a replay refuses a file that has no
    // whole frame.
    if (journal.frames == 0) {
        writer.discard();
        return;
    }
    if (!writer.close()) {
        std::fprintf(stderr,
                     "vantorel: the recording could not be put in place: %s; its frames are "
                     "kept in %s\n",
                     writer.failure(), writer.partialPath());
        journal.recordingLost = true;
    }
}

} // namespace

SessionMode mode() {
    return journal.mode;
}

SessionWriter* activeWriter() {
    return journal.mode == SessionMode::Record && writer.isOpen() ? &writer : nullptr;
}

// Looks at the next event before consuming it, so on false the event stays in place and the
// caller's variable is unchanged.
bool takeReplayed(EventTag tag, Event& event) {
    if (!replaying()) {
        return false;
    }
    Event next;
    // Running out of events and the SessionEnd tag are treated alike, so a recording that was
    // never closed cleanly can still finish its replay.
    if (!reader.peek(next) || next.tag == EventTag::SessionEnd) {
        runOutOfEvents(tag);
        return false;
    }
    // Example: with 4 frames ended, a counter read that meets a KeyboardRead event stops the
    // replay at frame 5, "a performance counter read where the recording has a keyboard read".
    if (next.tag != tag) {
        failReplay(describe(tag), describe(next.tag));
        return false;
    }
    reader.next(event);
    journal.takenSinceFrameEnd = true;
    return true;
}

bool beginRecording(const char* path, const FileHeader& header) {
    // Ends an earlier recording before the single writer is opened again. The mode changes after
    // success, so a failed start leaves the session Live.
    resetSession();
    const char* error = nullptr;
    if (!writer.open(path, header, &error)) {
        std::fprintf(stderr, "vantorel: cannot record to %s: %s\n", path, error);
        return false;
    }
    journal.mode = SessionMode::Record;
    return true;
}

bool beginReplay(const char* path, const FileHeader& expected) {
    resetSession();
    if (!reader.load(path)) {
        std::fprintf(stderr, "vantorel: cannot replay %s: %s\n", path, reader.error());
        return false;
    }
    const FileHeader& h = reader.header();
    // Must be set before the fingerprint check, which scripts skip. The size check below still
    // applies to them.
    journal.script = (h.flags & scriptFlag) != 0;
    if (!journal.script && h.contentFingerprint != expected.contentFingerprint) {
        std::fprintf(stderr,
                     "vantorel: cannot replay %s: it was recorded with other content files "
                     "(fingerprint %016" PRIx64 ", these are %016" PRIx64 ")\n",
                     path, h.contentFingerprint, expected.contentFingerprint);
        return false;
    }
    if (h.clientWidth != expected.clientWidth || h.clientHeight != expected.clientHeight ||
        h.screenWidth != expected.screenWidth || h.screenHeight != expected.screenHeight) {
        std::fprintf(stderr,
                     "vantorel: cannot replay %s: it was recorded in a %ux%u window on a %ux%u "
                     "screen; here the window is %ux%u on a %ux%u screen\n",
                     path, h.clientWidth, h.clientHeight, h.screenWidth, h.screenHeight,
                     expected.clientWidth, expected.clientHeight, expected.screenWidth,
                     expected.screenHeight);
        return false;
    }
    // The string_view makes this a comparison of text; the bare arrays would compare as addresses.
    // Another version gets a note and no refusal, because the frame checksums will show whether
    // its results differ.
    if (std::string_view(h.programVersion) != expected.programVersion) {
        std::fprintf(stderr, "vantorel: note: %s was recorded by version %s, this is %s\n", path,
                     h.programVersion, expected.programVersion);
    }
    if (reader.frameCount() == 0) {
        std::fprintf(stderr,
                     "vantorel: cannot replay %s: it holds no whole frame (the recording ended "
                     "before its first frame was written)\n",
                     path);
        return false;
    }
    if (reader.droppedTornFrame()) {
        std::fprintf(stderr,
                     "vantorel: note: %s ends in a frame that was cut off; it is left out\n", path);
    }
    journal.mode = SessionMode::Replay;
    return true;
}

std::int64_t passCounter(std::int64_t live) {
    if (SessionWriter* w = activeWriter()) {
        w->counter(live);
        return live;
    }
    if (journal.mode != SessionMode::Replay) {
        return live;
    }
    Event event;
    // When no event can be taken the last value is repeated, so the replayed clock stands still
    // instead of jumping to the live counter.
    if (takeReplayed(EventTag::Counter, event)) {
        journal.replayedCounter += event.value;
    }
    return journal.replayedCounter;
}

bool passFrequency(bool ok, std::int64_t& value) {
    if (SessionWriter* w = activeWriter()) {
        w->frequency(ok, value);
        return ok;
    }
    if (journal.mode != SessionMode::Replay) {
        return ok;
    }
    Event event;
    // Unlike the counter, a frequency that cannot be replayed is reported as a failed call with
    // value 0.
    if (!takeReplayed(EventTag::Frequency, event)) {
        value = 0;
        return false;
    }
    value = event.value;
    return event.ok;
}

void recordTakenMessage(const MSG& message, bool fromWindowSystem) {
    SessionWriter* w = activeWriter();
    if (w == nullptr) {
        return;
    }
    if (fromWindowSystem) {
        w->windowMessage(message.message, message.wParam, message.lParam);
    } else {
        // A posted message is recorded as a bare tag: the replaying program posts its own again,
        // and the recording fixes just the moment it is taken.
        w->postedMessage();
    }
}

ReplayedMessage takeReplayedMessage(MSG& message) {
    Event next;
    // None is no failure. It also covers a next event that is not a message, which means the
    // program found no message at this point of the recording.
    if (!replaying() || !reader.peek(next)) {
        return ReplayedMessage::None;
    }
    if (next.tag == EventTag::WindowMessage) {
        // The peek has already matched the tag; this call consumes the event and marks the frame
        // as begun. Passing next as the output is fine because takeReplayed peeks into its own
        // local.
        takeReplayed(EventTag::WindowMessage, next);
        message.message = next.message;
        message.wParam = static_cast<WPARAM>(next.wParam);
        message.lParam = static_cast<LPARAM>(next.lParam);
        return ReplayedMessage::FromWindowSystem;
    }
    if (next.tag == EventTag::PostedMessage) {
        takeReplayed(EventTag::PostedMessage, next);
        // message is left as it was; the caller must get the contents from the program's own
        // posted messages.
        return ReplayedMessage::Posted;
    }
    return ReplayedMessage::None;
}

void replayWaitsForMessage() {
    Event next;
    if (!replaying()) {
        return;
    }
    // Consumes nothing: it checks that a message can end the wait. With none next, the program
    // would wait for something the file cannot deliver.
    if (!reader.peek(next) || next.tag == EventTag::SessionEnd) {
        runOutOfEvents(EventTag::WindowMessage);
        return;
    }
    if (next.tag != EventTag::WindowMessage && next.tag != EventTag::PostedMessage) {
        failReplay("a wait for a message", describe(next.tag));
    }
}

void interruptReplay(const char* how) {
    // A replay that has finished or failed keeps that state, so closing the window afterwards does
    // not turn it into an interruption.
    if (replaying()) {
        journal.state = SessionState::Interrupted;
        std::fprintf(stderr, "vantorel: the replay was ended by %s at frame %d of %d\n", how,
                     journal.frames + 1, reader.frameCount());
    }
}

void resetSession() {
    // Must come before the journal is cleared: finishRecording reads the frame count, and a count
    // of 0 would make it discard a good recording.
    finishRecording();
    journal = Journal{};
}

} // namespace session

using namespace session;

SessionState EndSessionFrame(std::uint64_t checksum) {
    if (SessionWriter* w = activeWriter()) {
        w->frameEnd(checksum);
        // The writer's health is looked at once per frame, here, so trouble with an event written
        // earlier in the frame is reported at its end.
        if (!w->healthy()) {
            stopRecording(w->failure());
        }
    } else if (journal.mode == SessionMode::Replay && journal.state == SessionState::Running) {
        Event event;
        // takeReplayed stands first so that a script's FrameEnd is consumed too, although its
        // checksum is not compared.
        if (takeReplayed(EventTag::FrameEnd, event) && !journal.script &&
            event.checksum != checksum) {
            char what[96];
            char recorded[64];
            std::snprintf(what, sizeof what, "the camera and settings checksum %016" PRIx64,
                          checksum);
            std::snprintf(recorded, sizeof recorded, "%016" PRIx64, event.checksum);
            failReplay(what, recorded);
        }
        journal.takenSinceFrameEnd = false;
        Event next;
        // Looks ahead so that the last frame itself returns Finished: with 3 recorded frames the
        // third call does, before the program starts a fourth and finds no events.
        if (journal.state == SessionState::Running &&
            (!reader.peek(next) || next.tag == EventTag::SessionEnd)) {
            journal.state = SessionState::Finished;
        }
    }
    // Counted last because the failure messages above add 1 to the frames already ended. Live
    // frames count as well.
    ++journal.frames;
    return journal.state;
}

SessionState CurrentSessionState() {
    return journal.state;
}

int SessionFrameCount() {
    return journal.frames;
}

bool EndSession() {
    finishRecording();
    // What the program reads while it shuts down is no longer part of the replay.
    if (journal.state == SessionState::Running) {
        // Failed and Interrupted are kept. The mode stays Replay, so later counter reads repeat
        // the last replayed value and do not switch to the live one.
        journal.state = SessionState::Finished;
    }
    return !journal.recordingLost;
}

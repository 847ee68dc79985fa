// The fake platform's session start, output check and screenshot: a live run
// starts without a trace (so call orders stay as they were); recording and
// replaying need the real platform and are refused; every output file is
// allowed without a trace; a screenshot is only logged. Like the real start,
// each one first resets the session journal, so a run that follows an ended
// one in the same process starts from frame 0 with its loop running.
#include "platform/fake/call_log.h"
#include "platform/output_files.h"
#include "platform/screenshot.h"
#include "platform/session.h"
#include "platform/session/session_journal.h"

#include <string>

bool BeginSession(const SessionRequest& request) {
    session::resetSession();
    if (request.mode == SessionMode::Live) {
        return true;
    }
    fake::record(std::string("BeginSession(") +
                 (request.mode == SessionMode::Record ? "record" : "replay") + ")");
    return false;
}

bool CheckOutputFile(OutputFileKind /*kind*/, const char* /*path*/, const char* /*replayPath*/) {
    return true;
}

HRESULT SaveBackBufferToPng(IDirect3DDevice9* /*device*/, const char* path) {
    fake::record(std::string("SaveBackBufferToPng(") + (path != nullptr ? path : "null") + ")");
    return S_OK;
}

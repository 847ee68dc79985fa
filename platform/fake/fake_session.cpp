// The fake platform's session start, output check and screenshot: a live run
// starts without a trace (so call orders stay as they were); recording and
// replaying need the real platform and are refused; every output file is
// allowed without a trace; a screenshot is only logged.
#include "platform/fake/call_log.h"
#include "platform/output_files.h"
#include "platform/screenshot.h"
#include "platform/session.h"

#include <string>

bool BeginSession(const SessionRequest& request) {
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

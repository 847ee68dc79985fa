// BeginSession: the header this program would write (format and program
// version, window and screen size, the fingerprint of its content files),
// then the recording or the replay opened against it.
#include "platform/sdl/content_fingerprint.h"
#include "platform/session.h"
#include "platform/session/session_journal.h"

#include <algorithm>
#include <cstdio>

namespace {

std::uint16_t clampToField(int v) {
    return static_cast<std::uint16_t>(std::clamp(v, 0, 0xFFFF));
}

} // namespace

bool BeginSession(const SessionRequest& request) {
    session::resetSession();
    if (request.mode == SessionMode::Live) {
        return true;
    }
    session::FileHeader header;
    header.formatVersion = session::formatVersion;
    header.clientWidth = clampToField(request.clientWidth);
    header.clientHeight = clampToField(request.clientHeight);
    header.screenWidth = clampToField(GetSystemMetrics(SM_CXSCREEN));
    header.screenHeight = clampToField(GetSystemMetrics(SM_CYSCREEN));
    header.contentFingerprint = content_files::fingerprint();
    std::snprintf(header.programVersion, sizeof header.programVersion, "%s", VANTOREL_VERSION);
    return request.mode == SessionMode::Record ? session::beginRecording(request.path, header)
                                               : session::beginReplay(request.path, header);
}

// The entry point: the window class, the window, start-up, the message loop and
// shut-down.
#include "app/win_main.h"

#include "app/exit_codes.h"
#include "app/frame_checksum.h"
#include "app/frame_statistics.h"
#include "app/frame_timer.h"
#include "app/frame_update.h"
#include "app/hud_status.h"
#include "app/main_window.h"
#include "app/processor_binding.h"
#include "app/run_options.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/window_procedure.h"
#include "app/window_resize.h"
#include "platform/output_files.h"
#include "platform/screenshot.h"
#include "platform/session.h"
#include "render/device.h"
#include "render/effect_parameters.h"
#include "render/frame.h"

#include <cstdio>

namespace {

inline constexpr const char* windowClassName = "D3D9WindowClass";

WNDCLASSEXA makeWindowClass(HINSTANCE instance) {
    WNDCLASSEXA windowClass;
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = windowClassName;
    windowClass.hIconSm = nullptr;
    return windowClass;
}

// One active pass: time, update, then draw unless a needed reset failed.
void runFramePass() {
    const float elapsedSeconds = FrameTimer::elapsedSeconds();
    updateFrame(elapsedSeconds);
    followWindowResize();
    if (device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET && !resetDevice()) {
        return;
    }
    renderFrame(mainWindow, gatherHudStatus());
}

// The start-up scene, drawn once when the loop would first wait for the window
// to be activated. A Wayland compositor shows a window only once it has drawn,
// and activates only a window it shows. It is not a frame: no input is read, no
// time is taken, and the session and the statistics do not count it.
void drawFirstPicture() {
    updateFloorEffectParameters();
    updateModelEffectParameters();
    renderFrame(mainWindow, gatherHudStatus());
}

// True once a screenshot of this run could not be written (said on standard
// error by SaveBackBufferToPng).
bool screenshotLost = false;

// The start of a run's files: none lost yet, and the files the run is asked to
// write checked before any window (each refusal one line on standard error).
bool startOutputFiles() {
    screenshotLost = false;
    const char* replayPath =
        runOptions.mode == SessionMode::Replay ? runOptions.sessionPath.c_str() : nullptr;
    bool allowed = true;
    if (runOptions.mode == SessionMode::Record) {
        allowed =
            CheckOutputFile(OutputFileKind::Recording, runOptions.sessionPath.c_str(), nullptr);
    }
    for (const ScreenshotRequest& request : runOptions.screenshots) {
        allowed = CheckOutputFile(OutputFileKind::Screenshot, request.path.c_str(), replayPath) &&
                  allowed;
    }
    return allowed;
}

// After a frame: the session's checksum, the screenshots asked for this frame,
// the frame's real time. False when the run ends here: the frame limit is
// reached or the replay has ended.
bool finishFrame() {
    const SessionState state = EndSessionFrame(frameChecksum());
    const int frame = SessionFrameCount();
    for (const ScreenshotRequest& request : runOptions.screenshots) {
        if (request.frame == frame && state != SessionState::Failed &&
            FAILED(SaveBackBufferToPng(device, request.path.c_str()))) {
            screenshotLost = true;
        }
    }
    countFrameTime();
    return state == SessionState::Running &&
           (runOptions.frameLimit == 0 || frame < runOptions.frameLimit);
}

// The exit code of a run that ends without WM_QUIT: a replay that differs, or
// one ended before its last frame, has its own.
int exitCodeOfSession() {
    switch (CurrentSessionState()) {
    case SessionState::Failed:
        return exitFailure;
    case SessionState::Interrupted:
        return exitInterrupted;
    case SessionState::Running:
    case SessionState::Finished:
        break;
    }
    return exitSuccess;
}

// A file the run was asked to write and could not is worse than an
// interrupted replay, and less than a run that failed outright.
int withFilesWritten(int exitCode, bool recordingWritten) {
    const bool lost = screenshotLost || !recordingWritten;
    return lost && exitCode != exitFailure ? exitOutputFailed : exitCode;
}

// Frames back to back while the window is active, asleep in WaitMessage while
// it is not. Returns the exit code that WM_QUIT carries, or that of the end of
// the run (frame limit, the replay's last frame or its first difference).
int runMessageLoop() {
    MSG message;
    bool drawn = false;
    startFrameStatistics();
    for (;;) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return static_cast<int>(message.wParam);
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (CurrentSessionState() != SessionState::Running) {
            return exitCodeOfSession();
        }
        if (windowActive) {
            runFramePass();
            drawn = true;
            if (!finishFrame()) {
                return exitCodeOfSession();
            }
        } else {
            if (!drawn) {
                drawFirstPicture();
                drawn = true;
            }
            WaitMessage();
            skipFrameTime(); // the wait is not part of the next frame
        }
    }
}

void printFrameStatistics() {
    if (runOptions.stats != StatsFormat::None) {
        std::printf("%s\n", frameStatisticsText(runOptions.stats).c_str());
        std::fflush(stdout);
    }
}

} // namespace

int WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, char* /*commandLine*/,
            int showCommand) {
    if (!startOutputFiles()) {
        return exitFailure;
    }
    const WNDCLASSEXA windowClass = makeWindowClass(instance);
    if (!RegisterClassExA(&windowClass)) {
        return exitFailure;
    }
    mainWindow = createMainWindow(windowClass);
    if (mainWindow == nullptr) {
        return exitFailure;
    }
    bindToFirstProcessor();
    const SessionRequest session{runOptions.mode, runOptions.sessionPath.c_str(), clientWidth,
                                 clientHeight};
    if (!BeginSession(session)) {
        DestroyWindow(mainWindow);
        UnregisterClassA(windowClassName, instance);
        return exitFailure;
    }
    if (!initApplication()) {
        EndSession();
        shutdownApplication();
        UnregisterClassA(windowClassName, instance);
        return exitFailure;
    }
    ShowWindow(mainWindow, showCommand);
    UpdateWindow(mainWindow);
    const int loopExitCode = runMessageLoop();
    const int exitCode = withFilesWritten(loopExitCode, EndSession());
    printFrameStatistics();
    shutdownApplication();
    UnregisterClassA(windowClassName, instance);
    return exitCode;
}

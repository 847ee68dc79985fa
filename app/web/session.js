'use strict';
// The page's side of session files (docs/session-files.md), apart from the
// page's own script:
//   ?replay=FILE  the page takes the recording's screen size as its own, so
//                 the program sizes the canvas's drawing buffer to the
//                 recording's window (half that screen, as on the desktop),
//                 and the picture is stretched to fill the browser window.
//   ?record       the program records to /session.vses; when the demo ends
//                 (ESC, or the "Save the session" button) the browser
//                 downloads it as vantorel-session.vses.
window.vantorelSession = (function () {
  // The header's sizes: magic (8 bytes), format version and flags (2 each),
  // then the client's and the screen's width and height, 16-bit little-endian.
  function recordedSizes(bytes) {
    if (bytes.byteLength < 20) {
      return null;
    }
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const field = (offset) => view.getUint16(offset, true);
    return { clientWidth: field(12), clientHeight: field(14),
             screenWidth: field(16), screenHeight: field(18) };
  }

  // The program reads the screen's size from window.screen when it starts.
  function pretendScreen(width, height) {
    for (const [name, value] of [['width', width], ['height', height],
                                 ['availWidth', width], ['availHeight', height]]) {
      Object.defineProperty(window.screen, name, { configurable: true, get: () => value });
    }
  }

  // Before the program starts, with the recording's bytes: the window is
  // then half the recording's screen, as it was when it was recorded, and the
  // stage stretches that drawing buffer over its area (page_canvas.js leaves
  // the canvas's size to the program from here on).
  function adoptRecording(bytes, Module) {
    const sizes = recordedSizes(bytes);
    if (!sizes || sizes.screenWidth === 0 || sizes.screenHeight === 0) {
      return; // the program refuses the file with its own message
    }
    pretendScreen(sizes.screenWidth, sizes.screenHeight);
    Module.canvasFollowsStage = false;
    delete Module.canvasPixelSize;
  }

  function download(bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = 'vantorel-session.vses';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // An ESC key event as the keyboard sends it to the canvas, where the
  // program listens (the constructor leaves the legacy keyCode at 0, which
  // the program's keyboard reads).
  function pressEscape(type) {
    const event = new KeyboardEvent(type, { key: 'Escape', code: 'Escape', bubbles: true,
                                            cancelable: true });
    Object.defineProperty(event, 'keyCode', { get: () => 27 });
    Object.defineProperty(event, 'which', { get: () => 27 });
    document.getElementById('canvas').dispatchEvent(event);
  }

  // Sets Module up to record; the "Save the session" button ends the demo as
  // ESC does, and the recording is downloaded when the program has closed it.
  // The window is then half the browser's screen, as the desktop's is, and
  // stretched over the stage: a desktop program on a screen of that size
  // opens the same window and replays the file.
  function startRecording(Module, showMessage) {
    Module.arguments = Module.arguments.concat(['--record', '/session.vses']);
    Module.canvasFollowsStage = false;
    const button = document.getElementById('save-session');
    button.hidden = false;
    button.addEventListener('click', function () {
      button.disabled = true;
      pressEscape('keydown');
      setTimeout(() => pressEscape('keyup'), 250); // held over a few frames, as a real press
    });
    const onExit = Module.onExit;
    Module.onExit = function (code) {
      Module.exitCode = code; // for the page's tests, as with ?replay
      button.hidden = true;
      let bytes = null;
      try {
        bytes = (window.FS || Module.FS).readFile('/session.vses');
      } catch (e) {
        showMessage('Vantorel', 'The demo ended without a whole recording to save.', true);
      }
      if (bytes) {
        Module.recordedSession = bytes;
        download(bytes);
      }
      onExit(code);
    };
  }

  return { recordedSizes, adoptRecording, startRecording };
})();

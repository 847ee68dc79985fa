'use strict';
// How the program's end is said in the page: its exit code, what the code
// means, and the last line it wrote to standard error (a refused replay's
// reason, "the replay stops at frame N ...", "the replay was ended by ESC
// ..."), which otherwise only the browser's console would show. The codes are
// the desktop's (app/exit_codes.h). Module.exitCode and Module.lastMessageLine
// keep them for the page's tests and the benchmark.
(function () {
  const meanings = {
    1: 'it could not start or failed',
    2: 'an option was refused',
    3: 'the replay was ended before its last frame',
    4: 'a file it was asked to write could not be written whole',
  };

  function endingText(code, replaying) {
    const meaning = replaying && code === 1 ? ' (the replay was refused, or it differs from ' +
      'its recording)' : meanings[code] ? ' (' + meanings[code] + ')' : '';
    const said = code === 0 ? 'The demo has ended (exit code 0)'
      : 'The demo ended with exit code ' + code + meaning;
    return said + '. Reload the page to start it again.';
  }

  // Wraps the Module's printErr, onExit and onAbort (any set before are still
  // called); `showMessage(caption, text, isError)` puts a line in the page,
  // and `shownText()` is what the page says already (a message box's text
  // also goes to standard error, and is not repeated).
  function sayEndings(Module, showMessage, shownText) {
    const printErr = Module.printErr || function () {};
    const onExit = Module.onExit;
    const onAbort = Module.onAbort;
    Module.printErr = function (text) {
      const line = String(text).trim();
      if (line !== '') {
        Module.lastMessageLine = line;
      }
      printErr(text);
    };
    Module.onExit = function (code) {
      Module.exitCode = code;
      Module.programEnded = true;
      const last = Module.lastMessageLine;
      if (last && !shownText().includes(last)) {
        showMessage('', last, code !== 0 && code !== 3);
      }
      const replaying = (Module.arguments || []).includes('--replay');
      showMessage('Vantorel', endingText(code, replaying), code !== 0 && code !== 3);
      if (onExit) {
        onExit(code);
      }
    };
    Module.onAbort = function (what) {
      Module.programEnded = true;
      console.log('vantorel: aborted: ' + what);
      showMessage('Vantorel', 'The demo stopped on an internal error (the browser\'s console ' +
        'has its details). Reload the page to start it again.', true);
      if (onAbort) {
        onAbort(what);
      }
    };
  }

  window.VantorelPage = Object.assign(window.VantorelPage || {}, { sayEndings, endingText });
})();

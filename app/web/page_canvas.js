'use strict';
// The canvas as the page's visitors meet it (index.html calls
// vantorelAttachCanvas(Module) before the program loads):
//
// - Size: the canvas fills the stage, the page's area under the bar, and the
//   program draws at the stage's CSS size times devicePixelRatio, scaled down
//   to at most pixelBudget pixels (phones and sharp screens have more pixels
//   than the software renderers of the tests, or a phone's GPU, draw at a
//   steady rate). The size is offered in Module.canvasPixelSize ({width,
//   height, ratio}); the program follows it (platform/sdl/page_area_web.cpp)
//   through WM_SIZE and its device reset, and draws its text at the ratio
//   (smaller where the help page would not fit), as its start found it.
// - A lost WebGL context: the loss is accepted (preventDefault), so that the
//   browser restores the context; the program meanwhile finds its device lost
//   and rebuilds it once the context is back. The page says so meanwhile.
// - Keyboard: the program's keys go to the canvas only while it has the
//   focus; Tab, F5, F11 and Ctrl+R are left to the browser. Only a press on
//   the canvas (a click or a tap) locks the pointer.
// - Full screen left by the browser (ESC, F11) while the program holds it is
//   the program's own change back: the page presses its Alt+Enter for it.
(function () {
  // 1920 x 1080: a 1280 x 720 window at devicePixelRatio 1.5, a phone of
  // 390 x 844 CSS pixels at 2.1 of its 3.
  const pixelBudget = 1920 * 1080;
  const lostMessage = 'The graphics device was lost; waiting for it to come back';

  // The help page's extent at 96 dots per inch (its longest line, its lines):
  // on a canvas smaller than that the text is drawn smaller, down to
  // smallestTextScale of the screen's density, so the page still fits.
  const helpPageSize = { width: 380, height: 450 };
  const smallestTextScale = 0.75;

  // The drawing-buffer size for a stage of cssWidth x cssHeight, the pixel
  // ratio it is drawn at, and the text's scale (pixels per 1/96 inch).
  function drawingBufferSize(cssWidth, cssHeight, devicePixelRatio) {
    let ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const pixels = cssWidth * cssHeight * ratio * ratio;
    if (pixels > pixelBudget) {
      ratio *= Math.sqrt(pixelBudget / pixels);
    }
    const width = Math.max(1, Math.floor(cssWidth * ratio));
    const height = Math.max(1, Math.floor(cssHeight * ratio));
    const fitting = Math.min(width / helpPageSize.width, height / helpPageSize.height);
    const textScale = Math.max(smallestTextScale * ratio, Math.min(ratio, fitting));
    return { width: width, height: height, ratio: ratio, textScale: textScale };
  }

  function followStageSize(Module, stage) {
    function measure() {
      if (Module.canvasFollowsStage === false) {
        return; // a recording's window is half the screen, as on the desktop (session.js)
      }
      const box = stage.getBoundingClientRect();
      Module.canvasPixelSize = drawingBufferSize(Math.max(1, Math.floor(box.width)),
                                                 Math.max(1, Math.floor(box.height)),
                                                 window.devicePixelRatio);
    }
    measure();
    new ResizeObserver(measure).observe(stage);
    // A new pixel ratio (browser zoom, another screen) changes no CSS size.
    function watchRatio() {
      const query = window.matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)');
      query.addEventListener('change', function () {
        measure();
        watchRatio();
      }, { once: true });
    }
    watchRatio();
  }

  function waitThroughContextLoss(canvas, notice) {
    canvas.addEventListener('webglcontextlost', function (event) {
      event.preventDefault(); // without it the browser never restores the context
      notice.textContent = lostMessage;
      notice.hidden = false;
      canvas.style.opacity = '0'; // the stage's black, not the browser's lost-canvas picture
    });
    canvas.addEventListener('webglcontextrestored', function () {
      notice.hidden = true;
      canvas.style.opacity = '';
    });
  }

  function browserKey(event) {
    return event.key === 'Tab' || event.key === 'F5' || event.key === 'F11' ||
           ((event.ctrlKey || event.metaKey) && (event.code === 'KeyR'));
  }

  function shareTheKeyboard(canvas) {
    // The program listens on the canvas (SDL_EMSCRIPTEN_KEYBOARD_ELEMENT): a
    // key it never sees keeps its default action.
    for (const type of ['keydown', 'keyup', 'keypress']) {
      window.addEventListener(type, function (event) {
        if (event.isTrusted && browserKey(event)) {
          event.stopImmediatePropagation();
        }
      }, true);
    }
    let pressed = false;
    canvas.addEventListener('pointerdown', function () {
      pressed = true;
      canvas.focus();
    }, true);
    window.addEventListener('pointerup', function () { pressed = false; }, true);
    window.addEventListener('pointercancel', function () { pressed = false; }, true);
    // SDL asks for the lock when the program takes the mouse, and emscripten
    // would grant it at the next key press; only a press on the canvas may.
    const requestLock = canvas.requestPointerLock;
    canvas.requestPointerLock = function () {
      if (pressed) {
        return requestLock.apply(canvas, arguments);
      }
      return undefined;
    };
    canvas.focus();
  }

  function pressAltEnter(canvas) {
    const keys = [['keydown', 'Alt', 'AltLeft', 18], ['keydown', 'Enter', 'Enter', 13],
                  ['keyup', 'Enter', 'Enter', 13], ['keyup', 'Alt', 'AltLeft', 18]];
    for (const [type, key, code, keyCode] of keys) {
      canvas.dispatchEvent(new KeyboardEvent(type, {
        key: key, code: code, keyCode: keyCode, which: keyCode, bubbles: true, cancelable: true,
        altKey: !(type === 'keyup' && key === 'Alt') }));
    }
  }

  function followBrowserFullScreen(Module, canvas) {
    document.addEventListener('fullscreenchange', function () {
      if (document.fullscreenElement) {
        return;
      }
      // The program leaves full screen before the browser says it has; give
      // it two frames to have said so.
      requestAnimationFrame(function () {
        requestAnimationFrame(function () {
          if (Module.windowFullScreen && !document.fullscreenElement) {
            pressAltEnter(canvas);
          }
        });
      });
    });
  }

  window.vantorelAttachCanvas = function (Module) {
    const canvas = Module.canvas;
    followStageSize(Module, document.getElementById('stage'));
    waitThroughContextLoss(canvas, document.getElementById('device-lost'));
    shareTheKeyboard(canvas);
    followBrowserFullScreen(Module, canvas);
    Module.preRun = [].concat(Module.preRun || [], function () {
      ENV.SDL_EMSCRIPTEN_KEYBOARD_ELEMENT = '#canvas';
    });
  };
  window.vantorelDrawingBufferSize = drawingBufferSize;
})();

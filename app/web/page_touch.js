'use strict';
// Touch screens: what the mouse and the keyboard do, by hand. One finger on
// the picture turns the view as the mouse does (SDL makes mouse motion of
// it). Two fingers are the page's: spreading or pinching them zooms in Orbit
// as the wheel does, and moving them together moves the camera as the
// movement keys do (up W, down S, left A, right D). A small overlay, shown on
// touch screens only, has the keys 1 to 4, H, P, T and M and a movement pad
// (W, A, S, D, E, Q). Every key is a key event on the canvas, which the
// program's keyboard takes as it takes a real key's, so the camera code is
// the same for both. touch-action (page_touch.css) keeps the browser from
// scrolling or zooming the page under the fingers.
(function () {
  // The keys, as the browser names them: code, key, keyCode.
  const keys = {
    Digit1: ['1', 49], Digit2: ['2', 50], Digit3: ['3', 51], Digit4: ['4', 52],
    KeyH: ['h', 72], KeyP: ['p', 80], KeyT: ['t', 84], KeyM: ['m', 77],
    KeyW: ['w', 87], KeyA: ['a', 65], KeyS: ['s', 83], KeyD: ['d', 68],
    KeyE: ['e', 69], KeyQ: ['q', 81],
  };
  const behaviourButtons = [['Digit1', '1', 'First Person'], ['Digit2', '2', 'Spectator'],
                            ['Digit3', '3', 'Flight'], ['Digit4', '4', 'Orbit']];
  const toggleButtons = [['KeyH', 'H', 'Help page'], ['KeyP', 'P', 'Parallax mapping'],
                         ['KeyT', 'T', 'Floor texture'], ['KeyM', 'M', 'Mouse smoothing']];
  const padButtons = [['KeyQ', 'Q', 'Down'], ['KeyW', 'W', 'Forwards'], ['KeyE', 'E', 'Up'],
                      ['KeyA', 'A', 'Left'], ['KeyS', 'S', 'Backwards'], ['KeyD', 'D', 'Right']];
  // Two fingers: this much change of their distance is one notch of the
  // wheel; their middle this far from where it started holds a movement key.
  const pixelsPerNotch = 30;
  const wheelNotch = 120;
  const dragDeadZone = 24;

  function touchScreen() {
    return navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
  }

  // The keys held by each source (a pad button, the two-finger drag), so a
  // key goes up only when no source holds it any more.
  function makeKeyboard(canvas) {
    const holders = {};
    function send(type, code) {
      const [key, keyCode] = keys[code];
      canvas.dispatchEvent(new KeyboardEvent(type, { code, key, keyCode, which: keyCode,
                                                     bubbles: true, cancelable: true }));
    }
    return {
      hold(code, source) {
        holders[code] = holders[code] || new Set();
        if (holders[code].size === 0) {
          send('keydown', code);
        }
        holders[code].add(source);
      },
      release(code, source) {
        if (holders[code] && holders[code].delete(source) && holders[code].size === 0) {
          send('keyup', code);
        }
      },
    };
  }

  function makeButton(code, label, name, keyboard, canvas) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.title = name;
    button.setAttribute('aria-label', name + ' (' + label + ')');
    button.dataset.key = code;
    const source = 'button ' + code;
    const up = function () {
      button.classList.remove('held');
      keyboard.release(code, source);
    };
    button.addEventListener('pointerdown', function (event) {
      event.preventDefault(); // the canvas keeps the focus
      try {
        button.setPointerCapture(event.pointerId); // the key stays down as the finger slides
      } catch (e) {
        // a touch is captured by its element already
      }
      button.classList.add('held');
      canvas.focus({ preventScroll: true });
      keyboard.hold(code, source);
    });
    button.addEventListener('pointerup', up);
    button.addEventListener('pointercancel', up);
    button.addEventListener('lostpointercapture', up);
    return button;
  }

  function makeGroup(className, label, buttons, keyboard, canvas) {
    const group = document.createElement('div');
    group.className = className;
    group.setAttribute('role', 'group');
    group.setAttribute('aria-label', label);
    for (const [code, text, name] of buttons) {
      group.appendChild(makeButton(code, text, name, keyboard, canvas));
    }
    return group;
  }

  function makeOverlay(keyboard, canvas) {
    const overlay = document.createElement('div');
    overlay.id = 'touch-overlay';
    overlay.appendChild(makeGroup('touch-behaviours', 'Camera behaviour', behaviourButtons,
                                  keyboard, canvas));
    overlay.appendChild(makeGroup('touch-toggles', 'Settings', toggleButtons, keyboard, canvas));
    overlay.appendChild(makeGroup('touch-pad', 'Move', padButtons, keyboard, canvas));
    return overlay;
  }

  function middle(touches) {
    return { x: (touches[0].clientX + touches[1].clientX) / 2,
             y: (touches[0].clientY + touches[1].clientY) / 2 };
  }

  function spread(touches) {
    return Math.hypot(touches[0].clientX - touches[1].clientX,
                      touches[0].clientY - touches[1].clientY);
  }

  // Two fingers on the picture: zoom by their spread, move by their middle.
  // Their events stop at the stage, before the canvas: SDL would make the
  // first finger's motion turn the view meanwhile. The ends go on to SDL, so
  // the finger it saw comes up there too.
  function followTwoFingers(stage, canvas, keyboard) {
    let gesture = null;
    const source = 'two fingers';
    const heldKeys = new Set();
    function holdOnly(codes) {
      for (const code of [...heldKeys]) {
        if (!codes.includes(code)) {
          keyboard.release(code, source);
          heldKeys.delete(code);
        }
      }
      for (const code of codes) {
        if (!heldKeys.has(code)) {
          keyboard.hold(code, source);
          heldKeys.add(code);
        }
      }
    }
    function wheel(notches) {
      const box = canvas.getBoundingClientRect();
      canvas.dispatchEvent(new WheelEvent('wheel', { deltaY: notches * wheelNotch, deltaMode: 0,
                                                     clientX: box.left + box.width / 2,
                                                     clientY: box.top + box.height / 2,
                                                     bubbles: true, cancelable: true }));
    }
    function onTouch(event) {
      if (event.target !== canvas) {
        return;
      }
      if (event.touches.length >= 2) {
        event.preventDefault();
        event.stopPropagation();
        const now = { middle: middle(event.touches), spread: spread(event.touches) };
        if (!gesture) {
          gesture = { start: now.middle, spread: now.spread };
          return;
        }
        const notches = Math.trunc((now.spread - gesture.spread) / pixelsPerNotch);
        if (notches !== 0) {
          wheel(-notches); // fingers apart: nearer, as the wheel turned forwards
          gesture.spread += notches * pixelsPerNotch;
        }
        const dx = now.middle.x - gesture.start.x;
        const dy = now.middle.y - gesture.start.y;
        const codes = [];
        if (dy < -dragDeadZone) {
          codes.push('KeyW');
        } else if (dy > dragDeadZone) {
          codes.push('KeyS');
        }
        if (dx < -dragDeadZone) {
          codes.push('KeyA');
        } else if (dx > dragDeadZone) {
          codes.push('KeyD');
        }
        holdOnly(codes);
      } else if (gesture) {
        gesture = null;
        holdOnly([]);
        if (event.type === 'touchmove') {
          event.stopPropagation(); // the finger left is not a turn until it lifts
        }
      }
    }
    for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel']) {
      stage.addEventListener(type, onTouch, { capture: true, passive: false });
    }
  }

  // Sets up touch on the page's canvas (inside #stage); the overlay only
  // where the screen is a touch screen.
  function offerTouch(canvas) {
    const stage = canvas.parentElement;
    const keyboard = makeKeyboard(canvas);
    followTwoFingers(stage, canvas, keyboard);
    if (touchScreen()) {
      document.body.appendChild(makeOverlay(keyboard, canvas));
    }
  }

  window.VantorelPage = Object.assign(window.VantorelPage || {}, { offerTouch });
})();

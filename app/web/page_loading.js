'use strict';
// The page's loading: vantorel.js, vantorel.wasm and vantorel.data are
// downloaded side by side under one bar counted in bytes, which stays until
// the program presents its first frame. A failed download or a damaged file is
// named in the page with its cause, in place of the browser's raw error.
//
// page_files.json (written by the build next to the files) gives each file's
// size: the bar's total, and the check that a file arrived whole (a server
// that compresses sends fewer bytes than the file holds, so the response's
// Content-Length cannot tell). The downloaded bytes go to the program as it
// would fetch them itself: the WebAssembly through Module.instantiateWasm, the
// data through Module.getPreloadedPackage, the script from a blob.
(function () {
  const programFiles = ['vantorel.js', 'vantorel.wasm', 'vantorel.data'];
  const megabyte = 1e6;

  // A failure the page shows as one line: the file, then what went wrong.
  class LoadFailure extends Error {
    constructor(file, cause) {
      super(file + ' ' + cause);
      this.file = file;
    }
  }

  function megabytes(bytes) {
    return (bytes / megabyte).toFixed(1);
  }

  function bytesText(bytes) {
    return bytes.toLocaleString('en-US') + ' bytes';
  }

  // The bar: bytes received of the total, over all the files.
  function makeBar() {
    const box = document.getElementById('loading');
    const text = document.getElementById('loading-text');
    const bar = document.getElementById('progress');
    const received = {};
    const expected = {};
    return {
      expect(file, bytes) {
        expected[file] = bytes;
        this.show();
      },
      receive(file, bytes) {
        received[file] = bytes;
        this.show();
      },
      show() {
        let total = 0, done = 0;
        for (const file of programFiles) {
          done += received[file] || 0;
          total += Math.max(expected[file] || 0, received[file] || 0);
        }
        bar.max = Math.max(total, 1);
        bar.value = done;
        bar.dataset.received = String(done);
        bar.dataset.total = String(total);
        text.textContent = 'Loading ' + megabytes(done) + ' of ' + megabytes(total) + ' MB';
      },
      starting() {
        text.textContent = 'Starting…';
      },
      hide() {
        box.style.display = 'none';
      },
    };
  }

  // The sizes of the program's files, or none when the list is missing (the
  // bar then counts what each response announces).
  async function readFileSizes() {
    try {
      const response = await fetch('page_files.json', { cache: 'no-cache' });
      if (!response.ok) {
        return {};
      }
      const list = await response.json();
      return list && typeof list.sizes === 'object' ? list.sizes : {};
    } catch (e) {
      return {};
    }
  }

  function httpCause(response) {
    if (response.status === 404) {
      return 'could not be downloaded: the server has no such file (HTTP 404)';
    }
    return 'could not be downloaded: the server answered HTTP ' + response.status +
      (response.statusText ? ' ' + response.statusText : '');
  }

  // One file, whole, as an ArrayBuffer; its bytes are counted on the bar as
  // they arrive.
  async function download(file, expectedBytes, bar, signal) {
    let response;
    try {
      response = await fetch(file, { signal });
    } catch (e) {
      throw new LoadFailure(file, 'could not be downloaded: the connection to the server failed');
    }
    if (!response.ok) {
      throw new LoadFailure(file, httpCause(response));
    }
    if (expectedBytes === undefined && !response.headers.get('Content-Encoding')) {
      const announced = Number(response.headers.get('Content-Length'));
      if (announced > 0) {
        expectedBytes = announced;
        bar.expect(file, announced);
      }
    }
    const chunks = [];
    let received = 0;
    const reader = response.body.getReader();
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) {
          break;
        }
        chunks.push(value);
        received += value.length;
        bar.receive(file, received);
      }
    } catch (e) {
      throw new LoadFailure(file, 'was cut off on the way after ' +
        (expectedBytes ? received.toLocaleString('en-US') + ' of ' + bytesText(expectedBytes)
                       : bytesText(received)));
    }
    if (expectedBytes !== undefined && received !== expectedBytes) {
      throw new LoadFailure(file, 'is incomplete: ' + received.toLocaleString('en-US') + ' of ' +
        bytesText(expectedBytes) + ' arrived (the file on the server is cut off or damaged, ' +
        'or the download was)');
    }
    const whole = new Uint8Array(received);
    let at = 0;
    for (const chunk of chunks) {
      whole.set(chunk, at);
      at += chunk.length;
    }
    return whole.buffer;
  }

  async function compileProgram(bytes) {
    try {
      return await WebAssembly.compile(bytes);
    } catch (e) {
      console.log('vantorel.wasm: ' + e);
      throw new LoadFailure('vantorel.wasm', 'is damaged: the browser cannot compile it as ' +
        'WebAssembly (it may be cut off or from another build; reload the page, and if it ' +
        'happens again, build the page again)');
    }
  }

  // Runs vantorel.js from its downloaded bytes. An error while it is being
  // evaluated means a damaged script; an uncaught error after that is the
  // program's own, said in the page in words (the details go to the console).
  function runScript(bytes, Module, fail, showMessage) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }));
    let evaluating = true;
    window.addEventListener('error', function (event) {
      event.preventDefault();
      console.log((evaluating ? 'vantorel.js: ' : 'error in the page: ') + event.message);
      if (evaluating) {
        fail(new LoadFailure('vantorel.js', 'is damaged: the browser cannot run it (it may be ' +
          'cut off or from another build; reload the page, and if it happens again, build the ' +
          'page again)'));
      } else if (!Module.programEnded && !(event.error && event.error.name === 'ExitStatus')) {
        showMessage('Vantorel', 'The demo stopped on an error in the page (the browser\'s ' +
          'console has its details). Reload the page to start it again.', true);
      }
    });
    const script = document.createElement('script');
    script.src = url;
    script.onload = function () {
      evaluating = false;
      URL.revokeObjectURL(url);
    };
    document.body.appendChild(script);
  }

  // Downloads the program's files and starts it; `showMessage(caption, text,
  // isError)` puts a failure in the page. Module.onFirstFrame (called by the
  // program at its first present) ends the bar; so do an exit and an abort.
  async function loadProgram(Module, showMessage) {
    const bar = makeBar();
    const aborter = new AbortController();
    let failed = false;
    function fail(error) {
      if (failed) {
        return;
      }
      failed = true;
      aborter.abort();
      bar.hide();
      const text = error instanceof LoadFailure ? error.message
        : 'The page could not start the demo: ' + error;
      showMessage('Vantorel', text, true);
    }
    const onFirstFrame = Module.onFirstFrame;
    Module.onFirstFrame = function () {
      // The frame is on the screen at the next animation frame.
      requestAnimationFrame(function () {
        bar.hide();
      });
      if (onFirstFrame) {
        onFirstFrame();
      }
    };
    for (const hook of ['onExit', 'onAbort']) {
      const chained = Module[hook];
      Module[hook] = function (value) {
        bar.hide();
        if (chained) {
          chained(value);
        }
      };
    }

    try {
      const sizes = await readFileSizes();
      for (const file of programFiles) {
        if (typeof sizes[file] === 'number') {
          bar.expect(file, sizes[file]);
        }
      }
      const [script, compiled, data] = await Promise.all([
        download('vantorel.js', sizes['vantorel.js'], bar, aborter.signal),
        download('vantorel.wasm', sizes['vantorel.wasm'], bar, aborter.signal).then(compileProgram),
        download('vantorel.data', sizes['vantorel.data'], bar, aborter.signal),
      ].map((step) => step.catch((e) => {
        fail(e);
        throw e;
      })));
      bar.starting();
      let preloaded = data;
      Module.getPreloadedPackage = function (name, expectedBytes) {
        if (preloaded && preloaded.byteLength !== expectedBytes) {
          const failure = new LoadFailure('vantorel.data', 'does not belong to this ' +
            'vantorel.js: it holds ' + bytesText(preloaded.byteLength) + ', the program expects ' +
            bytesText(expectedBytes) + ' (build the page again)');
          fail(failure);
          throw failure; // stops the script before the program starts
        }
        const given = preloaded;
        preloaded = null; // the program keeps its own copy
        return given;
      };
      Module.instantiateWasm = function (imports, receiveInstance) {
        WebAssembly.instantiate(compiled, imports).then(function (instance) {
          receiveInstance(instance, compiled);
        }, function (e) {
          console.log('vantorel.wasm: ' + e);
          fail(new LoadFailure('vantorel.wasm', 'does not fit this vantorel.js (they come from ' +
            'different builds; build the page again)'));
        });
        return {};
      };
      runScript(script, Module, fail, showMessage);
    } catch (e) {
      fail(e);
    }
  }

  window.VantorelPage = Object.assign(window.VantorelPage || {}, { loadProgram });
})();

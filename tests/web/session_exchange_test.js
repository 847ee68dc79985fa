'use strict';
// Session files between the page and the desktop, in headless Chromium:
//  - the committed recording of the Linux program (tests/sessions/linux.vses)
//    replays in the page with exit code 0, on the 1920 x 1080 screen it was
//    made on and in a browser whose screen and window are of other sizes (the
//    page takes the recording's screen size as its own);
//  - a recording that goes full screen (tests/sessions/linux-full-screen.vses)
//    replays there too: the drawing buffer becomes the recording's screen,
//    stretched over the window, and the browser is never asked for full screen;
//  - a session recorded in the page (?record, puppeteer's keys and mouse,
//    ended with the "Save the session" button) is downloaded as
//    vantorel-session.vses and replays in the Linux program with exit code 0.
//
// The first two replay in a browser of the recording's screen size, with the
// page's own recording; the other screen and the full-screen recording are a
// part of their own (PART "screens"), so that the two parts, a few minutes of
// drawing each, can run side by side.
//
//   node tests/web/session_exchange_test.js PAGE_DIR LINUX_PROGRAM OUTPUT_DIR [exchange|screens]
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { serve, baseUrl, withChromium } = require('./chromium');
const { failures, check, sleep, firstFramePresented, openPage } = require('./page_checks');

const root = path.resolve(__dirname, '..', '..');
const [pageDir, linuxProgram, outputDir] = process.argv.slice(2, 5).map((p) => path.resolve(p));
const part = process.argv[5] || 'exchange';
if (!pageDir || !linuxProgram || !outputDir || !['exchange', 'screens'].includes(part)) {
  console.error('usage: node session_exchange_test.js PAGE_DIR LINUX_PROGRAM OUTPUT_DIR [exchange|screens]');
  process.exit(2);
}
const linuxSession = path.join(root, 'tests', 'sessions', 'linux.vses');
const fullScreenSession = path.join(root, 'tests', 'sessions', 'linux-full-screen.vses');

// Polls test in the page until it gives a value, 0 included (and done, when
// given, says that value is the last).
async function waitForValue(page, test, what, timeoutMs, done = () => true) {
  const start = Date.now();
  for (;;) {
    const value = await page.evaluate(test);
    if (value !== undefined && value !== null && value !== false && done(value)) {
      return value;
    }
    if (Date.now() - start > timeoutMs) {
      throw new Error('timed out waiting for ' + what);
    }
    await sleep(200);
  }
}

const pageSays = (page) => page.evaluate(() => document.getElementById('message').textContent);

// Replays a session in a browser window of the given size; the exit code.
async function replayIn(chromium, base, viewport, shot, file = 'linux.vses') {
  const errors = [];
  const page = await openPage(chromium.browser, base, 'replay=' + file, errors, { viewport, waitUntil: 'load' });
  await waitForValue(page, () => window.Module && (Module.firstFramePresentedAt || Module.exitCode !== undefined),
                     'the first frame', 120000);
  const buffer = await page.evaluate(() => [canvas.width, canvas.height]);
  await page.screenshot({ path: path.join(outputDir, shot) });
  // The largest drawing buffer and whether the browser was asked for full screen.
  const largest = [...buffer];
  let browserFullScreen = false;
  const code = await waitForValue(page, () => {
    if (window.Module && Module.exitCode !== undefined) {
      return { code: Module.exitCode };
    }
    return { size: [canvas.width, canvas.height], full: !!document.fullscreenElement, running: true };
  }, 'the end of the replay', 20 * 60000, (state) => {
    if (state.running) {
      if (state.size[0] > largest[0]) {
        largest.splice(0, 2, ...state.size);
      }
      browserFullScreen = browserFullScreen || state.full;
      return false;
    }
    return true;
  }).then((state) => state.code);
  const says = await pageSays(page);
  await page.close();
  return { code, buffer, largest, browserFullScreen, says, errors };
}

async function recordInPage(chromium, base) {
  const errors = [];
  const downloads = fs.mkdtempSync(path.join(outputDir, 'download-'));
  const page = await openPage(chromium.browser, base, 'record', errors, {
    waitUntil: 'load',
    before: async (p) => {
      const cdp = await p.target().createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    },
  });
  await firstFramePresented(page, 120000);
  const box = await (await page.$('#canvas')).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2); // takes the pointer
  await sleep(1000);
  const hold = async (key, ms) => {
    await page.keyboard.down(key);
    await sleep(ms);
    await page.keyboard.up(key);
    await sleep(300);
  };
  for (let i = 0; i < 10; ++i) {
    await page.mouse.move(box.x + box.width / 2 + 12 * (i + 1), box.y + box.height / 2 + 4 * (i + 1));
    await sleep(50);
  }
  await page.mouse.wheel({ deltaY: -240 });
  await sleep(300);
  await hold('KeyH', 300);
  await hold('KeyP', 300);
  await hold('Digit1', 300);
  await hold('KeyW', 700);
  await hold('Digit3', 300);
  await hold('KeyA', 400);
  await hold('KeyT', 300);
  await hold('Digit4', 300);
  // The pointer is locked to the picture: let it go, as the browser's ESC would.
  await page.evaluate(() => document.exitPointerLock());
  await sleep(300);
  await page.click('#save-session');
  const code = await waitForValue(page, () => window.Module && Module.exitCode, 'the end of the demo', 120000);
  const file = path.join(downloads, 'vantorel-session.vses');
  const start = Date.now();
  while (!fs.existsSync(file) && Date.now() - start < 30000) {
    await sleep(200);
  }
  await page.close();
  return { code, file, errors };
}

async function run() {
  fs.mkdirSync(outputDir, { recursive: true });
  const server = await serve(pageDir, { '/linux.vses': linuxSession,
                                        '/linux-full-screen.vses': fullScreenSession });
  const base = baseUrl(server);
  try {
    await (part === 'exchange' ? sameScreenAndExchange(base) : otherScreens(base));
  } finally {
    server.close();
  }
  if (failures.length > 0) {
    throw new Error(failures.length + ' check(s) failed');
  }
}

// The recording's own screen, and a session recorded in the page replayed in
// the Linux program.
async function sameScreenAndExchange(base) {
  await withChromium(async (chromium) => {
    const same = await replayIn(chromium, base, { width: 1920, height: 1080 }, 'replay-1920.png');
    check(same.code === 0, 'the Linux recording replays in the page with exit code 0 (' + same.code +
          ': ' + same.says + ')');
    check(same.buffer[0] === 960 && same.buffer[1] === 540,
          'the drawing buffer is the recording\'s 960 x 540 (' + same.buffer.join(' x ') + ')');
    check(same.errors.length === 0, 'no page errors: ' + same.errors.join('; '));

    const recorded = await recordInPage(chromium, base);
    check(recorded.code === 0, 'the recording page ends with exit code 0 (' + recorded.code + ')');
    check(fs.existsSync(recorded.file), 'the browser downloads vantorel-session.vses');
    if (fs.existsSync(recorded.file)) {
      let status = 0;
      let output = '';
      try {
        output = execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1920x1080x24', linuxProgram,
                                           '--replay', recorded.file, '--stats'],
                              { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
      } catch (e) {
        status = e.status;
        output = String(e.stdout) + String(e.stderr);
      }
      check(status === 0, 'the page\'s recording replays in the Linux program with exit code 0 (' +
            status + ': ' + output.trim() + ')');
    }
    check(recorded.errors.length === 0, 'no page errors while recording: ' + recorded.errors.join('; '));
  });
}

// Another screen and window: the page takes the recording's screen.
async function otherScreens(base) {
  await withChromium(async (chromium) => {
    const other = await replayIn(chromium, base, { width: 1280, height: 800 }, 'replay-1280.png');
    check(other.code === 0, 'on a 1280 x 800 screen the Linux recording replays with exit code 0 (' +
          other.code + ': ' + other.says + ')');
    check(other.buffer[0] === 960 && other.buffer[1] === 540,
          'the drawing buffer is still the recording\'s 960 x 540 (' + other.buffer.join(' x ') + ')');
    const full = await replayIn(chromium, base, { width: 1280, height: 800 }, 'replay-full-screen.png',
                                'linux-full-screen.vses');
    check(full.code === 0, 'a recording that goes full screen replays with exit code 0 (' + full.code +
          ': ' + full.says + ')');
    check(full.largest[0] === 1920 && full.largest[1] === 1080,
          'its full screen is a 1920 x 1080 drawing buffer (' + full.largest.join(' x ') + ')');
    check(!full.browserFullScreen, 'the browser is never asked for full screen');
    check(full.errors.length === 0, 'no page errors: ' + full.errors.join('; '));
  }, { width: 1280, height: 800 });
}

run().catch((e) => {
  console.error('session_exchange_test.js: ' + e.message);
  process.exit(1);
});

'use strict';
// The page as a visitor meets it, in headless Chromium with its normal GPU
// compositor (SwiftShader's WebGL 2): frames drawn once per animation frame,
// and a replay's frame times that add up to its wall time; a canvas that
// fills the page at several window sizes and pixel ratios, with the status
// and help pages inside it and drawn at the screen's density; a window
// resized while the demo runs; the WebGL context lost and restored; the
// keyboard shared with the browser; full screen left by the browser. No page
// error and no console error may occur in any of them.
//
//   node tests/web/page_frames_test.js PAGE_DIR OUTPUT_DIR
// PAGE_DIR holds index.html, page_canvas.js, vantorel.js, .wasm and .data
// (build/web); OUTPUT_DIR receives the screenshots. puppeteer-core and pngjs
// come from NODE_PATH (build/web-test/node_modules).
const fs = require('fs');
const path = require('path');
const { withServedPage, barHeight } = require('./chromium');
const { check, sleep, waitFor, latestText, waitForText, openPage: openTab, checkNoErrors,
        runChecks, pressAltEnter } = require('./page_checks');
const { PNG } = require('pngjs');

const root = path.resolve(__dirname, '..', '..');
const [pageDir, outputDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!pageDir || !outputDir) {
  console.error('usage: node page_frames_test.js PAGE_DIR OUTPUT_DIR');
  process.exit(2);
}

// The page's pixel budget (page_canvas.js).
const pixelBudget = 1920 * 1080;

function positionLine(text) {
  const m = text.match(/Position: [^\n]*/);
  return m ? m[0] : null;
}

const canvasState = (page) => page.evaluate(() => {
  const canvas = document.getElementById('canvas');
  const stage = document.getElementById('stage').getBoundingClientRect();
  const box = canvas.getBoundingClientRect();
  return { buffer: [canvas.width, canvas.height], css: [box.width, box.height],
           stage: [stage.width, stage.height], ratio: window.devicePixelRatio,
           frames: Module.presentedFrames || 0 };
});

// The heads-up text's pixels (pure yellow) in a screenshot of the canvas: their
// bounding box, in the screenshot's pixels.
async function textBox(page, name) {
  const file = path.join(outputDir, name + '.png');
  await (await page.$('#canvas')).screenshot({ path: file });
  const png = PNG.sync.read(fs.readFileSync(file));
  const box = { left: Infinity, top: Infinity, right: -1, bottom: -1, width: png.width, height: png.height };
  for (let y = 0; y < png.height; ++y) {
    for (let x = 0; x < png.width; ++x) {
      const i = (y * png.width + x) * 4;
      const [r, g, b] = [png.data[i], png.data[i + 1], png.data[i + 2]];
      if (r > 190 && g > 190 && Math.abs(r - g) < 12 && b < 20) { // not the engines' glow
        box.left = Math.min(box.left, x);
        box.top = Math.min(box.top, y);
        box.right = Math.max(box.right, x);
        box.bottom = Math.max(box.bottom, y);
      }
    }
  }
  return box;
}

const inside = (box, margin) => box.right >= 0 && box.left >= margin && box.top >= margin &&
  box.right < box.width - margin && box.bottom < box.height - margin;

// A tab in the given viewport, its scripts loaded.
const openPage = (browser, base, query, viewport, errors) =>
  openTab(browser, base, query, errors, { viewport, waitUntil: 'load' });

async function startUp(page) {
  await waitFor(page, () => window.Module && Module.drawnTexts && Module.drawnTexts.length > 2 &&
                Module.presentedFrames > 2, 'the first frames');
}

// Frames drawn against the browser's animation frames over 20 s.
async function framesFollowAnimationFrames(browser, base, errors) {
  const page = await openPage(browser, base, 'test', { width: 1280, height: 720 }, errors);
  await startUp(page);
  const counts = await page.evaluate(() => new Promise((resolve) => {
    const first = Module.presentedFrames;
    const start = performance.now();
    let ticks = 0;
    function tick(now) {
      ++ticks;
      if (now - start < 20000) {
        requestAnimationFrame(tick);
      } else {
        resolve({ ticks, frames: Module.presentedFrames - first });
      }
    }
    requestAnimationFrame(tick);
  }));
  check(counts.ticks > 20 && Math.abs(counts.frames - counts.ticks) <= 0.02 * counts.ticks,
        'over 20 s the program drew one frame per animation frame (' + counts.frames + ' frames, ' +
        counts.ticks + ' animation frames)');
  await page.close();
}

// The benchmark tour (a 640x360 window on a 1280x720 screen) replayed: the
// frame times it reports add up to the time it took.
async function replayTimesAreWallTimes(browser, base, errors) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => errors.push('page error: ' + e.message));
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setDeviceMetricsOverride', {
    width: 640, height: 360 + barHeight, deviceScaleFactor: 1, mobile: false,
    screenWidth: 1280, screenHeight: 720 });
  await page.goto(base + '/index.html?replay=tour.vses', { waitUntil: 'load' });
  await waitFor(page, () => {
    if (!window.Module || Module.endedAt !== undefined) {
      return !!window.Module;
    }
    const onExit = Module.onExit;
    Module.onExit = function (code) {
      Module.endedAt = performance.now();
      onExit(code);
    };
    Module.endedAt = null;
    return true;
  }, 'the page');
  const code = await waitFor(page, () => window.Module && Module.exitCode !== undefined &&
                             { code: Module.exitCode }, 'the end of the replay', 240000);
  const result = await page.evaluate(() => ({
    lines: Module.printedLines, wall: Module.endedAt - Module.firstFramePresentedAt,
    message: document.getElementById('message').textContent }));
  check(code.code === 0, 'the tour replays to its end (exit code ' + code.code + '; ' + result.message + ')');
  const json = (result.lines || []).filter((l) => l.startsWith('{')).pop();
  if (json) {
    const stats = JSON.parse(json);
    const reported = 1000 * stats.frames / stats.mean_fps;
    check(stats.frames > 600 && Math.abs(reported - result.wall) <= 0.1 * result.wall + 500,
          'the replay\'s frame times add up to its wall time (' + stats.frames + ' frames, ' +
          (reported / 1000).toFixed(1) + ' s reported, ' + (result.wall / 1000).toFixed(1) + ' s taken)');
  } else {
    check(false, 'the replay printed its statistics');
  }
  await page.close();
}

// The canvas at several window sizes and pixel ratios.
async function canvasFitsTheWindow(browser, base, errors) {
  // clang-format off
  const cases = [
    { name: 'window_1280x720', viewport: { width: 1280, height: 720 } },
    { name: 'window_800x600', viewport: { width: 800, height: 600 } },
    { name: 'phone_390x844', viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true } },
    { name: 'window_1280x720_dpr2', viewport: { width: 1280, height: 720, deviceScaleFactor: 2 } },
  ];
  const statusHeights = {};
  for (const c of cases) {
    const page = await openPage(browser, base, 'test', c.viewport, errors);
    await startUp(page);
    await waitForText(page, (t) => t.includes('Behavior: Orbit'), 'the status page');
    const s = await canvasState(page);
    const ratio = c.viewport.deviceScaleFactor || 1;
    check(s.css[0] === c.viewport.width && s.css[1] === c.viewport.height - barHeight &&
          s.stage[0] === s.css[0] && s.stage[1] === s.css[1],
          c.name + ': the canvas fills the page under the bar (' + s.css.join(' x ') + ' CSS px)');
    const wanted = s.css[0] * s.css[1] * ratio * ratio;
    const scale = wanted > pixelBudget ? ratio * Math.sqrt(pixelBudget / wanted) : ratio;
    const expected = [Math.floor(s.css[0] * scale), Math.floor(s.css[1] * scale)];
    check(s.buffer[0] === expected[0] && s.buffer[1] === expected[1] &&
          s.buffer[0] * s.buffer[1] <= pixelBudget,
          c.name + ': the drawing buffer is the CSS size times ' + scale.toFixed(2) + ' (' +
          s.buffer.join(' x ') + ')');
    await sleep(300);
    const status = await textBox(page, c.name);
    check(inside(status, 1), c.name + ': the status page is in the picture');
    statusHeights[c.name] = (status.bottom - status.top) / (status.height / s.css[1]);
    await page.keyboard.press('KeyH');
    await waitForText(page, (t) => t.includes('Press H to hide help'), 'the help page');
    await sleep(300);
    const help = await textBox(page, c.name + '_help');
    check(inside(help, 2), c.name + ': the help page lies wholly inside the canvas (text to ' +
          (help.right + 1) + ' x ' + (help.bottom + 1) + ' of ' + help.width + ' x ' + help.height + ')');
    await page.close();
  }
  // clang-format on
  // In CSS pixels the status page is as tall at ratio 2 as at ratio 1: drawn
  // at the screen's density, not scaled up from a smaller buffer.
  const sharp = statusHeights.window_1280x720_dpr2 / statusHeights.window_1280x720;
  check(Math.abs(sharp - 1) < 0.1, 'at devicePixelRatio 2 the text is drawn at the screen\'s density ' +
        '(its CSS height ' + (100 * sharp).toFixed(0) + ' % of that at ratio 1)');
}

// The window resized while the demo runs: the canvas and the program's back
// buffer follow (the text keeps its pixel size, so it was drawn at the new
// size rather than scaled).
async function canvasFollowsAResize(browser, base, errors) {
  const page = await openPage(browser, base, 'test', { width: 1280, height: 720 }, errors);
  await startUp(page);
  await sleep(300);
  const before = await textBox(page, 'resize_before');
  await page.setViewport({ width: 800, height: 600 });
  const started = Date.now();
  const followed = await waitFor(page, () => {
    const c = document.getElementById('canvas');
    return c.width === 800 && c.height === 600 - 28 && Module.drawnTexts.length > 0;
  }, 'the canvas to follow', 5000).then(() => Date.now() - started, () => null);
  const framesThen = (await canvasState(page)).frames;
  await sleep(300);
  const after = await textBox(page, 'resize_after');
  const state = await canvasState(page);
  check(followed !== null && followed <= 1000 && state.frames > framesThen,
        'after a resize to 800 x 600 the canvas follows within 1 s (' + followed + ' ms) and frames go on');
  check(after.width === 800 && after.bottom - after.top === before.bottom - before.top,
        'the picture is drawn at the new size (the status page ' + (after.bottom - after.top) +
        ' px tall, ' + (before.bottom - before.top) + ' px before)');
  await page.close();
}

// WEBGL_lose_context: ten losses and restorations.
async function contextLossIsWaitedFor(browser, base, errors) {
  const page = await openPage(browser, base, 'test', { width: 1280, height: 720 }, errors);
  await startUp(page);
  const start = positionLine(await latestText(page));
  let rounds = 0, messageShown = 0, sameCamera = 0;
  for (let round = 0; round < 10; ++round) {
    await page.evaluate(() => {
      window.loseContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
      window.loseContext.loseContext();
    });
    const notice = await waitFor(page, () => {
      const n = document.getElementById('device-lost');
      return !n.hidden && n.textContent;
    }, 'the lost device\'s message', 10000).catch(() => '');
    messageShown += notice === 'The graphics device was lost; waiting for it to come back' ? 1 : 0;
    if (round === 0) {
      await sleep(300);
      await page.screenshot({ path: path.join(outputDir, 'context_lost.png') });
    }
    // The page answers while the device is lost.
    const answered = await page.evaluate(() => 1 + 1);
    const frames = (await canvasState(page)).frames;
    await page.evaluate(() => window.loseContext.restoreContext());
    const back = await waitFor(page, (f) => document.getElementById('device-lost').hidden &&
                               Module.presentedFrames > f + 3, 'frames after the restoration',
                               20000, frames).catch(() => false);
    rounds += answered === 2 && back ? 1 : 0;
    sameCamera += positionLine(await latestText(page)) === start ? 1 : 0;
  }
  await sleep(300);
  await page.screenshot({ path: path.join(outputDir, 'context_restored.png') });
  check(messageShown === 10, 'each loss shows the lost device\'s message (' + messageShown + ' of 10)');
  check(rounds === 10, 'each loss is waited for and the scene comes back (' + rounds + ' of 10)');
  check(sameCamera === 10, 'the camera is where it was after each restoration (' + sameCamera + ' of 10)');
  const box = await textBox(page, 'context_restored_canvas');
  check(inside(box, 1), 'the status page is drawn again after the restorations');
  await page.close();
}

// The keyboard: the program's keys only while the canvas has the focus, the
// browser's keys left to it, and only a press on the canvas locks the pointer.
async function keyboardIsShared(browser, base, errors) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  page.on('pageerror', (e) => errors.push('page error: ' + e.message));
  // Before the page's scripts: what became of each key press.
  await page.evaluateOnNewDocument(() => {
    window.keyPresses = [];
    window.addEventListener('keydown', (e) => window.keyPresses.push(e), true);
  });
  await page.goto(base + '/index.html?test', { waitUntil: 'load' });
  await startUp(page);
  await page.keyboard.press('Digit1');
  await waitForText(page, (t) => t.includes('Behavior: First Person'), 'First Person');
  await sleep(300);
  check(await page.evaluate(() => document.pointerLockElement === null),
        'a key press does not lock the pointer');
  const browserKeys = [['Tab'], ['F5'], ['F11'], ['ControlLeft', 'KeyR']];
  const leftToBrowser = [];
  for (const keys of browserKeys) {
    await page.evaluate(() => { window.keyPresses = []; });
    for (const k of keys) {
      await page.keyboard.down(k);
    }
    for (const k of keys.slice().reverse()) {
      await page.keyboard.up(k);
    }
    const prevented = await page.evaluate(() => window.keyPresses.some((e) => e.defaultPrevented));
    if (!prevented) {
      leftToBrowser.push(keys.join('+'));
    }
    await page.evaluate(() => document.getElementById('canvas').blur());
  }
  check(leftToBrowser.length === browserKeys.length,
        'Tab, F5, F11 and Ctrl+R are left to the browser (' + leftToBrowser.join(', ') + ')');
  // Away from the canvas the program's keys are the page's.
  await page.evaluate(() => document.getElementById('help').querySelector('summary').focus());
  await page.keyboard.press('Digit2');
  await sleep(500);
  check((await latestText(page)).includes('Behavior: First Person'),
        'with the focus elsewhere on the page the program does not take the keys');
  const box = await (await page.$('#canvas')).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await waitFor(page, () => document.pointerLockElement === document.getElementById('canvas'),
                'pointer lock', 10000);
  await page.keyboard.press('Digit2');
  await waitForText(page, (t) => t.includes('Behavior: Spectator'), 'Spectator');
  check(true, 'a click on the canvas locks the pointer and gives it the keys again');
  await page.close();
}

// Full screen left by the browser (as ESC does) is the program's own change.
async function browserLeavesFullScreen(browser, base, errors) {
  const page = await openPage(browser, base, 'test', { width: 1280, height: 720 }, errors);
  await startUp(page);
  await waitForText(page, (t) => t.includes('Behavior: Orbit'), 'the status page');
  await sleep(500);
  const altEnter = () => pressAltEnter(page);
  await altEnter();
  await waitFor(page, () => document.fullscreenElement !== null && Module.windowFullScreen, 'full screen', 10000);
  await page.evaluate(() => document.exitFullscreen());
  const back = await waitFor(page, () => {
    const c = document.getElementById('canvas');
    return !Module.windowFullScreen && c.width === 1280 && c.height === 720 - 28;
  }, 'the window again', 5000).then(() => true, () => false);
  check(back, 'leaving full screen through the browser gives the program its window back');
  await sleep(500);
  await altEnter();
  const again = await waitFor(page, () => document.fullscreenElement !== null && Module.windowFullScreen,
                              'full screen again', 10000).then(() => true, () => false);
  check(again, 'the next Alt+Enter enters full screen again');
  await page.close();
}

runChecks(async () => {
  fs.mkdirSync(outputDir, { recursive: true });
  const tour = path.join(root, 'bench', 'tour', 'tour.vses');
  const errors = [];
  await withServedPage(pageDir, { '/tour.vses': tour }, async (chromium, base) => {
    const parts = [framesFollowAnimationFrames, canvasFitsTheWindow, canvasFollowsAResize,
                   contextLossIsWaitedFor, keyboardIsShared, browserLeavesFullScreen,
                   replayTimesAreWallTimes];
    const only = process.env.VANTOREL_PAGE_PARTS;
    for (const part of parts) {
      if (only && !only.split(',').includes(part.name)) {
        continue;
      }
      try {
        await part(chromium.browser, base, errors);
      } catch (e) {
        check(false, part.name + ': ' + (e && e.stack ? e.stack : e));
      }
    }
  });
  checkNoErrors(errors);
}, outputDir);

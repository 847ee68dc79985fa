'use strict';
// The page in headless Chromium (SwiftShader's WebGL 2), driven through
// puppeteer-core: the start-up picture against the desktop's golden image, the
// help page, the four behaviours, moving, turning and zooming with keyboard and
// mouse, full screen, and a missing content file's message in the page. No
// page error and no console error may occur in any of them.
//
//   node tests/web/page_test.js PAGE_DIR OUTPUT_DIR
// PAGE_DIR holds index.html, vantorel.js, .wasm and .data (build/web);
// OUTPUT_DIR receives the screenshots. Chromium is VANTOREL_CHROMIUM, else
// chromium on PATH. puppeteer-core and pngjs come from NODE_PATH (setup.sh
// installs them into build/web-test/node_modules from tests/web/package.json).
const fs = require('fs');
const path = require('path');
const { withServedPage, stageViewport } = require('./chromium');
const { check, sleep, waitFor, firstText, latestText, waitForText, position, distance, messageShown, checkNoErrors,
        openPage, runChecks, pressAltEnter, holdUntilMoved } = require('./page_checks');
const { PNG } = require('pngjs');

const root = path.resolve(__dirname, '..', '..');
const [pageDir, outputDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!pageDir || !outputDir) {
  console.error('usage: node page_test.js PAGE_DIR OUTPUT_DIR');
  process.exit(2);
}

// The start-up picture against tests/golden/references/startup.png (drawn by
// the desktop build on Mesa's llvmpipe). The two rasterisers round lighting and
// filtering differently by a step or two and place some edges a pixel apart;
// measured on SwiftShader (Chromium 156): about 0.6 % of the pixels differ by
// more than 16 of 255, the channels by 0.3 on average. A change to the scene
// moves both far more (the floor's highlight alone, 3 % less, moves the mean
// by 0.08 on the desktop, the ship missing moves it by several). The frame
// rate's line is left out: it is measured on the page and 0 in the golden.
const tolerance = { pixelThreshold: 16, maxDifferingFraction: 0.02, maxMeanDifference: 1.0 };
const frameRateLine = { x: 0, y: 0, width: 120, height: 16 };

async function canvasShot(page, name) {
  const canvas = await page.$('#canvas');
  const file = path.join(outputDir, name + '.png');
  await canvas.screenshot({ path: file });
  return PNG.sync.read(fs.readFileSync(file));
}

function blank(png) {
  for (let i = 0; i < png.data.length; i += 4) {
    if (png.data[i] > 8 || png.data[i + 1] > 8 || png.data[i + 2] > 8) {
      return false;
    }
  }
  return true;
}

function compare(actual, expected, skip) {
  if (actual.width !== expected.width || actual.height !== expected.height) {
    return { sizeMatches: false };
  }
  let differing = 0, sum = 0, counted = 0;
  const diff = new PNG({ width: actual.width, height: actual.height });
  for (let y = 0; y < actual.height; ++y) {
    for (let x = 0; x < actual.width; ++x) {
      const i = (y * actual.width + x) * 4;
      const skipped = x >= skip.x && x < skip.x + skip.width && y >= skip.y && y < skip.y + skip.height;
      let worst = 0;
      for (let c = 0; c < 3 && !skipped; ++c) {
        const d = Math.abs(actual.data[i + c] - expected.data[i + c]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (!skipped) {
        counted += 3;
      }
      const differs = worst > tolerance.pixelThreshold;
      differing += differs ? 1 : 0;
      diff.data[i] = differs ? 255 : expected.data[i] / 3;
      diff.data[i + 1] = differs ? 0 : expected.data[i + 1] / 3;
      diff.data[i + 2] = differs ? 0 : expected.data[i + 2] / 3;
      diff.data[i + 3] = 255;
    }
  }
  return { sizeMatches: true, differingFraction: differing / (actual.width * actual.height),
           meanDifference: sum / counted, diff };
}

// The desktop's window, as in the golden image.
const desktopWindow = { viewport: stageViewport(960, 540), waitUntil: 'load' };

runChecks(async () => {
  fs.mkdirSync(outputDir, { recursive: true });
  const errors = [];
  await withServedPage(pageDir, {}, async (chromium, base) => {
    const browser = chromium.browser;
    // Start-up: the status page and the ship, as on the desktop.
    const started = Date.now();
    let page = await openPage(browser, base, 'test', errors, desktopWindow);
    await firstText(page);
    console.log('first frame ' + (Date.now() - started) + ' ms after navigation');
    let text = await latestText(page);
    check(text.includes('Behavior: Orbit') && text.includes('Press H to display help'),
          'the first frame shows the status page in Orbit');
    // The compositor shows the canvas a moment after the program's first frames.
    let startup = await canvasShot(page, 'startup');
    for (let tries = 0; tries < 100 && blank(startup); ++tries) {
      await sleep(100);
      startup = await canvasShot(page, 'startup');
    }
    const golden = PNG.sync.read(fs.readFileSync(path.join(root, 'tests/golden/references/startup.png')));
    const result = compare(startup, golden, frameRateLine);
    check(result.sizeMatches, 'the canvas is 960 x 540 (' + startup.width + ' x ' + startup.height + ')');
    if (result.sizeMatches) {
      fs.writeFileSync(path.join(outputDir, 'startup_difference.png'), PNG.sync.write(result.diff));
      console.log('startup against the golden image: ' + (100 * result.differingFraction).toFixed(3) +
                  ' % of pixels differ by more than ' + tolerance.pixelThreshold + ', mean ' +
                  result.meanDifference.toFixed(3));
      check(result.differingFraction <= tolerance.maxDifferingFraction &&
            result.meanDifference <= tolerance.maxMeanDifference,
            'the start-up picture matches the golden image within tolerance');
    }

    // H: the help page, and back.
    await page.keyboard.press('KeyH');
    await waitForText(page, (t) => t.includes('Press H to hide help'), 'the help page');
    await sleep(200);
    await canvasShot(page, 'help');
    check(true, 'H shows the help page');
    await page.keyboard.press('KeyH');
    await waitForText(page, (t) => t.includes('Press H to display help'), 'the status page again');

    // 1 to 4: the four behaviours.
    const behaviours = [['Digit1', 'First Person'], ['Digit2', 'Spectator'], ['Digit3', 'Flight'],
                        ['Digit4', 'Orbit']];
    for (const [key, name] of behaviours) {
      await page.keyboard.press(key);
      text = await waitForText(page, (t) => t.includes('Behavior: ' + name), name);
      check(true, key + ' switches to ' + name);
    }

    // The mouse under pointer lock (a click asks for it) orbits the ship.
    const canvas = await page.$('#canvas');
    const box = await canvas.boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await waitFor(page, () => document.pointerLockElement === document.getElementById('canvas'),
                  'pointer lock', 10000);
    check(true, 'a click on the picture locks the pointer');
    let before = position(await latestText(page));
    for (let i = 1; i <= 20; ++i) {
      await page.mouse.move(box.x + box.width / 2 + 10 * i, box.y + box.height / 2);
      await sleep(16);
    }
    text = await waitForText(page, (t) => position(t) && distance(position(t), before) > 0.1,
                             'the view to turn');
    check(true, 'moving the mouse turns the view in Orbit (' + before + ' to ' + position(text) + ')');

    // The wheel zooms in Orbit: the camera comes nearer the ship at the origin.
    await sleep(300);
    before = position(await latestText(page));
    for (let i = 0; i < 5; ++i) {
      await page.mouse.wheel({ deltaY: -120 });
      await sleep(30);
    }
    text = await waitForText(page, (t) => position(t) && Math.hypot(...position(t)) < Math.hypot(...before) - 0.1,
                             'the wheel to zoom in');
    check(true, 'the wheel zooms in Orbit (' + Math.hypot(...before).toFixed(2) + ' to ' +
          Math.hypot(...position(text)).toFixed(2) + ' from the ship)');

    // W moves forwards in First Person.
    await page.keyboard.press('Digit1');
    await waitForText(page, (t) => t.includes('Behavior: First Person'), 'First Person');
    before = position(await latestText(page));
    text = await holdUntilMoved(page, before, () => page.keyboard.down('KeyW'),
                                () => page.keyboard.up('KeyW'), 'W to move');
    check(true, 'W moves the camera (' + before + ' to ' + position(text) + ')');

    // P: parallax, pictured in Orbit, where the ship stands on the lit floor
    // (First Person has walked to the floor's edge by now).
    await page.keyboard.press('KeyP');
    await waitForText(page, (t) => t.includes('Floor effect: Parallax normal mapping'), 'parallax');
    await page.keyboard.press('Digit4');
    await waitForText(page, (t) => t.includes('Behavior: Orbit'), 'Orbit');
    await sleep(200);
    await canvasShot(page, 'parallax');
    check(true, 'P switches the floor to parallax normal mapping');

    // Alt+Enter: full screen through the browser's Fullscreen API.
    await pressAltEnter(page);
    await waitFor(page, () => document.fullscreenElement !== null, 'full screen', 10000);
    await sleep(500);
    await page.screenshot({ path: path.join(outputDir, 'full_screen.png') });
    check(true, 'Alt+Enter enters full screen');
    await page.close();

    // A content file missing: its message in the page, no dialog.
    page = await openPage(browser, base, 'test&without=/Content/Textures/floor_normal_map.dds', errors,
                          desktopWindow);
    const message = await messageShown(page, 'the missing file\'s message');
    await page.screenshot({ path: path.join(outputDir, 'missing_file.png') });
    check(message.includes('floor_normal_map.dds'), 'a missing content file shows its message in the page: ' +
          JSON.stringify(message));
    await page.close();
  });
  checkNoErrors(errors);
}, outputDir, 'all page checks passed');

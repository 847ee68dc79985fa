'use strict';
// Touch in headless Chromium (touch emulated, touches sent through the
// DevTools protocol): one finger turns the view in Orbit, two fingers spread
// apart zoom in (the distance to the ship, at the origin, in the status page
// shrinks) and moved together move the camera, without the page scrolling or
// zooming; the overlay, shown on touch screens only, switches behaviours and
// settings and moves with its pad.
//
//   node tests/web/page_touch_test.js PAGE_DIR OUTPUT_DIR
const fs = require('fs');
const path = require('path');
const { withServedPage } = require('./chromium');
const { check, sleep, firstFramePresented, firstText, latestText, waitForText, position, distance, openPage,
        checkNoErrors, runChecks, holdUntilMoved } = require('./page_checks');

const [pageDir, outputDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!pageDir || !outputDir) {
  console.error('usage: node page_touch_test.js PAGE_DIR OUTPUT_DIR');
  process.exit(2);
}

const tablet = { width: 1280, height: 800, hasTouch: true, isMobile: true };
const phone = { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 3 };

const fromShip = (text) => Math.hypot(...position(text));

// Touches through the protocol: each step is the list of fingers down.
async function touch(client, steps, pauseMs = 30) {
  let down = 0;
  for (const points of steps) {
    const type = points.length === 0 ? 'touchEnd' : points.length > down ? 'touchStart' : 'touchMove';
    await client.send('Input.dispatchTouchEvent',
                      { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
    down = points.length;
    await sleep(pauseMs);
  }
}

async function canvasMiddle(page) {
  return page.evaluate(() => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  });
}

async function tapKey(page, code) {
  const box = await (await page.$('#touch-overlay button[data-key="' + code + '"]')).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// Two fingers spread on the canvas while the page still loads (a slow link),
// before the program has any touch handler: only touch-action keeps the
// browser from zooming the page.
async function noPageZoom(browser, base, errors) {
  let client;
  const page = await openPage(browser, base, 'test', errors, {
    viewport: tablet,
    before: async (p) => {
      client = await p.createCDPSession();
      await client.send('Network.enable');
      await client.send('Network.emulateNetworkConditions',
                        { offline: false, latency: 20, downloadThroughput: 1e6, uploadThroughput: 1e6 });
    },
  });
  await sleep(300);
  const { x, y } = await canvasMiddle(page);
  const steps = [[[x - 30, y]], [[x - 30, y], [x + 30, y]]];
  for (let i = 1; i <= 12; ++i) {
    steps.push([[x - 30 - 12 * i, y + 8 * i], [x + 30 + 12 * i, y + 8 * i]]);
  }
  steps.push([]);
  await touch(client, steps);
  await sleep(300);
  const seen = await page.evaluate(() => ({ scale: window.visualViewport.scale, x: window.scrollX,
                                            y: window.scrollY,
                                            started: !!(window.Module && Module.firstFramePresentedAt) }));
  check(seen.scale === 1 && seen.x === 0 && seen.y === 0 && !seen.started,
        'two fingers on the picture neither zoom nor scroll the page ' + JSON.stringify(seen));
  await page.close();
}

async function gestures(page, client) {
  await firstText(page);
  let text = await waitForText(page, (t) => t.includes('Behavior: Orbit'), 'Orbit');
  const { x, y } = await canvasMiddle(page);

  // One finger turns the view about the ship.
  let before = position(text);
  await touch(client, [[[x, y]], ...Array.from({ length: 12 }, (_, i) => [[x + 12 * (i + 1), y]]), []]);
  text = await waitForText(page, (t) => distance(position(t), before) > 0.1, 'one finger to turn');
  check(true, 'one finger turns the view in Orbit (' + before + ' to ' + position(text) + ')');

  // Two fingers spread apart: nearer the ship.
  await sleep(300);
  text = await latestText(page);
  const far = fromShip(text);
  const spreadSteps = [[[x - 30, y]], [[x - 30, y], [x + 30, y]]];
  for (let i = 1; i <= 12; ++i) {
    spreadSteps.push([[x - 30 - 12 * i, y], [x + 30 + 12 * i, y]]);
  }
  spreadSteps.push([[x - 174, y]], []);
  before = position(text);
  await touch(client, spreadSteps);
  text = await waitForText(page, (t) => fromShip(t) < far - 0.3, 'the pinch to zoom in');
  await sleep(300);
  text = await latestText(page);
  check(Math.abs(Math.hypot(...before) - far) < 1e-6 && fromShip(text) < far - 0.3,
        'spreading two fingers zooms in Orbit (' + far.toFixed(2) + ' to ' +
        fromShip(text).toFixed(2) + ' from the ship)');

  // ... and pinched together: farther again.
  const near = fromShip(text);
  const pinchSteps = [[[x - 150, y]], [[x - 150, y], [x + 150, y]]];
  for (let i = 1; i <= 8; ++i) {
    pinchSteps.push([[x - 150 + 12 * i, y], [x + 150 - 12 * i, y]]);
  }
  pinchSteps.push([[x - 54, y]], []);
  await touch(client, pinchSteps);
  text = await waitForText(page, (t) => fromShip(t) > near + 0.3, 'the pinch to zoom out');
  check(true, 'pinching two fingers zooms out (' + near.toFixed(2) + ' to ' +
        fromShip(text).toFixed(2) + ')');

  // Two fingers moved up together: forwards in First Person.
  await tapKey(page, 'Digit1');
  text = await waitForText(page, (t) => t.includes('Behavior: First Person'), 'First Person');
  before = position(text);
  const dragSteps = [[[x - 40, y]], [[x - 40, y], [x + 40, y]]];
  for (let i = 1; i <= 6; ++i) {
    dragSteps.push([[x - 40, y - 15 * i], [x + 40, y - 15 * i]]);
  }
  text = await holdUntilMoved(page, before, () => touch(client, dragSteps),
                              () => touch(client, [[[x - 40, y - 90]], []]), 'two fingers to move');
  await sleep(300);
  const after = position(await latestText(page));
  await sleep(300);
  check(distance(position(await latestText(page)), after) < 1e-6,
        'moving two fingers up moves the camera, and it stops when they lift (' + before + ' to ' +
        after + ')');
}

async function overlayKeys(page) {
  const behaviours = [['Digit2', 'Spectator'], ['Digit3', 'Flight'], ['Digit4', 'Orbit'],
                      ['Digit1', 'First Person']];
  for (const [code, name] of behaviours) {
    await tapKey(page, code);
    await waitForText(page, (t) => t.includes('Behavior: ' + name), name);
    check(true, 'the overlay\'s ' + code.slice(-1) + ' switches to ' + name);
  }
  const toggles = [['KeyH', 'Press H to hide help', 'the help page'],
                   ['KeyH', 'Press H to display help', 'the status page'],
                   ['KeyP', 'Floor effect: Parallax normal mapping', 'parallax mapping'],
                   ['KeyM', 'Smoothing: disabled', 'smoothing off']];
  for (const [code, shows, what] of toggles) {
    await tapKey(page, code);
    await waitForText(page, (t) => t.includes(shows), what);
    check(true, 'the overlay\'s ' + code.slice(-1) + ' shows ' + what);
  }
  // The pad's W held for a while: forwards, then still once it is let go.
  const box = await (await page.$('#touch-overlay button[data-key="KeyW"]')).boundingBox();
  const before = position(await latestText(page));
  const text = await holdUntilMoved(page, before,
                                    () => page.touchscreen.touchStart(box.x + box.width / 2,
                                                                      box.y + box.height / 2),
                                    () => page.touchscreen.touchEnd(), 'the pad to move');
  check(true, 'holding the pad\'s W moves forwards (' + before + ' to ' + position(text) + ')');
}

runChecks(async () => {
  fs.mkdirSync(outputDir, { recursive: true });
  const errors = [];
  await withServedPage(pageDir, {}, async (chromium, base) => {
    let page = await openPage(chromium.browser, base, 'test', errors);
    await firstFramePresented(page);
    check(await page.evaluate(() => document.getElementById('touch-overlay') === null),
          'no touch overlay where the screen is not a touch screen');
    await page.close();

    await noPageZoom(chromium.browser, base, errors);

    page = await openPage(chromium.browser, base, 'test', errors, { viewport: tablet });
    const client = await page.createCDPSession();
    await gestures(page, client);
    await overlayKeys(page);
    await page.screenshot({ path: path.join(outputDir, 'touch_tablet.png') });
    await page.close();

    page = await openPage(chromium.browser, base, 'test', errors, { viewport: phone });
    await firstFramePresented(page);
    await sleep(500);
    await page.screenshot({ path: path.join(outputDir, 'touch_phone.png') });
    check(await page.evaluate(() => document.querySelectorAll('#touch-overlay button').length === 14),
          'a phone shows the overlay with its 14 keys');
    await page.close();
  });
  checkNoErrors(errors);
}, outputDir);

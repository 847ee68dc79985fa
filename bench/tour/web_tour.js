'use strict';
// The benchmark tour replayed in the browser build's page, in headless
// Chromium (WebGL 2 on SwiftShader, its normal GPU compositor, a 960 x 540
// canvas, one frame per animation frame): the page opened as
// index.html?replay=tour.vses runs "vantorel --replay /replay.vses --stats=json".
//
//   node bench/tour/web_tour.js PAGE_DIR TOUR [SCREENSHOT_PNG]
// Prints the replay's frame statistics as the desktop program prints them
// (frames=N mean_fps=F p50_ms=A p90_ms=B p99_ms=C max_ms=D) followed by
// first_frame_ms=T, the time from the navigation's start to the first
// presented frame (the page's performance.now()). SCREENSHOT_PNG, if given,
// receives the page 10 s after the first frame. puppeteer-core comes from
// NODE_PATH (build/web-test/node_modules, installed by setup.sh).
const fs = require('fs');
const path = require('path');
const { serve, launchChromium, closeChromium, stageViewport } = require('../../tests/web/chromium');

const [pageDir, tour, screenshot] = process.argv.slice(2).map((p) => path.resolve(p));
if (!pageDir || !tour) {
  console.error('usage: node web_tour.js PAGE_DIR TOUR [SCREENSHOT_PNG]');
  process.exit(2);
}
if (!fs.existsSync(path.join(pageDir, 'index.html')) || !fs.existsSync(tour)) {
  console.error('web_tour.js: no ' + path.join(pageDir, 'index.html') + ' or no ' + tour);
  process.exit(2);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitFor(page, test, what, timeoutMs) {
  const start = Date.now();
  for (;;) {
    const value = await page.evaluate(test);
    if (value !== undefined && value !== null && value !== false) {
      return value;
    }
    if (Date.now() - start > timeoutMs) {
      throw new Error('timed out waiting for ' + what);
    }
    await sleep(200);
  }
}

async function run() {
  const server = await serve(pageDir, { '/tour.vses': tour });
  const chromium = await launchChromium();
  const errors = [];
  try {
    const page = await chromium.browser.newPage();
    // A canvas of 960 x 540 on a 1920 x 1080 screen: the window and the screen the
    // tour was written for.
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setDeviceMetricsOverride', Object.assign(stageViewport(960, 540), {
      deviceScaleFactor: 1, mobile: false, screenWidth: 1920, screenHeight: 1080 }));
    page.on('pageerror', (e) => errors.push('page error: ' + e.message));
    page.on('console', (m) => {
      if (m.type() === 'error') {
        errors.push('console error: ' + m.text());
      }
    });
    const base = 'http://127.0.0.1:' + server.address().port;
    await page.goto(base + '/index.html?replay=tour.vses', { waitUntil: 'load' });
    const pageSays = () => page.evaluate(() => document.getElementById('message').textContent);
    const firstFrame = await waitFor(page, () => window.Module &&
                                     (Module.firstFramePresentedAt || Module.exitCode !== undefined),
                                     'the first frame', 120000);
    if (await page.evaluate(() => Module.exitCode !== undefined)) {
      throw new Error('the replay ended before its first frame: ' + await pageSays());
    }
    if (screenshot) {
      await sleep(10000);
      await page.screenshot({ path: screenshot });
    }
    // 998 frames at SwiftShader's pace: minutes, not hours.
    const code = await waitFor(page, () => window.Module && Module.exitCode, 'the end of the replay',
                               30 * 60000).catch(async (e) => {
      throw new Error(e.message + '; the page says: ' + await pageSays());
    });
    const lines = await page.evaluate(() => Module.printedLines);
    if (code !== 0) {
      throw new Error('the replay ended with exit code ' + code + ': ' + await pageSays());
    }
    const json = lines.filter((l) => l.startsWith('{')).pop();
    if (!json) {
      throw new Error('the replay printed no statistics; it printed:\n' + lines.join('\n'));
    }
    const s = JSON.parse(json);
    console.log(`frames=${s.frames} mean_fps=${s.mean_fps.toFixed(2)} p50_ms=${s.p50_ms.toFixed(2)} ` +
                `p90_ms=${s.p90_ms.toFixed(2)} p99_ms=${s.p99_ms.toFixed(2)} max_ms=${s.max_ms.toFixed(2)} ` +
                `first_frame_ms=${firstFrame.toFixed(0)}`);
  } finally {
    await closeChromium(chromium);
    server.close();
  }
  if (errors.length > 0) {
    throw new Error('the page reported errors:\n  ' + errors.join('\n  '));
  }
}

run().catch((e) => {
  console.error('web_tour.js: ' + e.message);
  process.exit(1);
});

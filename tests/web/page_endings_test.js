'use strict';
// The program's endings in the page, headless Chromium: ?replay sets the
// desktop's exit codes (0 a replay played to its end, 1 one refused or one
// that differs, 3 one ended by ESC), and the page shows the code with the
// program's last message line (the refusal's reason, "the replay stops at
// frame N", "the replay was ended by ESC").
//
//   node tests/web/page_endings_test.js PAGE_DIR TOUR OUTPUT_DIR
// TOUR is bench/tour/tour.vses, the input the replays are made from
// (session_files.js); OUTPUT_DIR receives the screenshots.
const fs = require('fs');
const path = require('path');
const { withServedPage } = require('./chromium');
const { check, sleep, waitFor, firstFramePresented, openPage, checkNoErrors, runChecks } = require('./page_checks');
const sessions = require('./session_files');

const [pageDir, tourFile, outputDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!pageDir || !tourFile || !outputDir) {
  console.error('usage: node page_endings_test.js PAGE_DIR TOUR OUTPUT_DIR');
  process.exit(2);
}

// The page's canvas: half a 1920 x 1080 screen, as in every page test.
const pageSizes = { clientWidth: 960, clientHeight: 540, screenWidth: 1920, screenHeight: 1080 };

runChecks(async () => {
  fs.mkdirSync(outputDir, { recursive: true });
  const tour = sessions.withHeader(fs.readFileSync(tourFile), pageSizes);
  const cases = [
    { name: 'played_to_its_end', file: sessions.firstChunks(tour, 12), code: 0, says: null },
    { name: 'refused', file: sessions.withHeader(tour, { flags: 0, fingerprint: 1n }), code: 1,
      says: /^vantorel: cannot replay \/replay\.vses: /m },
    { name: 'differing', file: sessions.differingAtFirstFrame(tour), code: 1,
      says: /^vantorel: the replay stops at frame 1: /m },
    { name: 'ended_by_esc', file: tour, code: 3, pressEscape: true,
      says: /^vantorel: the replay was ended by ESC at frame \d+ of \d+$/m },
  ];
  const extra = {};
  for (const c of cases) {
    extra['/' + c.name + '.vses'] = c.file;
  }
  const errors = [];
  await withServedPage(pageDir, extra, async (chromium, base) => {
    for (const c of cases) {
      const page = await openPage(chromium.browser, base, 'replay=' + c.name + '.vses', errors);
      if (c.pressEscape) {
        await firstFramePresented(page);
        await sleep(500);
        await page.keyboard.press('Escape');
      }
      const code = await waitFor(page, () => window.Module && Module.exitCode !== undefined &&
                                 { code: Module.exitCode }, c.name + '\'s end', 120000);
      await sleep(200);
      const text = await page.evaluate(() => document.getElementById('message').textContent);
      await page.screenshot({ path: path.join(outputDir, 'ending_' + c.name + '.png') });
      const ending = c.code === 0 ? 'The demo has ended (exit code 0).' : 'The demo ended with exit code ' + c.code;
      check(code.code === c.code && text.includes(ending) && (!c.says || c.says.test(text)),
            c.name + ': exit code ' + code.code + ', the page says ' + JSON.stringify(text));
      await page.close();
    }
  });
  checkNoErrors(errors);
}, outputDir);

'use strict';
// What the page's tests share: the checks' record, waiting on the page and on
// the texts the program draws, opening it with its errors collected, and the
// end of a run.
const failures = [];

function check(condition, what) {
  console.log((condition ? 'ok   ' : 'FAIL ') + what);
  if (!condition) {
    failures.push(what);
  }
  return condition;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `test` in the page until it gives a true value, which it returns.
async function waitFor(page, test, what, timeoutMs = 60000, arg = undefined) {
  const start = Date.now();
  for (;;) {
    const value = await page.evaluate(test, arg);
    if (value) {
      return value;
    }
    if (Date.now() - start > timeoutMs) {
      throw new Error('timed out waiting for ' + what);
    }
    await sleep(50);
  }
}

// The program's first frame presented.
const firstFramePresented = (page, timeoutMs) =>
  waitFor(page, () => window.Module && Module.firstFramePresentedAt, 'the first frame', timeoutMs);

// The first text the program draws (the test hook ?test: Module.drawnTexts).
const firstText = (page) => waitFor(page, () => window.Module && Module.drawnTexts &&
                                    Module.drawnTexts.length > 0, 'the first frame');

// The status or help text of the latest frame.
const latestText = (page) => page.evaluate(() => Module.drawnTexts[Module.drawnTexts.length - 1] || '');

// Polls the latest text until `test` accepts it, which it returns.
async function waitForText(page, test, what) {
  const start = Date.now();
  for (;;) {
    const text = await latestText(page);
    if (test(text)) {
      return text;
    }
    if (Date.now() - start > 20000) {
      throw new Error('timed out waiting for ' + what + '; the page shows:\n' + text);
    }
    await sleep(50);
  }
}

// The camera's position in the status page, [x, y, z], or null.
function position(text) {
  const m = text.match(/Position: x:(-?[\d.]+) y:(-?[\d.]+) z:(-?[\d.]+)/);
  return m ? m.slice(1).map(Number) : null;
}

const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);

// The page's message box, once it shows something.
const messageShown = (page, what, timeoutMs) => waitFor(page, () => {
  const m = document.getElementById('message');
  return m.style.display === 'block' ? m.textContent : '';
}, what, timeoutMs);

// A new tab on `base + '/index.html?' + query`; its page errors and console
// errors go to `errors` (those matching `expected`, such as a 404 the test
// asks for, are left out). `before` runs ahead of the navigation.
async function openPage(browser, base, query, errors, { viewport = { width: 1920, height: 1080 },
                                                       expected = null, before = null,
                                                       waitUntil = 'domcontentloaded' } = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.on('pageerror', (e) => errors.push('page error: ' + e.message));
  page.on('console', (m) => {
    if (m.type() === 'error' && !(expected && expected.test(m.text()))) {
      errors.push('console error: ' + m.text());
    }
  });
  if (before) {
    await before(page);
  }
  await page.goto(base + '/index.html?' + query, { waitUntil });
  return page;
}

// The check that no tab had a page error or console error.
const checkNoErrors = (errors) => check(errors.length === 0, 'no page error and no console error' +
                                        (errors.length ? ':\n  ' + errors.join('\n  ') : ''));

// Runs the test's body and ends the process with the checks' verdict;
// outputDir, if any, is where its screenshots went; `passed` begins the
// line a run without failures ends with.
function runChecks(body, outputDir, passed = 'all checks passed') {
  body().then(() => {
    if (failures.length > 0) {
      console.log(failures.length + ' check(s) failed');
      process.exit(1);
    }
    console.log(passed + (outputDir ? ' (screenshots in ' + outputDir + ')' : ''));
  }, (error) => {
    console.log('FAIL ' + (error && error.stack ? error.stack : error));
    process.exit(1);
  });
}

// Alt+Enter as a hand gives it: both keys held until the program has made
// its change (a frame can take longer than a quick press on a loaded
// machine), then let go. The browser grants full screen only inside an input
// event's handler: SDL asks for it at the next one after the program's
// request, here the keys' release.
async function pressAltEnter(page) {
  const before = await page.evaluate(() => !!Module.windowFullScreen);
  await page.keyboard.down('AltLeft');
  await page.keyboard.down('Enter');
  await sleep(200);
  await waitFor(page, (was) => !!Module.windowFullScreen !== was, 'the program\'s full-screen change',
                10000, before).catch(() => {});
  await page.keyboard.up('Enter');
  await page.keyboard.up('AltLeft');
}

// A movement key, pad button or gesture held as a hand holds it: from
// press() until the status page shows the camera moved, then release(). A
// fixed hold can end before the next frame on a loaded machine, and a key that
// goes down and up between two frames is never seen held. Returns the text
// that showed the move.
async function holdUntilMoved(page, before, press, release, what) {
  await press();
  try {
    return await waitForText(page, (t) => position(t) && distance(position(t), before) > 0.1, what);
  } finally {
    await release();
  }
}

module.exports = { failures, check, sleep, waitFor, firstFramePresented, firstText, latestText, waitForText,
                   position, distance, messageShown, openPage, checkNoErrors, runChecks, pressAltEnter,
                   holdUntilMoved };

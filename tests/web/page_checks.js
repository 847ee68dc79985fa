'use strict';
// What the page's tests in their own files share: the checks' record, waiting
// on the page, opening it with its errors collected, and the end of a run.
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

// The page's message box, once it shows something.
const messageShown = (page, what, timeoutMs) => waitFor(page, () => {
  const m = document.getElementById('message');
  return m.style.display === 'block' ? m.textContent : '';
}, what, timeoutMs);

// A new tab on `base + '/index.html?' + query`; its page errors and console
// errors go to `errors` (those matching `expected`, such as a 404 the test
// asks for, are left out).
async function openPage(browser, base, query, errors, { viewport = { width: 1920, height: 1080 },
                                                       expected = null, before = null } = {}) {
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
  await page.goto(base + '/index.html?' + query, { waitUntil: 'domcontentloaded' });
  return page;
}

// Runs the test's body and ends the process with the checks' verdict;
// outputDir, if any, is where its screenshots went.
function runChecks(body, outputDir) {
  body().then(() => {
    if (failures.length > 0) {
      console.log(failures.length + ' check(s) failed');
      process.exit(1);
    }
    console.log('all checks passed' + (outputDir ? ' (screenshots in ' + outputDir + ')' : ''));
  }, (error) => {
    console.log('FAIL ' + (error && error.stack ? error.stack : error));
    process.exit(1);
  });
}

module.exports = { check, sleep, waitFor, messageShown, openPage, runChecks };

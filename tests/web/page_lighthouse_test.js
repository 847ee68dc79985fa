'use strict';
// Lighthouse (npm, pinned in package.json) on the page as ./setup.sh web
// serves it (tools/page_server), in the Chromium the other page tests use:
// accessibility and best practices must score at least 90. The report is
// written to OUTPUT_DIR/lighthouse.json, and each audit that failed is printed.
//
//   node tests/web/page_lighthouse_test.js PAGE_DIR SERVER_SCRIPT OUTPUT_DIR
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { startPageServer, launchChromium, closeChromium } = require('./chromium');
const { check, runChecks } = require('./page_checks');

const [pageDir, serverScript, outputDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!pageDir || !serverScript || !outputDir) {
  console.error('usage: node page_lighthouse_test.js PAGE_DIR SERVER_SCRIPT OUTPUT_DIR');
  process.exit(2);
}

const categories = ['accessibility', 'best-practices'];
const minimumScore = 90;

runChecks(async () => {
  fs.mkdirSync(outputDir, { recursive: true });
  // Lighthouse is an ES module; NODE_PATH finds it only through require.
  const lighthouse = (await import(pathToFileURL(require.resolve('lighthouse')).href)).default;
  const { child, port } = await startPageServer(serverScript, pageDir);
  const chromium = await launchChromium();
  try {
    const debuggingPort = Number(new URL(chromium.browser.wsEndpoint()).port);
    const result = await lighthouse('http://127.0.0.1:' + port + '/index.html', {
      port: debuggingPort,
      output: 'json',
      logLevel: 'error',
      onlyCategories: categories,
      formFactor: 'desktop',
      screenEmulation: { mobile: false, width: 1920, height: 1080, deviceScaleFactor: 1, disabled: false },
      throttlingMethod: 'provided',
      maxWaitForLoad: 90000,
    });
    fs.writeFileSync(path.join(outputDir, 'lighthouse.json'), result.report);
    const lhr = result.lhr;
    for (const id of categories) {
      const category = lhr.categories[id];
      const score = Math.round(100 * (category.score || 0));
      const failed = category.auditRefs.map((ref) => lhr.audits[ref.id])
        .filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative' &&
                       a.scoreDisplayMode !== 'notApplicable' && a.scoreDisplayMode !== 'manual')
        .map((a) => a.id + ' (' + a.title + ')');
      check(score >= minimumScore, category.title + ' scores ' + score + ' (at least ' + minimumScore +
            ')' + (failed.length ? '; failed audits: ' + failed.join(', ') : ''));
    }
    if (lhr.runtimeError) {
      check(false, 'Lighthouse ran without error: ' + lhr.runtimeError.message);
    }
  } finally {
    await closeChromium(chromium);
    child.kill();
  }
}, outputDir);

'use strict';
// The page's loading in headless Chromium: on a throttled link (the DevTools
// protocol's network conditions) one bar counts the bytes of vantorel.js,
// .wasm and .data together and stays until the program's first frame; a file
// cut off, damaged or missing on the server is named in the page with its
// cause, the bar gone and no raw browser error shown.
//
//   node tests/web/page_loading_test.js PAGE_DIR OUTPUT_DIR
// PAGE_DIR is the page (build/web); OUTPUT_DIR receives the screenshots.
const fs = require('fs');
const path = require('path');
const { serve, baseUrl, withServedPage } = require('./chromium');
const { check, sleep, messageShown, openPage, checkNoErrors, runChecks } = require('./page_checks');

const [pageDir, outputDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!pageDir || !outputDir) {
  console.error('usage: node page_loading_test.js PAGE_DIR OUTPUT_DIR');
  process.exit(2);
}

// 20 Mbit/s: the 17 MB take about 7 s, long enough to watch the bar.
const throttled = { offline: false, latency: 20, downloadThroughput: 2.5e6, uploadThroughput: 1e6 };

// What the page shows while it loads, sampled.
const sampleBar = () => {
  const bar = document.getElementById('progress');
  return {
    shown: getComputedStyle(document.getElementById('loading')).display !== 'none',
    received: Number(bar.dataset.received || 0),
    total: Number(bar.dataset.total || 0),
    text: document.getElementById('loading-text').textContent,
    firstFrame: !!(window.Module && Module.firstFramePresentedAt),
  };
};

async function throttledDownload(browser, base, errors, sizes) {
  const page = await openPage(browser, base, 'test', errors, {
    before: async (p) => {
      const client = await p.createCDPSession();
      await client.send('Network.enable');
      await client.send('Network.setCacheDisabled', { cacheDisabled: true });
      await client.send('Network.emulateNetworkConditions', throttled);
    },
  });
  const samples = [];
  let shot = false;
  const started = Date.now();
  for (;;) {
    const sample = await page.evaluate(sampleBar);
    samples.push(sample);
    if (!shot && sample.received > sample.total / 2) {
      await page.screenshot({ path: path.join(outputDir, 'loading.png') });
      shot = true;
    }
    if (sample.firstFrame && !sample.shown) {
      break;
    }
    if (Date.now() - started > 120000) {
      throw new Error('the page did not start within 120 s; it shows ' + JSON.stringify(sample));
    }
    await sleep(100);
  }
  const total = Object.values(sizes).reduce((a, b) => a + b, 0);
  const before = samples.filter((s) => !s.firstFrame);
  check(before.length >= 20 && before.every((s) => s.shown),
        'the bar is shown in each of the ' + before.length + ' samples before the first frame');
  const counted = before.map((s) => s.received);
  check(counted.every((r, i) => i === 0 || r >= counted[i - 1]) && new Set(counted).size >= 10,
        'the bar counts up in bytes (' + new Set(counted).size + ' different counts)');
  // The samples are 100 ms apart: the last bytes may arrive after the last
  // sample before the first frame, so the count is read in the first sample
  // that sees the first frame (the bar keeps it, hidden).
  const atFirstFrame = samples.find((s) => s.firstFrame);
  check(before.some((s) => s.total === total) && atFirstFrame && atFirstFrame.received === total,
        'its total is the three files\' ' + total + ' bytes, all received before the first frame');
  check(before.some((s) => /^Loading \d+\.\d of \d+\.\d MB$/.test(s.text)),
        'it says how much has arrived: ' + JSON.stringify(before[Math.floor(before.length / 2)].text));
  const afterFrame = samples.filter((s) => s.firstFrame);
  check(afterFrame.length <= 20, 'the bar goes within 2 s of the first frame (' +
        afterFrame.length + ' samples after it)');
  await page.close();
}

// The program's files as the server may hold them.
function damaged(file, sizes) {
  const bytes = fs.readFileSync(path.join(pageDir, file));
  return {
    cut: bytes.subarray(0, Math.floor(sizes[file] / 3)),
    garbled: Buffer.from(bytes).fill(0x5a, 8, 4096),
  };
}

async function failedLoads(browser, errors, sizes) {
  const wasm = damaged('vantorel.wasm', sizes);
  const script = damaged('vantorel.js', sizes);
  const data = damaged('vantorel.data', sizes);
  const cases = [
    { name: 'wasm_cut', files: { '/vantorel.wasm': wasm.cut },
      says: /^Vantorel: vantorel\.wasm is incomplete: [\d,]+ of [\d,]+ bytes arrived/ },
    { name: 'wasm_garbled', files: { '/vantorel.wasm': wasm.garbled },
      says: /^Vantorel: vantorel\.wasm is damaged: the browser cannot compile it/ },
    { name: 'data_missing', files: { '/vantorel.data': null }, expected: /404/,
      says: /^Vantorel: vantorel\.data could not be downloaded: the server has no such file \(HTTP 404\)/ },
    { name: 'data_cut', files: { '/vantorel.data': data.cut },
      says: /^Vantorel: vantorel\.data is incomplete/ },
    { name: 'script_garbled', files: { '/vantorel.js': script.garbled },
      says: /^Vantorel: vantorel\.js is damaged: the browser cannot run it/ },
  ];
  for (const c of cases) {
    const server = await serve(pageDir, c.files);
    const page = await openPage(browser, baseUrl(server), 'test', errors, { expected: c.expected });
    const message = await messageShown(page, c.name + '\'s message', 60000);
    await sleep(300); // anything said after the first line
    const shown = await page.evaluate(() => ({
      text: document.getElementById('message').textContent,
      bar: getComputedStyle(document.getElementById('loading')).display !== 'none',
      started: !!(window.Module && Module.firstFramePresentedAt),
    }));
    await page.screenshot({ path: path.join(outputDir, 'failed_' + c.name + '.png') });
    check(c.says.test(message) && !shown.bar && !shown.started &&
          !/Error|Uncaught|undefined/.test(shown.text),
          c.name + ': one clear line, the bar gone: ' + JSON.stringify(shown.text));
    await page.close();
    server.close();
  }
}

runChecks(async () => {
  fs.mkdirSync(outputDir, { recursive: true });
  const sizes = {};
  for (const file of ['vantorel.js', 'vantorel.wasm', 'vantorel.data']) {
    sizes[file] = fs.statSync(path.join(pageDir, file)).size;
  }
  const errors = [];
  await withServedPage(pageDir, {}, async (chromium, base) => {
    await throttledDownload(chromium.browser, base, errors, sizes);
    await failedLoads(chromium.browser, errors, sizes);
  });
  checkNoErrors(errors);
}, outputDir);

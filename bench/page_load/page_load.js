'use strict';
// The page's loading, measured in headless Chromium: the bytes on the wire
// (every response's encoded length, from the DevTools protocol) and the time
// from the navigation's start to the program's first frame
// (Module.firstFramePresentedAt), served by tools/page_server/serve_page.py
// (brotli, as Chromium accepts it) and by a plain server (no compression),
// each on the loopback and on a link throttled to 20 Mbit/s.
//
//   node bench/page_load/page_load.js PAGE_DIR [ROUNDS]
// puppeteer-core from NODE_PATH (build/web-test/node_modules). Prints one
// line per run and the medians.
const path = require('path');
const { spawn } = require('child_process');
const { serve, launchChromium, closeChromium } = require('../../tests/web/chromium');

const [pageDirArg, roundsArg] = process.argv.slice(2);
if (!pageDirArg) {
  console.error('usage: node page_load.js PAGE_DIR [ROUNDS]');
  process.exit(2);
}
const pageDir = path.resolve(pageDirArg);
const rounds = Number(roundsArg || 3);
const serverScript = path.resolve(__dirname, '../../tools/page_server/serve_page.py');
const links = { loopback: null,
                '20Mbit': { offline: false, latency: 20, downloadThroughput: 2.5e6, uploadThroughput: 1e6 } };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function startPageServer() {
  return new Promise((resolve, reject) => {
    const child = spawn('python3', [serverScript, pageDir, '--port', '0'], { stdio: ['ignore', 'pipe', 'ignore'] });
    let said = '';
    child.stdout.on('data', (d) => {
      said += d;
      const m = said.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) {
        resolve({ port: Number(m[1]), close: () => child.kill() });
      }
    });
    child.on('exit', (code) => reject(new Error('the server ended with ' + code)));
  });
}

async function plainServer() {
  const server = await serve(pageDir);
  return { port: server.address().port, close: () => server.close() };
}

async function measure(browser, port, link) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1920, height: 1080 });
  const client = await page.createCDPSession();
  await client.send('Network.enable');
  await client.send('Network.setCacheDisabled', { cacheDisabled: true });
  if (link) {
    await client.send('Network.emulateNetworkConditions', link);
  }
  let bytes = 0;
  client.on('Network.loadingFinished', (e) => {
    bytes += e.encodedDataLength;
  });
  await page.goto('http://127.0.0.1:' + port + '/index.html', { waitUntil: 'domcontentloaded' });
  const start = Date.now();
  let firstFrame;
  while (!(firstFrame = await page.evaluate(() => window.Module && Module.firstFramePresentedAt))) {
    if (Date.now() - start > 180000) {
      throw new Error('no first frame within 180 s');
    }
    await sleep(50);
  }
  await page.close();
  return { bytes, firstFrame };
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function run() {
  const chromium = await launchChromium();
  const servers = { 'serve_page.py': await startPageServer(), plain: await plainServer() };
  try {
    for (const [serverName, server] of Object.entries(servers)) {
      for (const [linkName, link] of Object.entries(links)) {
        const runs = [];
        for (let i = 0; i < rounds; ++i) {
          const r = await measure(chromium.browser, server.port, link);
          runs.push(r);
          console.log(`${serverName} ${linkName} bytes_on_wire=${r.bytes} first_frame_ms=${r.firstFrame.toFixed(0)}`);
        }
        console.log(`median ${serverName} ${linkName} bytes_on_wire=${median(runs.map((r) => r.bytes))} ` +
                    `first_frame_ms=${median(runs.map((r) => r.firstFrame)).toFixed(0)}`);
      }
    }
  } finally {
    for (const server of Object.values(servers)) {
      server.close();
    }
    await closeChromium(chromium);
  }
}

run().catch((e) => {
  console.error('page_load.js: ' + e.message);
  process.exit(1);
});

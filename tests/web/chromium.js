'use strict';
// Headless Chromium for the page's tests and benchmark: the browser found on
// PATH (or VANTOREL_CHROMIUM), a static server for the page folder on
// 127.0.0.1 (or the page's own server, tools/page_server), and the launch with
// WebGL 2 on SwiftShader, its normal GPU compositor and a 1920 x 1080 screen. The canvas fills the page under its
// bar: stageViewport gives the viewport whose canvas has a given CSS size.
// puppeteer-core comes from NODE_PATH.
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const puppeteer = require('puppeteer-core');

function findChromium() {
  if (process.env.VANTOREL_CHROMIUM) {
    return process.env.VANTOREL_CHROMIUM;
  }
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH; set VANTOREL_CHROMIUM to the browser to use');
}

// A static server for the page folder on 127.0.0.1, on a port the system picks.
// `extra` maps further URL paths (such as '/tour.vses') to files outside it,
// or to the bytes to send (a Buffer), or to null for a file that is missing.
function serve(dir, extra = {}) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                  '.data': 'application/octet-stream', '.json': 'application/json', '.css': 'text/css' };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const type = types[path.extname(name)] || 'application/octet-stream';
    const given = Object.prototype.hasOwnProperty.call(extra, name) ? extra[name] : undefined;
    if (Buffer.isBuffer(given)) {
      response.writeHead(200, { 'Content-Type': type, 'Content-Length': given.length });
      response.end(given);
      return;
    }
    const file = given !== undefined ? given : path.join(dir, name === '/' ? 'index.html' : name);
    const inside = file !== null &&
      (file.startsWith(dir + path.sep) || Object.values(extra).includes(file));
    if (!inside || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': type });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The address a server from serve answers on.
const baseUrl = (server) => 'http://127.0.0.1:' + server.address().port;

// The page's own server (tools/page_server/serve_page.py) for pageDir on a
// port the system picks; resolves to { child, port }.
function startPageServer(serverScript, pageDir) {
  return new Promise((resolve, reject) => {
    const child = spawn('python3', [serverScript, pageDir, '--port', '0'],
                        { stdio: ['ignore', 'pipe', 'ignore'] });
    let said = '';
    child.stdout.on('data', (d) => {
      said += d;
      const m = said.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) {
        resolve({ child, port: Number(m[1]) });
      }
    });
    child.on('exit', (code) => reject(new Error('the server ended with ' + code + ': ' + said)));
  });
}

// Starts the browser on a fresh profile; close it with closeChromium. The
// screen is 1920 x 1080 unless given ({ width, height }).
async function launchChromium(screen = { width: 1920, height: 1080 }) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vantorel-chromium-'));
  const args = ['--headless', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--disable-quic', '--user-data-dir=' + profile,
                // The screen asked for (1920 x 1080 unless told), the window as large.
                `--window-size=${screen.width},${screen.height}`,
                `--screen-info={${screen.width}x${screen.height}}`];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox'); // Chromium's sandbox refuses to run as root
  }
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
                                           protocolTimeout: 60000, dumpio: !!process.env.VANTOREL_CHROMIUM_LOG,
                                           defaultViewport: null, userDataDir: profile });
  return { browser, profile };
}

// The height of the page's bar above the canvas (#bar in app/web/index.html).
const barHeight = 28;

// The viewport whose canvas is width x height CSS pixels.
function stageViewport(width, height, extra = {}) {
  return Object.assign({ width, height: height + barHeight }, extra);
}

async function closeChromium({ browser, profile }) {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

// body(chromium) in a browser started for it (on `screen`, as launchChromium),
// closed after it whatever it does.
async function withChromium(body, screen) {
  const chromium = await launchChromium(screen);
  try {
    return await body(chromium);
  } finally {
    await closeChromium(chromium);
  }
}

// body(chromium, base) with the page folder served (and `extra`, as serve) at
// base and a browser started; both closed after it.
async function withServedPage(pageDir, extra, body) {
  const server = await serve(pageDir, extra);
  try {
    return await withChromium((chromium) => body(chromium, baseUrl(server)));
  } finally {
    server.close();
  }
}

module.exports = { findChromium, serve, baseUrl, startPageServer, launchChromium, closeChromium,
                   withChromium, withServedPage, stageViewport, barHeight };

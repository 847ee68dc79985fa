'use strict';
// The page's server (tools/page_server/serve_page.py, what ./setup.sh web
// runs): each file in the encoding the request accepts (brotli, gzip or none)
// with its Content-Encoding, Vary and caching headers, the decoded bytes those
// of the file; a repeated request with the ETag answered 304; nothing outside
// the folder served.
//
//   node tests/web/page_server_test.js PAGE_DIR SERVER_SCRIPT
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const { startPageServer } = require('./chromium');
const { check, runChecks } = require('./page_checks');

const [pageDir, serverScript] = process.argv.slice(2).map((p) => path.resolve(p));
if (!pageDir || !serverScript) {
  console.error('usage: node page_server_test.js PAGE_DIR SERVER_SCRIPT');
  process.exit(2);
}

function get(port, urlPath, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port, path: urlPath, method, headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
                                         body: Buffer.concat(chunks) }));
    });
    request.on('error', reject);
    request.end();
  });
}

const decoders = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync };

runChecks(async () => {
  const { child, port } = await startPageServer(serverScript, pageDir);
  try {
    // The build writes .br files where Debian's brotli is installed.
    const brotli = fs.existsSync(path.join(pageDir, 'vantorel.wasm.br'));
    const encodings = [
      { accept: 'gzip, deflate, br', expect: brotli ? 'br' : 'gzip' },
      { accept: 'gzip', expect: 'gzip' },
      { accept: 'br;q=0, gzip;q=0.5', expect: 'gzip' },
      { accept: '', expect: undefined },
    ];
    const files = [['/vantorel.wasm', 'application/wasm'], ['/vantorel.data', 'application/octet-stream'],
                   ['/vantorel.js', 'text/javascript'], ['/', 'text/html']];
    for (const [urlPath, type] of files) {
      const original = fs.readFileSync(path.join(pageDir, urlPath === '/' ? 'index.html' : urlPath));
      for (const { accept, expect } of encodings) {
        const r = await get(port, urlPath, accept ? { 'Accept-Encoding': accept } : {});
        const body = expect ? decoders[expect](r.body) : r.body;
        check(r.status === 200 && r.headers['content-encoding'] === expect &&
              r.headers['content-type'].startsWith(type) && body.equals(original) &&
              Number(r.headers['content-length']) === r.body.length &&
              r.headers.vary === 'Accept-Encoding' && r.headers['cache-control'] === 'no-cache' &&
              !!r.headers.etag && !!r.headers['last-modified'],
              urlPath + ' for "' + accept + '": ' + r.status + ', ' + (expect || 'plain') + ' ' +
              r.body.length + ' bytes, ' + JSON.stringify(r.headers));
      }
    }

    // Revalidation: the same ETag back gives 304 without a body; HEAD no body.
    const first = await get(port, '/vantorel.data', { 'Accept-Encoding': 'gzip' });
    const again = await get(port, '/vantorel.data', { 'Accept-Encoding': 'gzip',
                                                     'If-None-Match': first.headers.etag });
    check(again.status === 304 && again.body.length === 0 && again.headers.etag === first.headers.etag,
          'a request with the ETag it was given is answered 304 (' + again.status + ')');
    const head = await get(port, '/vantorel.wasm', { 'Accept-Encoding': 'gzip' }, 'HEAD');
    check(head.status === 200 && head.body.length === 0 && head.headers['content-encoding'] === 'gzip',
          'HEAD answers the headers only');

    // Nothing but the folder's own files, and never their compressed copies by name.
    for (const urlPath of ['/CMakeCache.txt', '/compile_commands.json', '/%2e%2e/%2e%2e/CMakePresets.json',
                           '/../../setup.sh', '/missing.wasm',
                           '/vantorel.wasm.gz', '/app', '/.ninja_log']) {
      const r = await get(port, urlPath);
      check(r.status === 404, urlPath + ' is not served (' + r.status + ')');
    }
  } finally {
    child.kill();
  }
});

'use strict';
// The page served over HTTP: installable (Chromium finds no installability error in its manifest
// and service worker), and once loaded it starts again with the network gone.
//
//   node offline_test.js --chromium=PATH --site=DIR
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const path = require('path');
const {Browser} = require('./devtools.js');

const options = {};
for (const arg of process.argv.slice(2)) {
  const named = /^--(\w+)=(.*)$/.exec(arg);
  if (named) options[named[1]] = named[2];
}

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json'
};

// A static server of the site on a free port of 127.0.0.1.
function serve(site) {
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(path.resolve(site)) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(
        200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
    response.end(fs.readFileSync(file));
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function main() {
  const server = await serve(path.resolve(options.site));
  const address = `http://127.0.0.1:${server.address().port}/`;
  const browser = await Browser.launch(options.chromium);
  try {
    await browser.navigate(address);
    await browser.until('window.courseFirstFrameMs !== undefined');
    await browser.until('navigator.serviceWorker.ready.then(() => true)');
    await browser.until(
        'navigator.serviceWorker.controller !== null || (location.reload(), false)', 10000);
    const {installabilityErrors} = await browser.command('Page.getInstallabilityErrors');
    assert.deepStrictEqual(installabilityErrors.map(e => e.errorId), [], 'installability');

    await browser.command('Network.enable');
    await browser.command(
        'Network.emulateNetworkConditions',
        {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    await new Promise(resolve => server.close(resolve));
    await browser.navigate(address);
    await browser.until('courseDump().startsWith(\'mode 4 palette 1 \')');  // the title picture
    assert.ok(
        await browser.evaluate('navigator.serviceWorker.controller !== null'),
        'the service worker served the page');
    console.log('installable, and the course starts offline');
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch(error => {
  console.error(error.message || error);
  process.exit(1);
});

'use strict';
// The page served over HTTP: installable (Chromium finds no installability error in its manifest
// and service worker); once loaded it starts from its cache with the network stalled (a server
// that takes requests and answers none) and with no network at all; and a new build on the
// server is fetched in the background and announced: "A new version is ready: reload".
//
//   node offline_test.js --chromium=PATH --site=DIR
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const {Browser} = require('./devtools.js');
const {serve} = require('./serve.js');

const options = {};
for (const arg of process.argv.slice(2)) {
  const named = /^--(\w+)=(.*)$/.exec(arg);
  if (named) options[named[1]] = named[2];
}

const TITLE =
    'typeof courseDump === \'function\' && courseDump().startsWith(\'mode 4 palette 1 \')';

// A step that must end within `ms` (a page held up by the stalled network would hang the test).
function within(ms, what, promise) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: nothing after ${ms} ms`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// Navigates without waiting for the load event (a stalled request may hold it back) and returns
// the milliseconds to the course's first frame.
async function firstFrame(browser, address) {
  return within(30000, `the course from ${address}`, (async () => {
                  await browser.evaluate('window.courseLeft = true').catch(() => {});
                  await browser.command('Page.navigate', {url: address});
                  await browser.until(`!window.courseLeft && ${TITLE}`, 20000);
                  return browser.evaluate('window.courseFirstFrameMs');
                })());
}

async function main() {
  const site = path.resolve(options.site);
  let server = await serve(site);
  const address = `http://127.0.0.1:${server.address().port}/`;
  const browser = await Browser.launch(options.chromium);
  try {
    await browser.navigate(address);
    await browser.until('window.courseFirstFrameMs !== undefined', 10000);
    // The worker claims the page when it activates, which may come after `ready`. Chromium checks
    // the page as it stands: this one, loaded, its manifest found (a reload here would have it
    // check a page still loading, whose manifest is not yet known).
    await within(
        20000, 'the service worker',
        browser.evaluate(
            'navigator.serviceWorker.controller !== null || new Promise(resolve => ' +
            'navigator.serviceWorker.addEventListener(\'controllerchange\', ' +
            '() => resolve(true), {once: true}))'));
    const {installabilityErrors} = await browser.command('Page.getInstallabilityErrors');
    assert.deepStrictEqual(installabilityErrors.map(e => e.errorId), [], 'installability');

    // The network stalled: the page comes from the cache.
    server.stall();
    const stalled = await firstFrame(browser, address);
    assert.ok(await browser.evaluate('navigator.serviceWorker.controller !== null'));
    console.log(`stalled network: the course's first frame after ${stalled.toFixed(0)} ms`);
    server.resume();

    // A new build on the server: the page says so once the worker has it.
    const worker = fs.readFileSync(path.join(site, 'service-worker.js'), 'utf8');
    server.change(
        'service-worker.js',
        worker.replace(/const VERSION = '([^']*)'/, 'const VERSION = \'$1-next\''));
    await firstFrame(browser, address);
    await browser.until('window.courseNewVersion === true', 10000);
    assert.ok(
        await browser.evaluate(
            '!document.getElementById(\'update\').hidden &&' +
            'document.getElementById(\'update\').textContent.trim()' +
            '.startsWith(\'A new version is ready: reload\')'),
        'the notice of a new version');

    // No network at all.
    await server.end();
    await browser.command('Network.enable');
    await browser.command(
        'Network.emulateNetworkConditions',
        {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    await firstFrame(browser, address);
    assert.ok(
        await browser.evaluate('navigator.serviceWorker.controller !== null'),
        'the service worker served the page');
    console.log('installable, announces a new version, and starts stalled or offline');
  } finally {
    await browser.close();
    await server.end();
  }
}

main().catch(error => {
  console.error(error.message || error);
  process.exit(1);
});

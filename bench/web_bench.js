'use strict';
// The page's figures, run by hand (not a test):
//
//   node bench/web_bench.js [--site=build-web/site] [--before=DIR] [--chromium=/usr/bin/chromium]
//                           [--runs=10] [--throttled-runs=3] [--idle=10] [--menu=60]
//
// For the site (and, with --before, another build's site beside it): the transfer size of what a
// visit over HTTP downloads, compressed with gzip as a web server sends it (goal: at most
// 250 KB); the time from navigation to the intro's first frame in headless Chromium from file://
// (goal: at most 300 ms); and over HTTP through a server that throttles like a Fast 3G network
// (562 ms a request, 180 KB/s), the first visit and a repeat visit (service worker installed),
// and on Slow 3G (2 s, 50 KB/s) the time until the page first shows anything (the loading line
// or the course). Then, for each site, the page's CPU while the course waits: on the title
// picture (a timed wait, nothing blinks; 4 s) and at the main menu's key wait for --menu=60
// seconds after the last key: while the cursor blinks (2 to 9.5 s after the key), once it rests
// (the page stops its blink 10 s after the last key; from 12 s on) and on average over the whole
// time. Each as the page's main thread, and as the whole browser (every Chromium process:
// browser, renderer, GPU, audio and other services, from /proc) against a blank page in the same
// browser over --idle=10 seconds (goal: at most 1% of a core above it).
const fs = require('fs');
const http = require('http');
const path = require('path');
const url = require('url');
const zlib = require('zlib');
const {Browser, press} = require('../tests/web/devtools.js');

const options = {
  site: 'build-web/site',
  chromium: '/usr/bin/chromium',
  runs: '10',
  'throttled-runs': '3',
  idle: '10',
  menu: '60',
};
for (const arg of process.argv.slice(2)) {
  const named = /^--([\w-]+)=(.*)$/.exec(arg);
  if (named) options[named[1]] = named[2];
}
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

const NETWORKS = {
  fast3g: {latency: 562, bytesPerSecond: 180 * 1024},
  slow3g: {latency: 2000, bytesPerSecond: 50 * 1024},
};
const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.png': 'image/png',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json'
};

// A server of `site` that answers each request after `latency` ms, sends at `bytesPerSecond`
// shared by every response at once (one link), and gzips what a browser accepts gzipped (as a
// web server with compression on).
function throttledServer(site, network) {
  const gzipped = new Map();
  let linkFree = 0;  // when the link has sent what it was given
  const send = bytes => {
    const now = Date.now();
    linkFree = Math.max(linkFree, now) + bytes * 1000 / network.bytesPerSecond;
    return sleep(linkFree - now);
  };
  const server = http.createServer(async (request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(site, path.normalize(name));
    await sleep(network.latency);
    if (!file.startsWith(site) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    let body = fs.readFileSync(file);
    const headers = {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache'
    };
    if (/\bgzip\b/.test(request.headers['accept-encoding'] || '') && !file.endsWith('.png')) {
      if (!gzipped.has(file)) gzipped.set(file, zlib.gzipSync(body, {level: 9}));
      body = gzipped.get(file);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    const chunk = Math.max(1, Math.round(network.bytesPerSecond / 20));
    for (let at = 0; at < body.length; at += chunk) {
      if (response.destroyed) return;
      const part = body.subarray(at, at + chunk);
      await send(part.length);
      response.write(part);
    }
    response.end();
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The intro's first frame is the first 320-dot-wide picture the canvas is given (the title in
// mode 4; chrtab's text screen comes before it); the page's first sign is the first time its
// status line or canvas shows anything.
const INSTRUMENT = `
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    if (image.width === 320 && window.introFirstFrameMs === undefined)
      window.introFirstFrameMs = performance.now();
    if (window.firstSignMs === undefined) window.firstSignMs = performance.now();
    return put.call(this, image, ...rest);
  };
  new MutationObserver(() => {
    const status = document.getElementById('status') || document.getElementById('focus-hint');
    if (window.firstSignMs === undefined && status && status.textContent.trim() &&
        !status.hidden)
      window.firstSignMs = performance.now();
  }).observe(document, {subtree: true, childList: true, characterData: true, attributes: true});`;

async function launch() {
  const browser = await Browser.launch(options.chromium);
  await browser.command('Page.addScriptToEvaluateOnNewDocument', {source: INSTRUMENT});
  return browser;
}

// Navigates without waiting for the load event and returns `expression` once it has a value.
async function visit(browser, address, expression, ms = 60000) {
  await browser.evaluate('window.benchLeft = true').catch(() => {});
  await browser.command('Page.navigate', {url: address});
  const end = Date.now() + ms;
  for (;;) {
    // Before the new document is there the old one may answer, or none: look again.
    const value =
        await browser
            .evaluate(
                `(() => { try { return !window.benchLeft && ${expression}; } catch (e) {} })()`)
            .catch(() => undefined);
    if (value) return value;
    if (Date.now() > end) throw new Error(`${address}: timed out waiting for ${expression}`);
    await sleep(20);
  }
}

// What a visit over HTTP downloads, gzip-compressed as a server would send it (PNGs as they
// are), by the names the page asked for.
async function transfer(site) {
  const server = await throttledServer(site, {latency: 0, bytesPerSecond: 1e9});
  const browser = await launch();
  try {
    const address = `http://127.0.0.1:${server.address().port}/`;
    await visit(browser, address, 'window.introFirstFrameMs');
    await sleep(1000);  // what the service worker installs comes after
    const names = JSON.parse(await browser.evaluate(
        'JSON.stringify(performance.getEntriesByType(\'resource\').map(e => e.name))'));
    const files = new Set(['index.html']);
    for (const name of names) {
      const file = decodeURIComponent(new URL(name).pathname).replace(/^\//, '');
      if (file && fs.existsSync(path.join(site, file))) files.add(file);
    }
    let total = 0;
    const sizes = [];
    for (const file of [...files].sort()) {
      const bytes = fs.readFileSync(path.join(site, file));
      const sent = file.endsWith('.png') ? bytes.length : zlib.gzipSync(bytes, {level: 9}).length;
      sizes.push(`${file} ${bytes.length} (${sent} sent)`);
      total += sent;
    }
    return {total, sizes};
  } finally {
    await browser.close();
    server.close();
  }
}

async function fromDisk(site) {
  const page = url.pathToFileURL(path.resolve(site, 'index.html')).href;
  const browser = await launch();
  try {
    const times = [];
    for (let run = 0; run < Number(options.runs); ++run)
      times.push(await visit(browser, `${page}?run=${run}`, 'window.introFirstFrameMs'));
    return times;
  } finally {
    await browser.close();
  }
}

// First and repeat visits on Fast 3G, each first visit in a fresh profile; the first sign of
// the page on Slow 3G.
async function throttled(site) {
  const result = {first: [], repeat: [], slowSign: [], slowFrame: []};
  for (let run = 0; run < Number(options['throttled-runs']); ++run) {
    for (const [network, record] of [['fast3g', true], ['slow3g', false]]) {
      const server = await throttledServer(site, NETWORKS[network]);
      const browser = await launch();
      try {
        const address = `http://127.0.0.1:${server.address().port}/`;
        const frame = await visit(browser, address, 'window.introFirstFrameMs', 120000);
        if (!record) {
          result.slowSign.push(await browser.evaluate('window.firstSignMs'));
          result.slowFrame.push(frame);
          continue;
        }
        result.first.push(frame);
        await browser.until('navigator.serviceWorker.ready.then(() => true)', 60000);
        await browser.until('navigator.serviceWorker.controller !== null', 60000);
        await sleep(500);
        result.repeat.push(await visit(browser, `${address}?again`, 'window.introFirstFrameMs'));
      } finally {
        await browser.close();
        server.close();
      }
    }
  }
  return result;
}

async function measure(site) {
  site = path.resolve(site);
  const sent = await transfer(site);
  const disk = await fromDisk(site);
  const net = await throttled(site);
  return {
    transfer: sent.total,
    sizes: sent.sizes,
    disk: median(disk),
    fast3gFirst: median(net.first),
    fast3gRepeat: median(net.repeat),
    slow3gSign: median(net.slowSign),
    slow3gFrame: median(net.slowFrame),
  };
}

async function metrics(browser) {
  const {metrics} = await browser.command('Performance.getMetrics');
  return Object.fromEntries(metrics.map(m => [m.name, m.value]));
}

// The CPU seconds of every process of the browser (its own process group), by kind: the
// scheduler's count of each thread, in nanoseconds, from /proc.
function browserCpu(group) {
  const kinds = {};
  for (const pid of fs.readdirSync('/proc').filter(name => /^\d+$/.test(name))) {
    let stat, command;
    try {
      stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    } catch (error) {
      continue;  // ended meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (Number(fields[2]) !== group) continue;
    const type = /--type=([\w-]+)/.exec(command);
    const sub = /--utility-sub-type=([\w.]+)/.exec(command);
    const kind = !type ? 'browser' : sub ? sub[1].split('.')[0] : type[1];
    let ns = 0;
    try {
      for (const task of fs.readdirSync(`/proc/${pid}/task`))
        ns += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
    } catch (error) {
      continue;
    }
    kinds[kind] = (kinds[kind] || 0) + ns / 1e9;
  }
  return kinds;
}

// The page's main-thread task time, the frames it drew and the whole browser's CPU by kind of
// process so far.
async function snapshot(browser) {
  const cpu = browserCpu(browser.child.pid), at = Date.now();
  return {
    at,
    cpu,
    metrics: await metrics(browser),
    frames: await browser.evaluate('window.courseFramesDrawn || 0')
  };
}

// What was spent from snapshot `a` to snapshot `b`, in percent of a core.
function between(a, b) {
  const elapsed = b.at - a.at;
  const kinds = {};
  let whole = 0;
  for (const [kind, seconds] of Object.entries(b.cpu)) {
    kinds[kind] = (seconds - (a.cpu[kind] || 0)) * 1000 / elapsed * 100;
    whole += kinds[kind];
  }
  return {
    cpu: (b.metrics.TaskDuration - a.metrics.TaskDuration) * 1000 / elapsed * 100,
    frames: b.frames - a.frames,
    whole,
    kinds,
    seconds: elapsed / 1000
  };
}

// The same over `ms` milliseconds of waiting from now.
async function idle(browser, ms) {
  const start = await snapshot(browser);
  await sleep(ms);
  return between(start, await snapshot(browser));
}

const share = got => Object.entries(got.kinds)
                         .sort((a, b) => b[1] - a[1])
                         .map(([kind, percent]) => `${kind} ${percent.toFixed(2)}%`)
                         .join(', ');

// The whole browser while the page waits, against a blank page in the same browser.
function printIdle(label, what, got, blank) {
  console.log(
      `  ${label} ${what} (${got.seconds.toFixed(1)} s): page ${got.cpu.toFixed(3)}% of a core, ` +
      `${got.frames} frames drawn; ` +
      `whole browser ${got.whole.toFixed(2)}% (${share(got)}), ` +
      `${(got.whole - blank.whole).toFixed(2)}% above the blank page (goal: at most 1%)`);
}

// The main menu's wait, measured from the last key: while the cursor blinks, once it rests (the
// page rests it 10 s after the last key or change), and the whole time.
const MENU_SPANS = [
  ['blinking', 'at the main menu, 2 to 9.5 s after the last key, the cursor blinking', 2, 9.5],
  ['resting', 'at the main menu, from 12 s after the last key, the cursor at rest', 12, null],
  ['average', 'at the main menu, the whole time from the last key', 0, null],
];

// A blank page, then the title picture and the main menu of `site`'s page, in one browser (the
// title for at most 4 s: it lasts seven). The figures above the blank page, by name.
async function idleFigures(label, site, ms, menuMs) {
  const page = url.pathToFileURL(path.resolve(site, 'index.html')).href;
  const browser = await launch();
  const above = {};
  try {
    await browser.command('Performance.enable');
    await sleep(5000);  // past the browser's own work after its start
    const blank = await idle(browser, ms);
    above.blank = blank.whole;
    console.log(
        `  ${label} blank page: whole browser ${blank.whole.toFixed(2)}% (${share(blank)})`);
    await visit(browser, page, 'courseDump().startsWith(\'mode 4\')');  // the title picture
    await sleep(300);
    const title = await idle(browser, Math.min(ms, 4000));
    printIdle(label, 'on the title picture', title, blank);
    above.title = title.whole - blank.whole;
    await browser.until('courseDump().includes(\'Press ENTER.\')', 10000);
    await browser.evaluate('document.getElementById(\'screen\').focus()');
    await press(browser, 'Enter');
    await press(browser, 'Enter');
    const key = await snapshot(browser);
    await browser.until('courseDump().includes(\'MAIN MENU\')');
    const at = async seconds => {
      await sleep(key.at + seconds * 1000 - Date.now());
      return snapshot(browser);
    };
    const times = [...new Set(MENU_SPANS.flatMap(([, , from, to]) => [from, to || menuMs / 1000]))];
    const taken = new Map([[0, key]]);
    for (const seconds of times.sort((a, b) => a - b))
      if (!taken.has(seconds)) taken.set(seconds, await at(seconds));
    for (const [name, what, from, to] of MENU_SPANS) {
      const got = between(taken.get(from), taken.get(to || menuMs / 1000));
      printIdle(label, what, got, blank);
      above[name] = got.whole - blank.whole;
      above[`${name} frames`] = got.frames;
    }
  } finally {
    await browser.close();
  }
  return above;
}

async function main() {
  const sites = options.before ? [['before', options.before], ['after', options.site]] :
                                 [['site', options.site]];
  const figures = [];
  for (const [label, site] of sites) {
    const measured = await measure(site);
    figures.push([label, measured]);
    console.log(`${label} (${site}) files sent: ${measured.sizes.join(', ')}`);
  }
  const rows = [
    ['transfer over HTTP, gzip (KB; goal <= 250)', f => (f.transfer / 1024).toFixed(1)],
    ['first frame from file://, median (ms; goal <= 300)', f => f.disk.toFixed(0)],
    ['Fast 3G first visit, intro\'s first frame (ms)', f => f.fast3gFirst.toFixed(0)],
    ['Fast 3G repeat visit, intro\'s first frame (ms)', f => f.fast3gRepeat.toFixed(0)],
    ['Slow 3G first visit, first sign of the page (ms)', f => f.slow3gSign.toFixed(0)],
    ['Slow 3G first visit, intro\'s first frame (ms)', f => f.slow3gFrame.toFixed(0)],
  ];
  const width = Math.max(...rows.map(([name]) => name.length));
  console.log(`${''.padEnd(width)}  ${figures.map(([label]) => label.padStart(10)).join('  ')}`);
  for (const [name, value] of rows)
    console.log(`${name.padEnd(width)}  ${
        figures.map(([, f]) => String(value(f)).padStart(10)).join('  ')}`);
  // Idle figures in a fresh browser each, for every site, then side by side.
  console.log(
      `idle: the page waiting (the blank page over ${options.idle} s, the title 4 s, ` +
      `the main menu ${options.menu} s from the last key)`);
  const idles = [];
  for (const [label, site] of sites)
    idles.push(await idleFigures(
        label, site, Number(options.idle) * 1000, Math.max(13, Number(options.menu)) * 1000));
  const idleRows = [
    ['blank page, whole browser (% of a core)', 'blank'],
    ['title picture, above the blank page (%)', 'title'],
    ['main menu, cursor blinking, above blank (%)', 'blinking'],
    ['main menu, cursor at rest, above blank (%)', 'resting'],
    [`main menu, ${options.menu} s average, above blank (%)`, 'average'],
    ['main menu, frames drawn at rest', 'resting frames'],
  ];
  const idleWidth = Math.max(...idleRows.map(([name]) => name.length));
  console.log(`${''.padEnd(idleWidth)}  ${sites.map(([label]) => label.padStart(10)).join('  ')}`);
  for (const [name, key] of idleRows)
    console.log(`${name.padEnd(idleWidth)}  ${
        idles.map(f => (key.endsWith('frames') ? String(f[key]) : f[key].toFixed(2)).padStart(10))
            .join('  ')}  ${key === 'resting' || key === 'average' ? '(goal: at most 1)' : ''}`);
}

main().catch(error => {
  console.error(error.message || error);
  process.exit(1);
});

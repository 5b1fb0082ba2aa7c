'use strict';
// The page's figures, run by hand (not a test):
//
//   node bench/web_bench.js [--site=build-web/site] [--chromium=/usr/bin/chromium] [--runs=10]
//
// the transfer size of the whole page compressed with gzip (goal: at most 250 KB), the time from
// navigation to the intro's first frame in headless Chromium from file:// (goal: at most 300 ms),
// and the page's CPU while the course waits: on the title picture (a timed wait, nothing blinks)
// and at the main menu's key wait with the cursor blinking (the only wake-ups the page should
// have): the page's main thread, and the whole browser (every Chromium process: browser,
// renderer, GPU, audio and other services, from /proc) against a blank page in the same run
// (goal: at most 1% of a core above it). --baseline=SITE measures another build's page the same
// way beside it:
//
//   node bench/web_bench.js --baseline=/tmp/old/build-web/site [--idle=5]
const fs = require('fs');
const path = require('path');
const url = require('url');
const zlib = require('zlib');
const {Browser, press} = require('../tests/web/devtools.js');

const options = {
  site: 'build-web/site',
  chromium: '/usr/bin/chromium',
  runs: '10',
  idle: '5',
  baseline: ''
};
for (const arg of process.argv.slice(2)) {
  const named = /^--(\w+)=(.*)$/.exec(arg);
  if (named) options[named[1]] = named[2];
}
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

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

// The page's main-thread task time, the tasks it ran and the whole browser's CPU by kind of
// process, over `ms` milliseconds of waiting, in percent of a core.
async function idle(browser, ms) {
  const drawn = () => browser.evaluate('window.courseFramesDrawn || 0');
  const group = browser.child.pid;
  const before = await metrics(browser), framesBefore = await drawn(), cpuBefore = browserCpu(group);
  const began = Date.now();
  await sleep(ms);
  const cpuAfter = browserCpu(group), elapsed = Date.now() - began;
  const after = await metrics(browser), framesAfter = await drawn();
  const kinds = {};
  let whole = 0;
  for (const [kind, seconds] of Object.entries(cpuAfter)) {
    kinds[kind] = (seconds - (cpuBefore[kind] || 0)) * 1000 / elapsed * 100;
    whole += kinds[kind];
  }
  return {
    cpu: (after.TaskDuration - before.TaskDuration) * 1000 / ms * 100,
    frames: framesAfter - framesBefore,
    whole,
    kinds
  };
}

const share = got => Object.entries(got.kinds)
                         .sort((a, b) => b[1] - a[1])
                         .map(([kind, percent]) => `${kind} ${percent.toFixed(2)}%`)
                         .join(', ');

// The whole browser while the page waits, against a blank page in the same browser.
function printIdle(name, what, got, blank) {
  console.log(
      `  ${name} ${what}: page ${got.cpu.toFixed(3)}% of a core, ${got.frames} frames drawn; ` +
      `whole browser ${got.whole.toFixed(2)}% (${share(got)}), ` +
      `${(got.whole - blank.whole).toFixed(2)}% above the blank page (goal: at most 1%)`);
}

// The title picture and the main menu of `site`'s page, each waited on for `ms`, after a blank
// page in the same browser.
async function idleFigures(name, site, ms) {
  const browser = await Browser.launch(options.chromium);
  try {
    await browser.command('Performance.enable');
    await sleep(1000);
    const blank = await idle(browser, ms);
    console.log(`  ${name} blank page: whole browser ${blank.whole.toFixed(2)}% (${share(blank)})`);
    await browser.navigate(url.pathToFileURL(path.resolve(site, 'index.html')).href);
    await browser.until('courseDump().startsWith(\'mode 4\')', 10000);  // the title picture
    await sleep(300);
    printIdle(name, 'on the title picture', await idle(browser, Math.min(ms, 4000)), blank);
    await browser.until('courseDump().includes(\'Press ENTER.\')', 10000);
    await browser.evaluate('document.getElementById(\'screen\').focus()');
    await press(browser, 'Enter');
    await press(browser, 'Enter');
    await browser.until('courseDump().includes(\'MAIN MENU\')', 10000);
    await sleep(2000);  // past the audio's rest after the keys
    printIdle(name, 'waiting for a key, the cursor blinking', await idle(browser, ms), blank);
  } finally {
    await browser.close();
  }
}

async function main() {
  let total = 0;
  const sizes = [];
  // FILE.gz is FILE precompressed for servers that send it: not one more file of the page.
  for (const name of fs.readdirSync(options.site).sort().filter(name => !name.endsWith('.gz'))) {
    const bytes = fs.readFileSync(path.join(options.site, name));
    const gzip = zlib.gzipSync(bytes, {level: 9}).length;
    sizes.push(`${name} ${bytes.length} (${gzip} gzip)`);
    total += gzip;
  }
  console.log(`files: ${sizes.join(', ')}`);
  console.log(`transfer size, gzip: ${(total / 1024).toFixed(1)} KB (goal: at most 250 KB)`);

  const page = url.pathToFileURL(path.resolve(options.site, 'index.html')).href;
  const browser = await Browser.launch(options.chromium);
  try {
    await browser.command('Performance.enable');
    // The intro's first frame is the first 320-dot-wide picture the canvas is given (the title in
    // mode 4; chrtab's text screen comes before it).
    await browser.command('Page.addScriptToEvaluateOnNewDocument', {
      source: `
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
        if (image.width === 320 && window.introFirstFrameMs === undefined)
          window.introFirstFrameMs = performance.now();
        return put.call(this, image, ...rest);
      };`
    });
    const times = [], first = [];
    for (let run = 0; run < Number(options.runs); ++run) {
      await browser.navigate(`${page}?run=${run}`);
      times.push(await browser.until('window.introFirstFrameMs'));
      first.push(await browser.evaluate('window.courseFirstFrameMs'));
    }
    console.log(
        `navigation to the intro's first frame: median ${median(times).toFixed(1)} ms, ` +
        `slowest ${Math.max(...times).toFixed(1)} ms over ${times.length} loads ` +
        `(goal: at most 300 ms); the page's first frame: median ${median(first).toFixed(1)} ms`);
  } finally {
    await browser.close();
  }
  // Idle figures in a fresh browser each (the title lasts seven seconds from the page's start).
  const ms = Number(options.idle) * 1000;
  console.log(`idle: the page waiting, CPU over ${options.idle} s`);
  await idleFigures('now', options.site, ms);
  if (options.baseline) await idleFigures('before', options.baseline, ms);
}

main().catch(error => {
  console.error(error.message || error);
  process.exit(1);
});

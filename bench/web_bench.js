'use strict';
// The page's figures, run by hand (not a test):
//
//   node bench/web_bench.js [--site=build-web/site] [--chromium=/usr/bin/chromium] [--runs=10]
//
// the transfer size of the whole page compressed with gzip (goal: at most 250 KB), the time from
// navigation to the intro's first frame in headless Chromium from file:// (goal: at most 300 ms),
// and the page's CPU while the course waits: on the title picture (a timed wait, nothing blinks)
// and at the main menu's key wait with the cursor blinking (the only wake-ups the page should
// have).
const fs = require('fs');
const path = require('path');
const url = require('url');
const zlib = require('zlib');
const {Browser, press} = require('../tests/web/devtools.js');

const options = {
  site: 'build-web/site',
  chromium: '/usr/bin/chromium',
  runs: '10'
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

// The page's main-thread task time and tasks run over `ms` milliseconds of waiting.
async function idle(browser, ms) {
  const drawn = () => browser.evaluate('window.courseFramesDrawn');
  const before = await metrics(browser), framesBefore = await drawn();
  await sleep(ms);
  const after = await metrics(browser), framesAfter = await drawn();
  return {
    cpu: (after.TaskDuration - before.TaskDuration) * 1000 / ms * 100,
    frames: framesAfter - framesBefore
  };
}

async function main() {
  let total = 0;
  const sizes = [];
  for (const name of fs.readdirSync(options.site).sort()) {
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
    await sleep(500);
    const title = await idle(browser, 3000);
    console.log(
        `waiting on the title picture: ${title.cpu.toFixed(3)}% of a core, ` +
        `${title.frames} frames drawn in 3 s (nothing blinks)`);
    await browser.until('courseDump().includes(\'Press ENTER.\')', 10000);
    await browser.evaluate('document.getElementById(\'screen\').focus()');
    await press(browser, 'Enter');
    await press(browser, 'Enter');
    await browser.until('courseDump().includes(\'MAIN MENU\')');
    await sleep(500);
    const key = await idle(browser, 3000);
    console.log(
        `waiting for a key with the cursor blinking: ${key.cpu.toFixed(3)}% of a core, ` +
        `${key.frames} frames drawn in 3 s (the blink: one every 133 ms)`);
  } finally {
    await browser.close();
  }
}

main().catch(error => {
  console.error(error.message || error);
  process.exit(1);
});

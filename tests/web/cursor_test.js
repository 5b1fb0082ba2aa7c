'use strict';
// The page's cursor in headless Chromium, from file://: it blinks at the main menu's key wait,
// rests (drawn, still, no more frames) once nothing has happened for the rest time, and blinks
// again at once after a key or a click; it rests at once when the screen loses the focus or the
// page is hidden; characters with the blink attribute blink on. The rest time is shortened
// through the page's window.courseCursorRestMs.
//
//   node cursor_test.js --chromium=PATH --site=DIR
const assert = require('assert');
const path = require('path');
const url = require('url');
const {Browser, clickScreen, press} = require('./devtools.js');

const options = {};
for (const arg of process.argv.slice(2)) {
  const named = /^--(\w+)=(.*)$/.exec(arg);
  if (named) options[named[1]] = named[2];
}

const REST_MS = 800;
const LONG_REST_MS = 600000;  // no rest within the test
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));
const framesDrawn = browser => browser.evaluate('window.courseFramesDrawn || 0');

// Whether the page draws frames: more than one within a second (a blink is 133 ms).
async function blinks(browser) {
  const before = await framesDrawn(browser);
  const end = Date.now() + 1000;
  while (Date.now() < end) {
    if (await framesDrawn(browser) >= before + 2) return true;
    await sleep(25);
  }
  return false;
}

// Waits (up to `ms`) until no frame has been drawn for half a second (a blink every 133 ms).
const STILL_MS = 500;
async function untilStill(browser, ms) {
  const end = Date.now() + ms;
  let frames = await framesDrawn(browser), since = Date.now();
  while (Date.now() < end) {
    await sleep(50);
    const now = await framesDrawn(browser);
    if (now !== frames) {
      frames = now;
      since = Date.now();
    } else if (Date.now() - since >= STILL_MS) {
      return true;
    }
  }
  return false;
}

// The cursor's cell on the canvas against the screen's cell with the cursor drawn and without.
const CURSOR_CELL = `JSON.stringify((() => {
  const at = Module._course_cursor();
  if (at < 0) return 'no cursor';
  const x = (at & 255) * 8, y = (at >> 8) * 8;
  const cell = pixels => {
    const width = Module._course_frame_width(), dots = [];
    for (let j = 0; j < 8; ++j) {
      const start = pixels + ((y + j) * width + x) * 4;
      dots.push(...Module.HEAPU8.slice(start, start + 32));
    }
    return dots.join();
  };
  const on = cell(Module._course_frame(1, 0)), off = cell(Module._course_frame(0, 0));
  const canvas = document.getElementById('canvas').getContext('2d');
  const shown = Array.from(canvas.getImageData(x, y, 8, 8).data).join();
  return shown === on ? 'cursor' : shown === off ? 'no cursor drawn' : 'something else';
})())`;

async function showsTheCursor(browser, what) {
  assert.strictEqual(JSON.parse(await browser.evaluate(CURSOR_CELL)), 'cursor', what);
}

const setRest = (browser, ms) => browser.evaluate(`window.courseCursorRestMs = ${ms}`);

async function main() {
  const browser = await Browser.launch(options.chromium);
  const errors = [];
  browser.on((method, params) => {
    if (method === 'Runtime.exceptionThrown') errors.push(JSON.stringify(params.exceptionDetails));
  });
  try {
    await browser.navigate(url.pathToFileURL(path.join(options.site, 'index.html')).href);
    await browser.until('courseDump().includes(\'Press ENTER.\')', 15000);
    await setRest(browser, LONG_REST_MS);
    await clickScreen(browser);
    await press(browser, 'Enter');
    await press(browser, 'Enter');
    await browser.until('courseDump().includes(\'MAIN MENU\')');
    assert.ok(await blinks(browser), 'the cursor does not blink at the main menu');

    // Left alone for the rest time: the cursor is drawn and the page draws no more.
    await setRest(browser, REST_MS);
    assert.ok(await untilStill(browser, REST_MS + 5000), 'the blink never rested');
    await showsTheCursor(browser, 'the resting cursor');
    const rested = await framesDrawn(browser);
    await sleep(REST_MS);
    assert.strictEqual(await framesDrawn(browser), rested, 'frames drawn while the cursor rests');

    // A key (its echo shown) sets it blinking again, then it rests again.
    await press(browser, '3');
    await browser.until('courseDump().split(\'\\n\')[24].startsWith(\'3\')');
    assert.ok(await blinks(browser), 'no blink after a key');
    assert.ok(await untilStill(browser, REST_MS + 5000), 'the blink never rested after the key');
    await showsTheCursor(browser, 'the cursor resting after the key');

    // A click on the screen, which changes nothing on it, does too.
    await clickScreen(browser);
    assert.ok(await blinks(browser), 'no blink after a click');
    await setRest(browser, LONG_REST_MS);

    // The focus on a button of the page: the cursor rests at once.
    await browser.evaluate('document.getElementById(\'contrast-button\').focus(), true');
    assert.ok(await untilStill(browser, 3000), 'the cursor blinks without the focus');
    await showsTheCursor(browser, 'the cursor without the focus');
    await clickScreen(browser);
    assert.ok(await blinks(browser), 'no blink with the focus back');

    // A hidden page (another tab in front) draws nothing; shown again, it blinks.
    const {targetId} = await browser.send('Target.createTarget', {url: 'about:blank'});
    await browser.until('document.visibilityState === \'hidden\'');
    const hidden = await framesDrawn(browser);
    await sleep(STILL_MS);
    assert.strictEqual(await framesDrawn(browser), hidden, 'frames drawn while the page is hidden');
    await browser.send('Target.closeTarget', {targetId});
    await browser.until('document.visibilityState === \'visible\'');
    await clickScreen(browser);
    assert.ok(await blinks(browser), 'no blink once the page is seen again');

    // Characters with the blink attribute (the machine's answer stubbed: cursor and characters)
    // keep blinking once the cursor rests, which stays drawn.
    await browser.evaluate('Module._course_blinking = () => 3, Module.onDisplayChanged(), true');
    await setRest(browser, REST_MS);
    await sleep(REST_MS + 500);
    assert.ok(await blinks(browser), 'blinking characters stopped with the cursor');
    for (let n = 0; n < 6; ++n) {
      await showsTheCursor(browser, 'the resting cursor beside blinking characters');
      await sleep(100);
    }
    assert.deepStrictEqual(errors, [], 'exceptions in the page');
    console.log('the cursor blinks, rests and blinks again');
  } finally {
    await browser.close();
  }
}

main().catch(error => {
  console.error(error.message || error);
  process.exit(1);
});

'use strict';
// The student's place in the page, served over HTTP in headless Chromium: a reload in the middle
// of question 5 asks first (beforeunload), then comes back to question 5 with the answers before
// it judged as before (the score table at the end is the native host's for the same keys); on a
// touch screen, a soft keyboard's composition of "b" types one B, and the key bar never takes
// the focus; "Start again" starts afresh.
//
//   node place_test.js --chromium=PATH --site=DIR --pchost=PATH --course=DIR --work=DIR
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const {Browser, clickScreen, press} = require('./devtools.js');
const {runNative} = require('./native.js');
const {serve} = require('./serve.js');

const options = {};
for (const arg of process.argv.slice(2)) {
  const named = /^--(\w+)=(.*)$/.exec(arg);
  if (named) options[named[1]] = named[2];
}

// The practice test's keys (as the end-to-end tests' whole practice test): to the answer of
// question 5, then from there to the score table.
const answer = letter => [letter, 'Enter', 'Enter'];
const explain = letter => [letter, 'Enter', 'E', 'Enter', 'Enter'];
const TO_QUESTION_5 =
    ['1', 'Enter', ...explain('A'), ...answer('E'), ...answer('A'), ...answer('B')];
const AFTER_QUESTION_5 = [
  ...explain('B'),
  ...answer('B'),
  'Enter',
  'Enter',
  ...answer('A'),
  ...answer('C'),
  ...answer('C'),
  ...answer('A'),
  ...answer('D'),
  ...answer('A'),
  ...answer('C'),
  ...explain('A'),
  'Enter',
  ...answer('D'),
  ' ',
  'Enter',
  'Enter',
  ...answer('C'),
  ...answer('A'),
  ...answer('D'),
  ...explain('A'),
  ...answer('A'),
  'Enter',
  'Enter',
  ...answer('D'),
  ...answer('B'),
  'Enter',
  'A',
  'Enter',
  'E',
  'Enter',
  'F10',
  'C',
  'Enter',
  'A',
  'Enter',
  'Enter',
  ...answer('B')
];
const QUESTION_5 = '5.  Choose the words that best complete the sentence.';

// The native host's last screen after the same keys.
function nativeDump(keys) {
  const folder = runNative(options, keys, '--dump=screen.txt');
  return fs.readFileSync(path.join(folder, 'screen.txt'), 'utf8');
}

// Each key once the course waits for a key, and then until it waits again.
async function typeKeys(browser, keys) {
  for (const key of keys) {
    const before = await browser.evaluate('window.courseKeyWaits || 0');
    await press(browser, key);
    await browser.until(`(window.courseKeyWaits || 0) > ${before}`, 10000);
  }
}

async function tap(browser, selector) {
  const box = JSON.parse(await browser.evaluate(
      `JSON.stringify(document.querySelector('${selector}').getBoundingClientRect())`));
  const point = {x: box.x + box.width / 2, y: box.y + box.height / 2};
  await browser.command('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [point]});
  await browser.command('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}

const focused = 'document.activeElement && document.activeElement.id';
const row = n => `courseDump().split('\\n')[${n + 1}]`;

async function main() {
  fs.mkdirSync(options.work, {recursive: true});
  const server = await serve(options.site);
  const address = `http://127.0.0.1:${server.address().port}/`;
  const browser = await Browser.launch(options.chromium);
  const errors = [], dialogs = [];
  browser.on((method, params) => {
    if (method === 'Runtime.exceptionThrown') errors.push(JSON.stringify(params.exceptionDetails));
    if (method === 'Page.javascriptDialogOpening') {
      dialogs.push(params.type);
      browser.command('Page.handleJavaScriptDialog', {accept: true}).catch(() => {});
    }
  });
  try {
    await browser.navigate(address);
    await browser.until('courseDump().startsWith(\'mode 4 palette 1 \')', 10000);
    await clickScreen(browser);
    await typeKeys(browser, ['Enter', 'Enter']);
    await browser.until('courseDump().includes(\'MAIN MENU\')');
    await typeKeys(browser, TO_QUESTION_5);
    await browser.until(`courseDump().includes('${QUESTION_5}')`);
    // The place is saved within a second of the last key.
    await browser.until('window.coursePlaceEntries === Module._course_journal_entries()', 10000);
    const atQuestion5 = await browser.evaluate('courseDump()');

    // A reload asks first, then the course is back at question 5 without the title.
    const reloaded = new Promise(resolve => browser.on(m => {
      if (m === 'Page.loadEventFired') resolve();
    }));
    await browser.command('Page.reload');
    await reloaded;
    assert.deepStrictEqual(dialogs, ['beforeunload'], 'a reload in the middle asks first');
    await browser.until(`courseDump().includes('${QUESTION_5}')`, 10000);
    assert.strictEqual(await browser.evaluate('courseDump()'), atQuestion5, 'the same screen');
    assert.ok(!(await browser.evaluate('courseDump()')).startsWith('mode 4'), 'no title picture');

    // On a touch screen: the key bar keeps the focus where it was...
    await browser.command('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 1});
    await browser.until(
        'getComputedStyle(document.getElementById(\'keybar\')).display !== \'none\'');
    await clickScreen(browser);
    assert.strictEqual(await browser.evaluate(focused), 'screen');
    await tap(browser, '[data-key=left]');
    assert.strictEqual(await browser.evaluate(focused), 'screen', 'a key-bar tap took the focus');
    // ... and a composition of "b" (as Android keyboards send it) types one B.
    await tap(browser, '#typing');
    assert.strictEqual(await browser.evaluate(focused), 'typing');
    const waits = await browser.evaluate('window.courseKeyWaits');
    await browser.command(
        'Input.imeSetComposition', {text: 'b', selectionStart: 1, selectionEnd: 1});
    await browser.command('Input.insertText', {text: 'b'});
    await browser.until(`window.courseKeyWaits > ${waits}`);
    await new Promise(resolve => setTimeout(resolve, 200));
    assert.strictEqual(
        (await browser.evaluate(row(23))).trimEnd(), 'B', 'one B in the answer field');
    await tap(browser, '[data-key=enter]');
    assert.strictEqual(await browser.evaluate(focused), 'typing', 'a key-bar tap took the focus');
    await browser.until('courseDump().includes(\'Your answer B is incorrect\')');
    await browser.command('Emulation.setTouchEmulationEnabled', {enabled: false});

    // The rest of the test with keys typed into the typing box: each once; the score table is
    // the native host's (the answers before the reload counted as before).
    await typeKeys(browser, AFTER_QUESTION_5.slice(2));
    await browser.until('courseDump().includes(\'Correct\')').catch(async error => {
      throw new Error(`${error.message}\n${await browser.evaluate('courseDump()')}`);
    });
    const score = nativeDump(['Enter', 'Enter', ...TO_QUESTION_5, ...AFTER_QUESTION_5]);
    assert.strictEqual(await browser.evaluate('courseDump()'), score, 'the score table');

    // Start again: the place is forgotten, the course starts with its title.
    const restarted = new Promise(resolve => browser.on(m => {
      if (m === 'Page.loadEventFired') resolve();
    }));
    await browser.evaluate('document.getElementById(\'restart-button\').click(), true');
    await restarted;
    await browser.until('courseDump().startsWith(\'mode 4 palette 1 \')', 10000);
    assert.deepStrictEqual(dialogs, ['beforeunload'], 'Start again does not ask');

    // A damaged place is said, and the course starts afresh. (The page is told to save no more,
    // as after Start again, so that leaving it does not put a whole place back.)
    await browser.evaluate(`startingAgain = true, new Promise(resolve => {
      const request = indexedDB.open('vek-course', 1);
      request.onsuccess = () => {
        const transaction = request.result.transaction('place', 'readwrite');
        transaction.objectStore('place').put(new Uint8Array([1, 2, 3, 4]), 'journal');
        transaction.oncomplete = () => resolve(true);
      };
    })`);
    const again = new Promise(resolve => browser.on(m => {
      if (m === 'Page.loadEventFired') resolve();
    }));
    await browser.command('Page.reload');
    await again;
    await browser.until(
        'document.getElementById(\'status\').textContent.includes(' +
            '\'Your place could not be read back\')',
        10000);
    await browser.until('courseDump().startsWith(\'mode 4 palette 1 \')', 15000);
    assert.deepStrictEqual(errors, [], 'exceptions in the page');
    console.log('the place survived the reload; one B from the composition; the focus stayed');
  } finally {
    await browser.close();
    await server.end();
  }
}

main().catch(error => {
  console.error(error.message || error);
  process.exit(1);
});

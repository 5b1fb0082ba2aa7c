'use strict';
// The page in headless Chromium, from file://: real key events typed into the course (digits,
// ENTER, Backspace, F10 at the disk prompt, an arrow key in the angle lab, F4), the screen checked
// through the page's own dump, the aria-live region read, a screenshot of the canvas compared dot
// for dot with the native pchost's PNG of the same screen, and the touch keys tapped.
//
//   node page_test.js --chromium=PATH --site=DIR --pchost=PATH --course=DIR --work=DIR
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const url = require('url');
const {Browser, clickScreen, press} = require('./devtools.js');
const {runNative} = require('./native.js');
const {decodePng} = require('./png.js');

const options = {};
for (const arg of process.argv.slice(2)) {
  const named = /^--(\w+)=(.*)$/.exec(arg);
  if (named) options[named[1]] = named[2];
}

// The keys from the main menu into the intersecting lines lab and one step left.
const TO_THE_LAB = ['2', 'Enter', '1', 'Enter', '1', 'Enter', 'Enter', 'Enter'];

// The native host's PNG after the same keys.
function nativePng(keys) {
  const folder = runNative(options, keys, '--png=screen.png');
  return decodePng(fs.readFileSync(path.join(folder, 'screen.png')));
}

// Types `keys`, then waits until the screen's dump `d` makes `shows` true.
async function step(browser, keys, shows) {
  for (const key of keys) await press(browser, key);
  await browser.until(`(d => ${shows})(courseDump())`);
}

async function canvasBox(browser) {
  return JSON.parse(await browser.evaluate(
      'JSON.stringify(document.getElementById(\'canvas\').getBoundingClientRect())'));
}

// A finger's tap on the middle of the element `selector` names.
async function tap(browser, selector) {
  const box = JSON.parse(await browser.evaluate(
      `JSON.stringify(document.querySelector('${selector}').getBoundingClientRect())`));
  const point = {x: box.x + box.width / 2, y: box.y + box.height / 2};
  await browser.command('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [point]});
  await browser.command('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}

const rows = dump => dump.split('\n');
const dot = (dump, y, x) => rows(dump)[1 + y][x];
const spoken = 'document.getElementById(\'screen-text\').textContent';

async function main() {
  fs.mkdirSync(options.work, {recursive: true});
  const browser = await Browser.launch(options.chromium);
  const errors = [];
  browser.on((method, params) => {
    if (method === 'Runtime.exceptionThrown') errors.push(JSON.stringify(params.exceptionDetails));
    // Leaving the course in the middle asks first (beforeunload): the test leaves all the same.
    if (method === 'Page.javascriptDialogOpening')
      browser.command('Page.handleJavaScriptDialog', {accept: true}).catch(() => {});
  });
  try {
    await browser.navigate(url.pathToFileURL(path.join(options.site, 'index.html')).href);
    await browser.until('window.courseFirstFrameMs !== undefined');
    await browser.until('courseDump().startsWith(\'mode 4 palette 1 \')');  // the title picture
    // Its description (VEK.TXT, in the page's course folder) reaches the live region.
    await browser.until(`${spoken}.includes('The title picture')`, 10000);

    // Keys typed while the course does not have the focus are not the course's: the page hands
    // none to the machine (each key it takes goes through Module._course_type, counted here; the
    // key's events are handled by the time the press returns).
    await browser.evaluate(`(() => {
      const typeKey = Module._course_type;
      window.keysHandedOver = 0;
      window.stopCounting = () => { Module._course_type = typeKey; };
      Module._course_type = (...key) => { ++window.keysHandedOver; return typeKey(...key); };
      return true;
    })()`);
    await press(browser, 'Enter');
    assert.strictEqual(
        await browser.evaluate('window.keysHandedOver'), 0,
        'a key typed before the click reached the course');
    await browser.evaluate('window.stopCounting(), true');
    await browser.until('courseDump().includes(\'Press ENTER.\')', 10000);
    assert.ok(
        (await browser.evaluate('courseDump()')).includes('Press ENTER.'),
        'a key typed before the click reached the course');

    await clickScreen(browser);
    assert.ok(
        await browser.evaluate('document.activeElement.id === \'screen\''), 'focus after a click');
    await step(browser, ['Enter', 'Enter'], 'd.includes(\'MAIN MENU\')');
    await browser.until(`${spoken}.includes('MAIN MENU')`);
    assert.ok(
        !(await browser.evaluate(spoken)).includes('*'), 'no emphasis marks in the live region');

    // A digit, Backspace, and F10 at the disk prompt.
    await step(browser, ['3'], 'd.split(\'\\n\')[24].startsWith(\'3\')');
    await step(browser, ['Backspace'], 'd.split(\'\\n\')[24].trim() === \'\'');
    await step(browser, ['3', 'Enter'], 'd.includes(\'Please insert appropriate disk\')');
    await browser.until(`${spoken}.includes('Please insert appropriate disk')`);
    await step(browser, ['F10'], 'd.includes(\'MAIN MENU\')');

    // The angle lab and one step with the left arrow: the moving line's end at (10, 100).
    await step(browser, TO_THE_LAB, 'd.includes(\'with arrow keys.\')');
    assert.strictEqual(dot(await browser.evaluate('courseDump()'), 10, 160), '3', 'vertical line');
    await step(browser, ['ArrowLeft'], 'd.split(\'\\n\')[11][100] === \'3\'');
    const lab = await browser.evaluate('courseDump()');
    assert.strictEqual(dot(lab, 10, 160), '0', 'the vertical line is erased');

    // A screenshot of the canvas at its own pixels against the native PNG.
    await browser.until('document.querySelector(\'#canvas\').width === 320');
    await browser.evaluate(`(() => {
      const style = document.createElement('style');
      style.textContent = '#canvas { width: 320px !important; height: 200px !important; aspect-ratio: auto !important; }';
      document.head.appendChild(style);
      return new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    })()`);
    const shown = await canvasBox(browser);
    const shot = await browser.command('Page.captureScreenshot', {
      format: 'png',
      clip: {x: shown.x, y: shown.y, width: 320, height: 200, scale: 1},
    });
    fs.writeFileSync(path.join(options.work, 'page.png'), Buffer.from(shot.data, 'base64'));
    const page = decodePng(Buffer.from(shot.data, 'base64'));
    const native = nativePng(['Enter', 'Enter', ...TO_THE_LAB, 'ArrowLeft']);
    assert.deepStrictEqual([page.width, page.height], [native.width, native.height]);
    let different = 0;
    for (let i = 0; i < page.rgb.length; i += 3)
      if (page.rgb.compare(native.rgb, i, i + 3, i, i + 3) !== 0) ++different;
    assert.strictEqual(different, 0, `${different} dots differ from the native PNG (page.png)`);

    // F4 leaves the lab for its menu.
    await step(browser, ['F4'], 'd.includes(\'LINES, ANGLES AND TRIANGLES\')');
    await browser.until(`${spoken}.includes('LINES, ANGLES AND TRIANGLES')`);

    // On a touch screen: the key bar, and the system keyboard's characters through the input.
    await browser.command('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 1});
    await browser.until(
        'getComputedStyle(document.getElementById(\'keybar\')).display !== \'none\'');
    // (The keys above told the page it has a keyboard, which hides the typing box: this is a
    // touch screen without one.)
    await browser.evaluate('document.body.classList.remove(\'has-keyboard\'), true');
    await tap(browser, '#typing');
    assert.ok(await browser.evaluate('document.activeElement.id === \'typing\''), 'the typing box');
    await browser.command('Input.insertText', {text: '1'});
    for (let n = 0; n < 3; ++n) await tap(browser, '[data-key=enter]');
    await browser.until('courseDump().includes(\'with arrow keys.\')');
    await tap(browser, '[data-key=right]');  // one step right is six steps left
    await browser.until('courseDump().split(\'\\n\')[11][220] === \'3\'');
    await tap(browser, '[data-key=f4]');
    await browser.until('courseDump().includes(\'LINES, ANGLES AND TRIANGLES\')');
    await browser.command('Emulation.setTouchEmulationEnabled', {enabled: false});

    // The keys the course has no use for are the browser's (help, find, reload, the address bar,
    // caret browsing): the page leaves them alone; F10 is the course's.
    const taken = await browser.evaluate(`JSON.stringify([
        ['F1'], ['F3'], ['F5'], ['F6'], ['F7'], ['r', true], ['f', true], ['l', true], ['R', true],
        ['F10'], ['a', true]].map(([key, ctrlKey]) => [key, !document.getElementById('screen')
          .dispatchEvent(new KeyboardEvent('keydown', {key, ctrlKey: !!ctrlKey, bubbles: true,
                                                       cancelable: true}))]))`);
    assert.deepStrictEqual(JSON.parse(taken), [
      ['F1', false], ['F3', false], ['F5', false], ['F6', false], ['F7', false], ['r', false],
      ['f', false], ['l', false], ['R', false], ['F10', true], ['a', true]
    ]);

    // The page's controls are there on a desktop too, Full screen among them.
    assert.ok(
        await browser.evaluate(`['contrast-button', 'large-button', 'sharp-button',
        'fullscreen-button', 'restart-button'].every(id =>
        document.getElementById(id).getBoundingClientRect().width > 0)`),
        'the controls on a desktop');

    // Tab goes through the page's controls and the screen only: nothing hidden takes the focus.
    const stops = [];
    for (let n = 0; n < 8; ++n) {
      await press(browser, 'Tab');
      stops.push(JSON.parse(await browser.evaluate(`JSON.stringify((e => {
        const box = e.getBoundingClientRect();
        return [e.id || e.tagName, box.width > 0 && box.height > 0 && box.bottom > 0 && box.right > 0 &&
                      getComputedStyle(e).visibility === 'visible'];
      })(document.activeElement))`)));
    }
    for (const [id, visible] of stops) assert.ok(visible, `Tab stops on the hidden ${id}`);
    assert.ok(
        stops.some(([id]) => id === 'screen'), `Tab reaches the screen: ${JSON.stringify(stops)}`);

    // High contrast, the large view and sharp pixels from the page's controls.
    await browser.evaluate('document.getElementById(\'contrast-button\').click(), true');
    await browser.until('document.getElementById(\'contrast-button\').ariaPressed === \'true\'');
    await browser.evaluate('document.getElementById(\'large-button\').click(), true');
    await browser.until('document.getElementById(\'canvas\').width === 160');  // 320 / 2
    await browser.evaluate('document.getElementById(\'large-button\').click(), true');
    await browser.evaluate('document.getElementById(\'large-button\').click(), true');
    await browser.until('document.getElementById(\'canvas\').width === 320');
    await browser.evaluate('document.getElementById(\'sharp-button\').click(), true');
    const sharp = JSON.parse(await browser.evaluate(`JSON.stringify((c => [c.width, c.height,
        parseFloat(c.style.width) * devicePixelRatio, parseFloat(c.style.height) * devicePixelRatio])
        (document.getElementById('canvas')))`));
    assert.ok(
        sharp[2] % sharp[0] === 0 && sharp[3] % sharp[1] === 0 && sharp[2] >= sharp[0],
        `sharp pixels are whole device pixels: ${sharp}`);
    for (const id of ['contrast-button', 'sharp-button'])
      await browser.evaluate(`document.getElementById('${id}').click(), true`);

    // Every button is at least 44 pixels each way (touch keys shown).
    await browser.command('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 1});
    await browser.until(
        'getComputedStyle(document.getElementById(\'keybar\')).display !== \'none\'');
    const small = await browser.evaluate(`JSON.stringify([...document.querySelectorAll('button')]
        .filter(b => b.offsetParent !== null).map(b => b.getBoundingClientRect())
        .filter(r => r.width < 44 || r.height < 44).map(r => [r.width, r.height]))`);
    assert.strictEqual(small, '[]', 'touch targets under 44 px');

    // A phone held sideways: the screen shrinks to fit above the typing box and the key bar.
    await browser.evaluate('document.body.classList.remove(\'has-keyboard\'), true');
    await browser.command(
        'Emulation.setDeviceMetricsOverride',
        {width: 740, height: 360, deviceScaleFactor: 2, mobile: true});
    // The page lays itself out for the new size within a few seconds.
    const boxesNow = `JSON.stringify(['canvas', 'typing', 'keybar']
        .map(id => document.getElementById(id).getBoundingClientRect()))`;
    const fits = boxes => boxes[0].height > 50 && boxes[0].bottom <= boxes[1].top + 0.5 &&
        boxes[1].bottom <= boxes[2].top + 0.5 && boxes[2].bottom <= 360.5;
    await browser.until(`(${fits.toString()})(JSON.parse(${boxesNow}))`).catch(() => {});
    const boxes = JSON.parse(await browser.evaluate(boxesNow));
    assert.ok(fits(boxes), `the screen covered: ${JSON.stringify(boxes)}`);
    await browser.command('Emulation.clearDeviceMetricsOverride');
    await browser.command('Emulation.setTouchEmulationEnabled', {enabled: false});
    assert.deepStrictEqual(errors, [], 'exceptions in the page');

    // A browser without DecompressionStream unpacks the wasm with pako and starts all the same,
    // once the place it goes on from is saved.
    await browser.until('window.coursePlaceEntries === Module._course_journal_entries()', 10000);
    await browser.command(
        'Page.addScriptToEvaluateOnNewDocument', {source: 'delete window.DecompressionStream;'});
    await browser.navigate(url.pathToFileURL(path.join(options.site, 'index.html')).href);
    // (It goes on where the last visit left it: the place is kept.)
    await browser
        .until(
            'window.courseFirstFrameMs !== undefined && ' +
                'courseDump().includes(\'LINES, ANGLES AND TRIANGLES\')',
            10000)
        .catch(async error => {
          throw new Error(`${error.message}: ${await browser.evaluate('window.courseFailed')}`);
        });
    assert.ok(
        await browser.evaluate(
            'typeof DecompressionStream === \'undefined\' && typeof pako === \'object\''),
        'the wasm came through pako');
    assert.deepStrictEqual(errors, [], 'exceptions in the page');

    // A browser without WebAssembly is told so in words.
    await browser.command(
        'Page.addScriptToEvaluateOnNewDocument', {source: 'delete window.WebAssembly;'});
    await browser.navigate(url.pathToFileURL(path.join(options.site, 'index.html')).href);
    await browser.until(
        'document.getElementById(\'status\').textContent.includes(' +
        '\'This browser cannot run the course: it lacks WebAssembly\')');
    console.log('the page took every key and showed the native screens');
  } finally {
    await browser.close();
  }
}

main().catch(error => {
  console.error(error.message || error);
  process.exit(1);
});

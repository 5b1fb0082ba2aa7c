'use strict';
// Headless Chromium driven through the DevTools protocol on a pipe (--remote-debugging-pipe): no
// WebSocket, no npm package. One page; commands return their results, events reach listeners.
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

class Browser {
  static async launch(chromium, {width = 1024, height = 800} = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'course-chromium-'));
    const child = childProcess.spawn(
        chromium,
        [
          '--headless=new',
          '--remote-debugging-pipe',
          '--no-sandbox',
          '--disable-gpu',
          '--no-first-run',
          '--no-default-browser-check',
          '--disable-extensions',
          '--allow-file-access-from-files',
          '--autoplay-policy=no-user-gesture-required',
          `--window-size=${width},${height}`,
          `--user-data-dir=${profile}`,
          'about:blank',
        ],
        // Its own process group: its helpers (renderer, crash handler) end with it.
        {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true});
    process.once('exit', () => killGroup(child, 'SIGKILL'));
    const browser = new Browser(child, profile);
    const {targetInfos} = await browser.send('Target.getTargets');
    const page = targetInfos.find(t => t.type === 'page');
    const {sessionId} =
        await browser.send('Target.attachToTarget', {targetId: page.targetId, flatten: true});
    browser.session = sessionId;
    await browser.command('Page.enable');
    await browser.command('Runtime.enable');
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.next = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = '';
    let buffer = '';
    child.stdio[4].on('data', chunk => {
      buffer += chunk.toString();
      let end;
      while ((end = buffer.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffer.slice(0, end));
        buffer = buffer.slice(end + 1);
        this.receive(message);
      }
    });
    child.stderr.on('data', chunk => {
      this.stderr += chunk;
    });
    child.on('exit', () => {
      for (const {reject} of this.pending.values())
        reject(new Error('chromium ended\n' + this.stderr));
      this.pending.clear();
    });
  }

  receive(message) {
    if (message.id && this.pending.has(message.id)) {
      const {resolve, reject} = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (message.error)
        reject(new Error(JSON.stringify(message.error)));
      else
        resolve(message.result);
    } else if (message.method) {
      for (const listener of this.listeners) listener(message.method, message.params);
    }
  }

  // A browser command; command() is the same for the page.
  send(method, params = {}, sessionId) {
    const id = this.next++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, {resolve, reject}));
  }
  command(method, params = {}) {
    return this.send(method, params, this.session);
  }

  on(listener) {
    this.listeners.push(listener);
  }

  // The value of a page expression (awaited when it is a promise).
  async evaluate(expression) {
    const {result, exceptionDetails} = await this.command(
        'Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
    if (exceptionDetails) throw new Error(`${expression}: ${JSON.stringify(exceptionDetails)}`);
    return result.value;
  }

  // Waits until a page expression is true; its last value otherwise, after `ms`.
  async until(expression, ms = 5000) {
    const end = Date.now() + ms;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out waiting for ${expression}`);
      await new Promise(resolve => setTimeout(resolve, 25));
    }
  }

  async navigate(url) {
    const loaded = new Promise(resolve => this.on(m => {
      if (m === 'Page.loadEventFired') resolve();
    }));
    await this.command('Page.navigate', {url});
    await loaded;
  }

  // Ends Chromium and its helpers, and removes its profile once none of them writes there.
  async close() {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      const ended = new Promise(resolve => this.child.once('exit', resolve));
      killGroup(this.child, 'SIGTERM');
      await ended;
    }
    killGroup(this.child, 'SIGKILL');
    fs.rmSync(this.profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
  }
}

function killGroup(child, signal) {
  try {
    process.kill(-child.pid, signal);
  } catch (error) {
    if (error.code !== 'ESRCH') throw error;
  }
}

// Key events as a keyboard gives them: key, code, Windows key code, and the text typed.
const KEYS = {
  Enter: {code: 'Enter', keyCode: 13, text: '\r'},
  Backspace: {code: 'Backspace', keyCode: 8},
  Tab: {code: 'Tab', keyCode: 9, text: '\t'},
  ArrowLeft: {code: 'ArrowLeft', keyCode: 37},
  ArrowRight: {code: 'ArrowRight', keyCode: 39},
  ArrowUp: {code: 'ArrowUp', keyCode: 38},
  ArrowDown: {code: 'ArrowDown', keyCode: 40},
};
for (let n = 1; n <= 12; ++n) KEYS[`F${n}`] = {code: `F${n}`, keyCode: 111 + n};

async function press(browser, key) {
  let event = KEYS[key];
  if (!event) {
    const upper = key.toUpperCase();
    const code = /[0-9]/.test(key) ? `Digit${key}` : /[A-Z]/.test(upper) ? `Key${upper}` : '';
    event = {code, keyCode: upper.charCodeAt(0), text: key};
  }
  const common = {
    key,
    code: event.code,
    windowsVirtualKeyCode: event.keyCode,
    nativeVirtualKeyCode: event.keyCode
  };
  await browser.command(
      'Input.dispatchKeyEvent',
      {type: event.text ? 'keyDown' : 'rawKeyDown', text: event.text, ...common});
  await browser.command('Input.dispatchKeyEvent', {type: 'keyUp', ...common});
}

// A mouse click in the middle of the course's screen.
async function clickScreen(browser) {
  const box = JSON.parse(await browser.evaluate(
      'JSON.stringify(document.getElementById(\'canvas\').getBoundingClientRect())'));
  for (const type of ['mousePressed', 'mouseReleased'])
    await browser.command(
        'Input.dispatchMouseEvent',
        {type, x: box.x + box.width / 2, y: box.y + box.height / 2, button: 'left', clickCount: 1});
}

module.exports = {
  Browser,
  clickScreen,
  press
};

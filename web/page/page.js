'use strict';
// The page's side of the course: the canvas drawn from the host's renderer, the keyboard, the
// soft keyboard and the touch keys as the PC's bytes, tones through Web Audio, and the text that
// changed for screen readers; the loading line, the page's controls, and the student's place kept
// in IndexedDB. course.js (the PC in WebAssembly) calls the Module hooks below.

const CURSOR_BLINK_MS = 133;  // the CGA blinks the cursor every 8 frames, characters every 16
const CURSOR_REST_MS = 10000;  // after this long without a key, a pointer or a change, it rests
const PLACE_SAVE_MS = 1000;   // the place is saved at most this often while the student types

const canvas = document.getElementById('canvas');
const context = canvas.getContext('2d', {alpha: false});
const screenBox = document.getElementById('screen');
const spoken = document.getElementById('screen-text');
const typing = document.getElementById('typing');
const focusHint = document.getElementById('focus-hint');
const statusBox = document.getElementById('status');
const statusLine = document.getElementById('status-text');
const progress = document.getElementById('progress');

let frameRequested = false;
let blinkTimer = null;
let blinkTicks = 0;
let speakRequested = false;
let audio = null;
let started = false;  // the program runs (main() was called)
let typed = false;    // the student typed something in this visit
let ended = false;

// --- What the page says: loading, notices, a new version ---

function say(text, {loading = false} = {}) {
  statusLine.textContent = text;
  statusBox.hidden = !text;
  progress.hidden = !loading;
}

// Refusals are said in words; the reason is in the console.
function fail(text, error) {
  say(text);
  if (error) console.error(text, error);
  window.courseFailed = text;
}

// What the page cannot do without: said before anything is loaded.
function missingFeature() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function')
    return 'WebAssembly';
  if (!context) return 'a canvas to draw on';
  if (typeof Promise !== 'function' || typeof TextDecoder !== 'function') return 'Promise';
  return null;
}

// --- The page's view options, kept in localStorage ---

const OPTIONS_KEY = 'vek-course-options';
const options = {
  contrast: false,
  zoom: 1,
  sharp: false
};
try {
  Object.assign(options, JSON.parse(localStorage.getItem(OPTIONS_KEY) || '{}'));
} catch (error) {
  // No storage (a private window, a file:// page in some browsers): the defaults.
}

function saveOptions() {
  try {
    localStorage.setItem(OPTIONS_KEY, JSON.stringify(options));
  } catch (error) {
    // Not kept; still applied.
  }
}

function applyOptions() {
  document.getElementById('contrast-button').setAttribute('aria-pressed', String(options.contrast));
  document.getElementById('sharp-button').setAttribute('aria-pressed', String(options.sharp));
  const large = document.getElementById('large-button');
  large.setAttribute('aria-pressed', String(options.zoom > 1));
  large.textContent = options.zoom > 1 ? `Large view ${options.zoom}x` : 'Large view';
  if (started) Module._course_view(options.contrast ? 1 : 0, options.zoom);
  displayChanged();
  layout();
}

// --- Drawing ---

// The screen in each blink phase, rendered once a display change: a blink only shows another,
// and where only the cursor blinks, only the cursor's cell of it.
const CELL_DOTS = 8;  // a character cell is 8 by 8 of the adapter's dots in every text mode
let phases = new Map();
let blinking = 0;
let cursorCell = -1;  // row * 256 + column, -1: none shown
let shownPhase = -1;  // the phase on the canvas, -1 after a display change

function draw() {
  frameRequested = false;
  if (!started) return;
  if (phases.size === 0) {
    blinking = Module._course_blinking();
    cursorCell = Module._course_cursor();
    shownPhase = -1;
  }
  const resting = cursorResting();
  const cursor = (blinking & 1) && (resting || blinkTicks % 2 === 0) ? 1 : 0;
  const charactersOff = (blinking & 2) && blinkTicks % 4 >= 2 ? 1 : 0;
  const phase = cursor | charactersOff << 1;
  if (phase === shownPhase) {
    keepBlinking(resting);
    return;
  }
  let image = phases.get(phase);
  if (!image) {
    const pixels = Module._course_frame(cursor, charactersOff);
    if (!pixels) return;
    const width = Module._course_frame_width();
    const height = Module._course_frame_height();
    const copy = Module.HEAPU8.slice(pixels, pixels + width * height * 4);
    image = new ImageData(new Uint8ClampedArray(copy.buffer), width, height);
    phases.set(phase, image);
  }
  const resized = canvas.width !== image.width || canvas.height !== image.height;
  if (canvas.width !== image.width) canvas.width = image.width;
  if (canvas.height !== image.height) canvas.height = image.height;
  if (resized) layout();
  // The adapter's own picture (no large view) where only the cursor changed: its cell alone.
  const cellOnly = !resized && shownPhase >= 0 && (shownPhase ^ phase) === 1 && cursorCell >= 0 &&
      options.zoom === 1 && image.height === 25 * CELL_DOTS;
  if (cellOnly) {
    const x = (cursorCell & 255) * CELL_DOTS, y = (cursorCell >> 8) * CELL_DOTS;
    context.putImageData(image, 0, 0, x, y, CELL_DOTS, CELL_DOTS);
  } else {
    context.putImageData(image, 0, 0);
  }
  shownPhase = phase;
  window.courseFramesDrawn = (window.courseFramesDrawn || 0) + 1;
  if (window.courseFirstFrameMs === undefined) {
    window.courseFirstFrameMs = performance.now();
    if (!window.courseNotice) say('');
  }
  keepBlinking(resting);
}

function displayChanged() {
  phases = new Map();
  stirCursor();
}

function requestFrame() {
  if (frameRequested) return;
  frameRequested = true;
  requestAnimationFrame(draw);
}

// The blink runs only while something blinks and the page is seen: no other wake-ups. Characters
// with the blink attribute blink for as long as they are shown; the cursor rests (shown, still)
// where the course cannot be typed into, and once the student has done nothing for a while, as
// desktop toolkits let it: every blink costs the browser a frame, and a page left waiting for a
// key should cost nothing.
function keepBlinking(resting) {
  const wanted = document.visibilityState === 'visible' &&
      ((blinking & 2) !== 0 || ((blinking & 1) !== 0 && !resting));
  if (wanted && blinkTimer === null) {
    blinkTimer = setInterval(() => {
      ++blinkTicks;
      requestFrame();
    }, CURSOR_BLINK_MS);
  } else if (!wanted && blinkTimer !== null) {
    clearInterval(blinkTimer);
    blinkTimer = null;
    blinkTicks = 0;  // a blink that starts again starts with the cursor and the characters shown
  }
}

let stirredAt = performance.now();  // the last key, pointer or touch, focus or screen change

// (The tests shorten the rest through window.courseCursorRestMs.)
function cursorResting() {
  const asked = Number(window.courseCursorRestMs);
  const rest = asked > 0 ? asked : CURSOR_REST_MS;
  const focused = document.activeElement;
  const typedInto = document.hasFocus() && (focused === screenBox || focused === typing);
  return !typedInto || performance.now() - stirredAt >= rest;
}

// The cursor blinks again at once, with its next frame.
function stirCursor() {
  stirredAt = performance.now();
  requestFrame();
}

for (const type of ['keydown', 'pointerdown', 'input', 'focusin'])
  document.addEventListener(type, stirCursor, {capture: true, passive: true});
window.addEventListener('focus', stirCursor);
// Where the focus went away, the cursor stops blinking with the next frame.
document.addEventListener('focusout', () => requestFrame());
window.addEventListener('blur', () => requestFrame());

// The canvas's size on the page: the CGA's picture at 4:3 in the room the screen has (above the
// typing box and the key bar). Sharp pixels: the largest whole number of device pixels a dot
// across and down that fits, so that every one-dot line is as wide as every other.
function layout() {
  const room = screenBox.getBoundingClientRect();
  if (room.width <= 0 || room.height <= 0) return;
  const ratio = window.devicePixelRatio || 1;
  let width, height;
  if (options.sharp) {
    const across = room.width * ratio / canvas.width, down = room.height * ratio / canvas.height;
    // 4:3 wants a dot down to be (3/4 * width/height) dots across tall.
    const shape = 0.75 * canvas.width / canvas.height;
    let x = Math.max(1, Math.floor(Math.min(across, down / shape)));
    let y = Math.max(1, Math.min(Math.floor(down), Math.round(x * shape)));
    width = x * canvas.width / ratio;
    height = y * canvas.height / ratio;
  } else {
    width = Math.min(room.width, room.height * 4 / 3);
    height = width * 3 / 4;
  }
  canvas.style.width = `${width}px`;
  canvas.style.height = `${height}px`;
  canvas.classList.toggle('sharp', options.sharp);
}

function speak() {
  speakRequested = false;
  const text = Module.UTF8ToString(Module._course_changed_text());
  if (text) spoken.textContent = text;
}

// --- Keys: every source through typeKey, once ---

// F1 to F10 and the other extended keys: 0 and the PC's scan code.
const EXTENDED = {
  ArrowUp: 72,
  ArrowDown: 80,
  ArrowLeft: 75,
  ArrowRight: 77,
  Home: 71,
  End: 79,
  PageUp: 73,
  PageDown: 81,
  Insert: 82,
  Delete: 83,
};
// Tab is left to the browser, so that the keyboard can always leave the screen.
const CONTROL = {
  Enter: 13,
  Backspace: 8,
  Escape: 27
};
// Keys the course has no use for and the browser has (help, find, reload, the address bar, caret
// browsing): left to the browser, with any modifier.
const BROWSER_KEYS = new Set(['F1', 'F3', 'F5', 'F6', 'F7']);
const BROWSER_CONTROL_LETTERS = new Set(['r', 'f', 'l']);

// The PC's bytes for a browser key, or null when the key is not the course's.
function keyBytes(event) {
  if (event.altKey || event.metaKey) return null;
  const key = event.key;
  if (BROWSER_KEYS.has(key)) return null;
  if (event.ctrlKey && BROWSER_CONTROL_LETTERS.has(key.toLowerCase())) return null;
  const f = /^F([1-9]|10)$/.exec(key);
  if (f) {
    const n = Number(f[1]);
    return [0, (event.ctrlKey ? 93 : event.shiftKey ? 83 : 58) + n];
  }
  if (key in EXTENDED) return event.ctrlKey ? null : [0, EXTENDED[key]];
  if (key in CONTROL) return [CONTROL[key]];
  if (key.length !== 1) return null;
  const code = key.charCodeAt(0);
  if (event.ctrlKey) return /[a-z]/i.test(key) ? [(code & 0x1f)] : null;
  return code < 128 ? [code] : null;
}

function typeKey(bytes) {
  if (!started || ended) return;
  typed = true;
  Module._course_type(bytes[0], bytes.length > 1 ? bytes[1] : -1);
}

// Text a soft keyboard committed, a character at a time (what the PC has no code for is left out).
function typeText(text) {
  for (const ch of text) {
    const code = ch.charCodeAt(0);
    if (code === 10)
      typeKey([13]);
    else if (code >= 32 && code < 128)
      typeKey([code]);
  }
}

// Tones may only start once the user has done something on the page. The context is suspended
// while no tone sounds (a running one keeps the browser's audio service busy), resumed for the
// next tone.
const AUDIO_REST_MS = 1000;  // the gap between a melody's notes keeps it running
let sounding = 0;
let restTimer = null;

function wakeAudio() {
  if (audio || !window.AudioContext) return;
  audio = new AudioContext();
  restAudio();
}

function restAudio() {
  if (restTimer !== null) clearTimeout(restTimer);
  restTimer = setTimeout(() => {
    restTimer = null;
    if (sounding === 0 && audio.state === 'running') audio.suspend();
  }, AUDIO_REST_MS);
}

function playTone(hz, ms) {
  const oscillator = audio.createOscillator();
  const gain = audio.createGain();
  oscillator.type = 'square';
  oscillator.frequency.value = hz;
  gain.gain.value = 0.08;
  oscillator.connect(gain).connect(audio.destination);
  ++sounding;
  oscillator.onended = () => {
    --sounding;
    oscillator.disconnect();
    gain.disconnect();
    if (sounding === 0) restAudio();
  };
  oscillator.start();
  oscillator.stop(audio.currentTime + ms / 1000);
}

screenBox.addEventListener('pointerdown', () => {
  wakeAudio();
  screenBox.focus();
});
// A key with a character of its own, pressed on the screen: this device has a keyboard, and the
// typing box is not needed.
function noteKeyboard(event) {
  if (event.key && event.key.length === 1 && event.keyCode !== 229)
    document.body.classList.add('has-keyboard');
}

screenBox.addEventListener('keydown', event => {
  wakeAudio();
  noteKeyboard(event);
  const bytes = keyBytes(event);
  if (!bytes) return;
  event.preventDefault();
  typeKey(bytes);
});
screenBox.addEventListener('focus', () => focusHint.classList.add('typing-here'));
screenBox.addEventListener('blur', () => focusHint.classList.remove('typing-here'));

// The typing box (shown where there is no keyboard): a hardware key comes as a keydown and is
// taken there, its default (the text it would insert) prevented, so no input follows it. A soft
// keyboard's text comes as input events, or as a composition whose text counts once, when it
// ends; what is still being composed is never typed. The box is emptied after each commit.
let composing = false;
typing.addEventListener('keydown', event => {
  wakeAudio();
  if (event.isComposing || composing || event.keyCode === 229) return;
  const bytes = keyBytes(event);
  if (!bytes) return;
  event.preventDefault();
  typeKey(bytes);
});
typing.addEventListener('beforeinput', event => {
  if (event.isComposing || composing) return;
  if (event.inputType === 'deleteContentBackward') {
    event.preventDefault();
    typeKey([8]);
  } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
    event.preventDefault();
    typeKey([13]);
  }
});
typing.addEventListener('compositionstart', () => {
  composing = true;
});
typing.addEventListener('compositionend', event => {
  composing = false;
  typeText(event.data || '');
  typing.value = '';
});
typing.addEventListener('input', event => {
  if (event.isComposing || composing) return;
  // After a composition the box was emptied: only text committed without one is left here.
  typeText(typing.value);
  typing.value = '';
});

// The touch keys. They never take the focus (a tap leaves it where it was, so a hardware key
// after a tap goes where it went before), and each tap types its key once.
const TOUCH_KEYS = {
  enter: [13],
  f4: [0, 62],
  f10: [0, 68],
  left: [0, 75],
  right: [0, 77],
  up: [0, 72],
  down: [0, 80],
  space: [32],
  y: [89],
  n: [78],
  backspace: [8],
};
for (const button of document.querySelectorAll('#keybar [data-key], #controls button')) {
  button.addEventListener('pointerdown', event => event.preventDefault());
  button.addEventListener('mousedown', event => event.preventDefault());
}
for (const button of document.querySelectorAll('#keybar [data-key]')) {
  button.addEventListener('click', () => {
    wakeAudio();
    typeKey(TOUCH_KEYS[button.dataset.key]);
  });
}

// --- The page's controls ---

document.getElementById('fullscreen-button').addEventListener('click', () => {
  if (document.fullscreenElement)
    document.exitFullscreen();
  else if (document.documentElement.requestFullscreen)
    document.getElementById('course').requestFullscreen().catch(() => {});
});
document.getElementById('contrast-button').addEventListener('click', () => {
  options.contrast = !options.contrast;
  saveOptions();
  applyOptions();
});
document.getElementById('large-button').addEventListener('click', () => {
  options.zoom = options.zoom % 3 + 1;
  saveOptions();
  applyOptions();
});
document.getElementById('sharp-button').addEventListener('click', () => {
  options.sharp = !options.sharp;
  saveOptions();
  applyOptions();
});
document.getElementById('restart-button').addEventListener('click', () => {
  startingAgain = true;
  place.forget().then(() => location.reload());
});
document.addEventListener('visibilitychange', () => {
  // A hidden page draws no frames: its blink stops here, and starts again with the next frame.
  keepBlinking(cursorResting());
  requestFrame();
  if (document.visibilityState === 'hidden') savePlace();
});
window.addEventListener('resize', layout);
document.addEventListener('fullscreenchange', layout);

// --- The student's place: the host's journal of the run, kept in IndexedDB ---

let startingAgain = false;  // "Start again": the place is forgotten, not saved again
let savedEntries = 0;
let saveTimer = null;

const place = {
  database: null,
  open() {
    if (this.database) return this.database;
    this.database = new Promise(resolve => {
      if (!window.indexedDB) return resolve(null);
      let request;
      try {
        request = indexedDB.open('vek-course', 1);
      } catch (error) {
        return resolve(null);  // storage refused (file:// in some browsers)
      }
      request.onupgradeneeded = () => request.result.createObjectStore('place');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => resolve(null);
      request.onblocked = () => resolve(null);
    });
    return this.database;
  },
  async run(mode, work) {
    const database = await this.open();
    if (!database) return null;
    return new Promise(resolve => {
      try {
        const transaction = database.transaction('place', mode);
        const request = work(transaction.objectStore('place'));
        transaction.oncomplete = () => resolve(request.result);
        transaction.onerror = transaction.onabort = () => resolve(null);
      } catch (error) {
        resolve(null);
      }
    });
  },
  load() {
    return this.run('readonly', store => store.get('journal'));
  },
  save(bytes) {
    return this.run('readwrite', store => store.put(bytes, 'journal'));
  },
  forget() {
    return this.run('readwrite', store => store.delete('journal'));
  },
};

function savePlace() {
  if (saveTimer !== null) clearTimeout(saveTimer);
  saveTimer = null;
  if (!started || ended || startingAgain) return;
  const entries = Module._course_journal_entries();
  if (entries === savedEntries) return;
  const pointer = Module._course_journal();
  const size = Module._course_journal_size();
  if (size === 0) return;
  savedEntries = entries;
  place.save(Module.HEAPU8.slice(pointer, pointer + size)).then(saved => {
    // What the tests read: the journal's entries the saved place holds.
    if (saved !== null) window.coursePlaceEntries = entries;
  });
}

function savePlaceSoon() {
  if (saveTimer === null) saveTimer = setTimeout(savePlace, PLACE_SAVE_MS);
}

window.addEventListener('pagehide', savePlace);
// Leaving in the middle of the course asks first; the place is kept all the same.
window.addEventListener('beforeunload', event => {
  savePlace();
  if (!typed || ended || startingAgain) return;
  event.preventDefault();
  event.returnValue = '';
});

// --- Loading the PC ---

// The wasm: streamed from course.wasm and compiled while it comes, the loading line following
// it; a page opened from file:// may fetch nothing, so there it comes from course-wasm.js, packed
// (gzip, base64), unpacked with DecompressionStream or, in a browser without it, pako's inflate.
async function fetchedWasm(imports) {
  const response = await fetch('course.wasm');
  if (!response.ok) throw new Error(`course.wasm: ${response.status}`);
  const total = typeof courseWasmBytes === 'number' ? courseWasmBytes : 0;
  let received = 0;
  const reader = response.body.getReader();
  const counted = new ReadableStream({
    async pull(controller) {
      const {done, value} = await reader.read();
      if (done) {
        controller.close();
        return;
      }
      received += value.length;
      showLoading(received, total);
      controller.enqueue(value);
    }
  });
  const streamed = new Response(counted, {headers: {'Content-Type': 'application/wasm'}});
  if (WebAssembly.instantiateStreaming) return WebAssembly.instantiateStreaming(streamed, imports);
  return WebAssembly.instantiate(await streamed.arrayBuffer(), imports);
}

const scripts = new Map();
function loadScript(name) {
  if (!scripts.has(name))
    scripts.set(name, new Promise((resolve, reject) => {
                  const script = document.createElement('script');
                  script.src = name;
                  script.onload = resolve;
                  script.onerror = () => reject(new Error(`${name} could not be loaded`));
                  document.head.appendChild(script);
                }));
  return scripts.get(name);
}
// From file:// the packed wasm is asked for at once, beside course.js.
if (location.protocol === 'file:') loadScript('course-wasm.js').catch(() => {});

async function gunzip(bytes) {
  if (typeof DecompressionStream === 'function') {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Response(stream).arrayBuffer();
  }
  if (typeof pako === 'undefined') await loadScript('pako_inflate.min.js');
  return pako.ungzip(bytes);
}

async function packedWasm(imports) {
  if (typeof courseWasm === 'undefined') await loadScript('course-wasm.js');
  const packed = Uint8Array.from(atob(courseWasm), ch => ch.charCodeAt(0));
  showLoading(1, 1);
  return WebAssembly.instantiate(await gunzip(packed), imports);
}

function showLoading(received, total) {
  if (total > 0) {
    const percent = Math.min(100, Math.round(received * 100 / total));
    progress.value = percent;
    say(`Loading the course: ${percent}%`, {loading: true});
  } else {
    progress.removeAttribute('value');
    say(`Loading the course: ${Math.round(received / 1024)} KB`, {loading: true});
  }
}

async function instantiate(imports) {
  if (location.protocol.startsWith('http')) {
    try {
      return await fetchedWasm(imports);
    } catch (error) {
      console.warn('course.wasm could not be streamed; using the packed copy:', error);
    }
  }
  return packedWasm(imports);
}

var Module = {
  instantiateWasm(imports, receive) {
    // The place is read while the wasm loads; main() starts once both are there.
    const saved = place.load().catch(() => null);
    instantiate(imports)
        .then(async result => {
          const journal = await saved;
          if (journal instanceof Uint8Array) Module.savedJournal = journal;
          say('Starting the course', {loading: true});
          receive(result.instance, result.module);
        })
        .catch(
            error => fail(
                'The course cannot start: its program could not be loaded. ' +
                    'Reload the page to try again.',
                error));
    return {};
  },
  preRun: [],
  onRuntimeInitialized() {
    started = true;
    Module._course_view(options.contrast ? 1 : 0, options.zoom);
  },
  onDisplayChanged: displayChanged,
  onSettled(kind) {
    if (kind === 1) window.courseKeyWaits = (window.courseKeyWaits || 0) + 1;
    savePlaceSoon();
    const notice = Module.UTF8ToString(Module._course_journal_notice());
    if (notice && notice !== window.courseNotice) {
      window.courseNotice = notice;
      say(notice);
    }
    if (speakRequested) return;
    speakRequested = true;
    setTimeout(speak, 0);
  },
  onTone(hz, ms) {
    if (!audio || audio.state === 'closed' || hz < 20 || ms === 0) return;
    if (restTimer !== null) clearTimeout(restTimer);
    restTimer = null;
    if (audio.state === 'running')
      playTone(hz, ms);
    else
      audio.resume().then(() => playTone(hz, ms)).catch(() => {});
  },
  onEnded(status) {
    window.courseEnded = status;
    ended = true;
    // The course is over: the next visit starts afresh.
    place.forget();
    requestFrame();
    focusHint.textContent = 'The course has ended. Reload the page to start it again.';
    spoken.textContent = focusHint.textContent;
  },
  print(text) {
    console.log(text);
  },
  printErr(text) {
    console.error(text);
  },
};

// What the tests read: the screen in pchost's dump format.
window.courseDump = () => (started ? Module.UTF8ToString(Module._course_dump()) : '');

const missing = missingFeature();
if (missing) {
  fail(
      `This browser cannot run the course: it lacks ${missing}. ` +
      'A browser of the last few years (Firefox, Chromium, Safari) can.');
  Module.instantiateWasm = () => ({});
} else {
  say('Loading the course', {loading: true});
}
applyOptions();

// The service worker keeps the page's files for offline use and fetches a new version in the
// background; once one is installed, the page says so.
if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
  navigator.serviceWorker.register('service-worker.js')
      .then(registration => {
        const tell = worker => worker.addEventListener('statechange', () => {
          if (worker.state === 'installed' && navigator.serviceWorker.controller) newVersion();
        });
        if (registration.waiting && navigator.serviceWorker.controller) newVersion();
        if (registration.installing) tell(registration.installing);
        registration.addEventListener('updatefound', () => tell(registration.installing));
      })
      .catch(() => {});
}

function newVersion() {
  window.courseNewVersion = true;
  const notice = document.getElementById('update');
  notice.hidden = false;
}
document.getElementById('update-button').addEventListener('click', () => {
  savePlace();
  navigator.serviceWorker.getRegistration().then(registration => {
    if (registration && registration.waiting) registration.waiting.postMessage('activate');
    setTimeout(() => location.reload(), 100);
  });
});

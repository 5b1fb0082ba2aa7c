'use strict';
// The page's side of the course: the canvas drawn from the host's renderer, the keyboard and the
// touch keys as the PC's bytes, tones through Web Audio, and the text that changed for screen
// readers. course.js (the PC in WebAssembly) calls the Module hooks below.

const CURSOR_BLINK_MS = 133;  // the CGA blinks the cursor every 8 frames, characters every 16

const canvas = document.getElementById('canvas');
const context = canvas.getContext('2d', {alpha: false});
const screenBox = document.getElementById('screen');
const spoken = document.getElementById('screen-text');
const typing = document.getElementById('typing');
const focusHint = document.getElementById('focus-hint');

let frameRequested = false;
let blinkTimer = null;
let blinkTicks = 0;
let speakRequested = false;
let audio = null;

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

// The PC's bytes for a browser key, or null when the course has no such key.
function keyBytes(event) {
  if (event.altKey || event.metaKey) return null;
  const key = event.key;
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
  if (!Module.calledRun) return;
  Module._course_type(bytes[0], bytes.length > 1 ? bytes[1] : -1);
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

// The screen in each blink phase, rendered once a display change: a blink only shows another,
// and where only the cursor blinks, only the cursor's cell of it.
const CELL_DOTS = 8;  // a character cell is 8 by 8 of the adapter's dots in every text mode
let phases = new Map();
let blinking = 0;
let cursorCell = -1;
let shownPhase = -1;  // the phase on the canvas, -1 after a display change

function draw() {
  frameRequested = false;
  if (phases.size === 0) {
    blinking = Module._course_blinking();
    cursorCell = Module._course_cursor();
    shownPhase = -1;
  }
  const cursor = (blinking & 1) && blinkTicks % 2 === 0 ? 1 : 0;
  const charactersOff = (blinking & 2) && blinkTicks % 4 >= 2 ? 1 : 0;
  const phase = cursor | charactersOff << 1;
  if (phase === shownPhase) {
    keepBlinking(blinking !== 0);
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
  if (canvas.width !== image.width) canvas.width = image.width;
  if (canvas.height !== image.height) canvas.height = image.height;
  if (shownPhase >= 0 && ((shownPhase ^ phase) === 1) && cursorCell >= 0) {
    const x = (cursorCell & 255) * CELL_DOTS, y = (cursorCell >> 8) * CELL_DOTS;
    context.putImageData(image, 0, 0, x, y, CELL_DOTS, CELL_DOTS);
  } else {
    context.putImageData(image, 0, 0);
  }
  shownPhase = phase;
  window.courseFramesDrawn = (window.courseFramesDrawn || 0) + 1;
  if (window.courseFirstFrameMs === undefined) window.courseFirstFrameMs = performance.now();
  keepBlinking(blinking !== 0);
}

function displayChanged() {
  phases = new Map();
  requestFrame();
}

function requestFrame() {
  if (frameRequested) return;
  frameRequested = true;
  requestAnimationFrame(draw);
}

// The blink runs only while something blinks and the page is seen: no other wake-ups.
function keepBlinking(wanted) {
  wanted = wanted && document.visibilityState === 'visible';
  if (wanted && blinkTimer === null) {
    blinkTimer = setInterval(() => {
      ++blinkTicks;
      requestFrame();
    }, CURSOR_BLINK_MS);
  } else if (!wanted && blinkTimer !== null) {
    clearInterval(blinkTimer);
    blinkTimer = null;
  }
}

function speak() {
  speakRequested = false;
  const text = Module.UTF8ToString(Module._course_changed_text());
  if (text) spoken.textContent = text;
}

// The wasm comes packed inside course.js (courseWasm: gzip, then base64), since a page opened
// from file:// may fetch nothing.
async function unpackedWasm() {
  const packed = Uint8Array.from(atob(courseWasm), ch => ch.charCodeAt(0));
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Response(stream).arrayBuffer();
}

var Module = {
  instantiateWasm(imports, receive) {
    unpackedWasm()
        .then(bytes => WebAssembly.instantiate(bytes, imports))
        .then(result => receive(result.instance, result.module))
        .catch(error => console.error('the course cannot start:', error));
    return {};
  },
  onDisplayChanged: displayChanged,
  onSettled() {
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
window.courseDump = () => (Module.calledRun ? Module.UTF8ToString(Module._course_dump()) : '');

screenBox.addEventListener('pointerdown', () => {
  wakeAudio();
  screenBox.focus();
});
screenBox.addEventListener('keydown', event => {
  wakeAudio();
  const bytes = keyBytes(event);
  if (!bytes) return;
  event.preventDefault();
  typeKey(bytes);
});

// The touch keys, and the system keyboard for letters and digits.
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
for (const button of document.querySelectorAll('#keybar [data-key]')) {
  button.addEventListener('click', () => {
    wakeAudio();
    typeKey(TOUCH_KEYS[button.dataset.key]);
  });
}
document.getElementById('keyboard-button').addEventListener('click', () => {
  wakeAudio();
  typing.focus();
});
typing.addEventListener('keydown', event => {
  const bytes = keyBytes(event);
  if (!bytes || event.key.length === 1) return;  // characters come through "input"
  event.preventDefault();
  typeKey(bytes);
});
typing.addEventListener('input', () => {
  for (const ch of typing.value)
    if (ch.charCodeAt(0) < 128) typeKey([ch.charCodeAt(0)]);
  typing.value = '';
});
document.getElementById('fullscreen-button').addEventListener('click', () => {
  if (document.fullscreenElement)
    document.exitFullscreen();
  else
    document.getElementById('course').requestFullscreen().catch(() => {});
  screenBox.focus();
});
document.addEventListener('visibilitychange', requestFrame);

if ('serviceWorker' in navigator && location.protocol.startsWith('http'))
  navigator.serviceWorker.register('service-worker.js').catch(() => {});

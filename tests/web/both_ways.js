'use strict';
// Every run of pchost that the end-to-end tests make, through the native host and through the
// WebAssembly build under node, compared file by file: the snapshots at every wait, the dump at
// the end, anything else the program wrote, and the exit status.
//
//   node both_ways.js --native=PCHOST --wasm=PCHOST.js --work=DIR E2E_TEST...
//
// The end-to-end test programs are run first with COURSE_E2E_RECORD, which keeps each of their
// runs (its folder and the host's arguments); the runs are then made again both ways from those.
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const options = {};
const tests = [];
for (const arg of process.argv.slice(2)) {
  const named = /^--(\w+)=(.*)$/.exec(arg);
  if (named)
    options[named[1]] = named[2];
  else
    tests.push(arg);
}
if (!options.native || !options.wasm || !options.work || tests.length === 0) {
  console.error('usage: node both_ways.js --native=PCHOST --wasm=PCHOST.js --work=DIR E2E_TEST...');
  process.exit(2);
}
const jobs = Math.max(1, Math.min(6, os.cpus().length));

function run(command, args, cwd, env) {
  return new Promise(resolve => {
    const child =
        childProcess.spawn(command, args, {cwd, env: env || process.env, stdio: 'ignore'});
    child.on('close', (code, signal) => resolve(signal ? `signal ${signal}` : code));
  });
}

async function pool(items, work) {
  let next = 0;
  const results = [];
  await Promise.all(Array.from({length: jobs}, async () => {
    while (next < items.length) {
      const i = next++;
      results[i] = await work(items[i]);
    }
  }));
  return results;
}

// Every file below `folder` as its relative path and bytes.
function files(folder, prefix = '') {
  const found = new Map();
  for (const entry of fs.readdirSync(path.join(folder, prefix), {withFileTypes: true})) {
    const name = path.join(prefix, entry.name);
    if (entry.isDirectory())
      for (const [k, v] of files(folder, name)) found.set(k, v);
    else
      found.set(name, fs.readFileSync(path.join(folder, name)));
  }
  return found;
}

let compared = 0;  // files found the same both ways

// The first difference of two runs' folders, or "".
function difference(native, wasm) {
  const a = files(native), b = files(wasm);
  compared += a.size;
  for (const name of [...a.keys()].sort())
    if (!b.has(name)) return `${name}: written natively only`;
  for (const name of [...b.keys()].sort()) {
    if (!a.has(name)) return `${name}: written by the WebAssembly build only`;
    if (!a.get(name).equals(b.get(name))) {
      const x = a.get(name).toString().split('\n'), y = b.get(name).toString().split('\n');
      let line = 0;
      while (line < x.length && x[line] === y[line]) ++line;
      return `${name} line ${line + 1}:\n  native: ${x[line]}\n  wasm:   ${y[line]}`;
    }
  }
  return '';
}

async function main() {
  const records = path.join(options.work, 'records');
  const runs = path.join(options.work, 'runs');
  fs.rmSync(options.work, {recursive: true, force: true});
  fs.mkdirSync(records, {recursive: true});
  fs.mkdirSync(runs);
  const env = {...process.env, COURSE_E2E_RECORD: path.resolve(records)};
  await pool(tests, test => run(path.resolve(test), [], options.work, env));

  const names = fs.readdirSync(records).sort();
  if (names.length === 0) {
    console.error('the end-to-end tests made no run of pchost');
    process.exit(1);
  }
  const failures = await pool(names, async name => {
    let args = fs.readFileSync(path.join(records, name, 'arguments'), 'utf8').split('\n');
    args.pop();
    // A run on the real clock depends on how fast it runs: both ways take the virtual one.
    if (!args.some(arg => arg.startsWith('--clock'))) args = ['--clock=virtual', ...args];
    const folders = {};
    for (const side of ['native', 'wasm']) {
      folders[side] = path.join(runs, name, side);
      fs.cpSync(path.join(records, name, 'folder'), folders[side], {recursive: true});
    }
    const nativeStatus = await run(path.resolve(options.native), args, folders.native);
    const wasmStatus = await run(
        process.execPath, ['--no-experimental-fetch', path.resolve(options.wasm), ...args],
        folders.wasm);
    let why = nativeStatus === wasmStatus ?
        difference(folders.native, folders.wasm) :
        `exit status ${nativeStatus} natively, ${wasmStatus} in WebAssembly`;
    if (!why) fs.rmSync(path.join(runs, name), {recursive: true});
    return why ? `${name}: ${why}` : '';
  });
  const failed = failures.filter(Boolean);
  for (const failure of failed) console.log(`DIFFERENT ${failure}`);
  console.log(
      `${names.length - failed.length} of ${names.length} runs give the same files both ways` +
      ` (${compared} files compared)`);
  process.exit(failed.length ? 1 : 0);
}

main();

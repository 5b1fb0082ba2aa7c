'use strict';
// The native pchost beside the page: the same keys typed into the course's launcher on the
// virtual clock, in a fresh copy of the course, for the page's tests to compare with.
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

// The PC's bytes for the named keys the tests type; any other key is its own character.
const PC_BYTES = {
  Enter: '\r',
  ArrowLeft: '\0K',
  F10: '\0D'
};

// Runs `pchost` on a copy of `course` in `work`/native after `keys` until the keys run out, with
// `output` (e.g. '--png=screen.png'), and gives the folder it ran in.
function runNative({pchost, course, work}, keys, output) {
  const folder = path.join(work, 'native');
  fs.rmSync(folder, {recursive: true, force: true});
  fs.cpSync(course, folder, {recursive: true});
  fs.writeFileSync(path.join(folder, 'keys'), keys.map(k => PC_BYTES[k] || k).join(''), 'latin1');
  const run = childProcess.spawnSync(
      pchost, ['--frontend=none', '--clock=virtual', '--keys=keys', output, '--', 'COURSE.BAT'],
      {cwd: folder});
  assert.strictEqual(run.status, 124, `native pchost: ${run.stderr}`);
  return folder;
}

module.exports = {runNative};

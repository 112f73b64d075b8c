// SPDX-License-Identifier: MIT
// The WebAssembly build gives the native program's bytes: every scripted
// session of tests/sessions/ through both, as pipes, compared byte for byte.
//
// YOJI_WEB_MODULE: the built yoji-hantei.js; YOJI_NATIVE_PROGRAM: the native
// yoji-hantei; YOJI_SOURCE_DIR: the source tree.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { loadFactory, runPipe } from '../pipe.mjs';

const sessions = join(process.env.YOJI_SOURCE_DIR, 'tests', 'sessions');
const createYoji = loadFactory(process.env.YOJI_WEB_MODULE);
const native = process.env.YOJI_NATIVE_PROGRAM;

// Returns where a and b first differ, with the bytes around it, for the failure message.
function firstDifference(a, b) {
  let i = 0;
  while (i < a.length && i < b.length && a[i] === b[i]) ++i;
  const around = (x) => x.subarray(Math.max(0, i - 16), i + 16).toString('latin1');
  return `first difference at byte ${i} of ${a.length} and ${b.length}:\n` +
    `  wasm:   ${JSON.stringify(around(a))}\n  native: ${JSON.stringify(around(b))}`;
}

const names = readdirSync(sessions).filter((n) => n.endsWith('.keys')).sort();

test('there are scripted sessions', () => {
  assert.ok(names.length >= 10, `only ${names.length} sessions in ${sessions}`);
});

for (const name of names) {
  test(name, async () => {
    const keys = readFileSync(join(sessions, name));
    const expected = spawnSync(native, [], { input: keys, maxBuffer: 1 << 26 });
    assert.equal(expected.error, undefined, `${native}: ${expected.error}`);
    assert.equal(expected.status, 0);
    const { code, output } = await runPipe(createYoji, keys);
    assert.equal(code, expected.status);
    assert.ok(output.equals(expected.stdout), firstDifference(output, expected.stdout));
  });
}

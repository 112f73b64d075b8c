// SPDX-License-Identifier: MIT
// The WebAssembly build as a pipe, under node: keys are bytes, nothing is
// echoed, and the program's Shift-JIS bytes come out as they are, as the
// native program's do when its standard input is not a terminal.
//
//   node web/pipe.mjs build-web/yoji-hantei.js < keys > screens
import { createRequire } from 'node:module';
import { readFileSync, writeSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

// Returns the module factory of the built yoji-hantei.js at path.
export function loadFactory(path) {
  return createRequire(import.meta.url)(resolve(path));
}

// Runs the program once on keys (a Uint8Array); resolves to its exit code
// and every byte it wrote, in one Buffer.
export async function runPipe(createYoji, keys) {
  let next = 0;
  const written = [];
  const host = {
    wait(timeoutMs, done) {
      done(next < keys.length ? 1 : -1);
    },
    take(capacity) {
      const bytes = keys.subarray(next, Math.min(keys.length, next + capacity));
      next += bytes.length;
      return bytes;
    },
    discard() {},
    write(bytes) {
      written.push(Buffer.from(bytes));
    },
  };
  const module = await createYoji({ host, printErr: (text) => process.stderr.write(text + '\n') });
  const code = await module.ccall('yoji_run', 'number', ['number'], [0], { async: true });
  return { code, output: Buffer.concat(written) };
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  if (process.argv.length !== 3) {
    process.stderr.write('usage: node pipe.mjs YOJI-HANTEI.JS < KEYS > SCREENS\n');
    process.exit(2);
  }
  const { code, output } = await runPipe(loadFactory(process.argv[2]), readFileSync(0));
  writeSync(1, output);
  process.exitCode = code;
}

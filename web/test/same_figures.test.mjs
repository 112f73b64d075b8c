// SPDX-License-Identifier: MIT
// The page's figures are native yoji-judge's to the last digit: a class
// list swept over heights and weights on and around the classes' borders,
// judged by the WebAssembly module (as the page feeds it, in slices) and by
// the native command, gives the same bytes; and a child's card shows the
// figures that `yoji-judge --format json` prints.
//
// YOJI_WEB_TOOLS: the built yoji-tools.js (the page tools' module); YOJI_NATIVE_JUDGE: the native yoji-judge.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';

import { loadFactory } from '../pipe.mjs';

const createYoji = loadFactory(process.env.YOJI_WEB_TOOLS);
const judge = process.env.YOJI_NATIVE_JUDGE;
const inert = { wait: (ms, done) => done(-1), take: () => new Uint8Array(0), discard() {}, write() {} };

// Returns the output of the module's batch for input (a Buffer), fed in slices of size bytes.
function moduleBatch(module, input, size) {
  const head = input.subarray(0, 65536);
  module.HEAPU8.set(head, module._yoji_input(head.length));
  module._yoji_batch_begin(head.length, input.length < 65536 ? 1 : 0);
  const chunks = [];
  const take = () => {
    const n = module._yoji_batch_take_output();
    chunks.push(Buffer.from(module.HEAPU8.slice(module._yoji_bytes(), module._yoji_bytes() + n)));
    module._yoji_batch_take_rows();
  };
  for (let at = 0; at < input.length; at += size) {
    const piece = input.subarray(at, at + size);
    module.HEAPU8.set(piece, module._yoji_input(piece.length));
    module._yoji_batch_feed(piece.length);
    take();
  }
  module._yoji_batch_finish();
  take();
  module._yoji_batch_end();
  return Buffer.concat(chunks);
}

// Returns a class list of both sexes over 69.9-120.1 cm, with weights from
// 35 % under to 35 % over a rough standard, a tenth of a kilogram apart
// around each class border.
function sweep(lineEnd) {
  const rows = ['sex,age,height,weight'];
  for (let tenth = 699; tenth <= 1201; tenth += 3) {
    const height = tenth / 10;
    const standard = 0.0027 * height * height - 0.23 * height + 11.4;
    for (const sex of ['1', '2']) {
      for (const degree of [-35, -21, -20, -19, -16, -15, -14, 0, 14, 15, 16, 19, 20, 21, 29, 30, 31, 45]) {
        const weight = (Math.round(standard * (1 + degree / 100) * 10) / 10).toFixed(1);
        rows.push(`${sex},3,${height.toFixed(1)},${weight}`);
      }
    }
  }
  return Buffer.from(rows.join(lineEnd) + lineEnd);
}

test('a swept class list gives native yoji-judge\'s bytes, however it is sliced', { skip: !judge }, async () => {
  const module = await createYoji({ host: inert });
  for (const [name, input] of [['LF', sweep('\n')], ['CRLF with a BOM', Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), sweep('\r\n')])]]) {
    const native = spawnSync(judge, ['-'], { input, maxBuffer: 1 << 26 });
    assert.equal(native.status, 0, `${name}: ${native.stderr}`);
    for (const size of [8192, 65536, 1000]) {
      assert.ok(moduleBatch(module, input, size).equals(native.stdout), `${name}, slices of ${size} bytes`);
    }
  }
});

test('a child\'s card has the figures of `yoji-judge --format json`', { skip: !judge }, async () => {
  const module = await createYoji({ host: inert });
  const children = [[2, 92, 13], [1, 116, 26.7], [1, 117.5, 2], [2, 70.1, 6.1], [1, 85.5, 9.7], [2, 100.4, 18.25],
    [1, 119.9, 34.9], [2, 75, 7.48]];
  const fields = ['class_1997', 'standard_weight_1997', 'standard_weight_2000', 'degree_2000', 'class_2000',
    'standard_weight_2023', 'degree_2023', 'class_2023'];
  for (const [sex, height, weight] of children) {
    const card = JSON.parse(module.UTF8ToString(module._yoji_card_json(sex, 3, height, weight)));
    const native = spawnSync(judge, ['--sex', sex === 1 ? 'boy' : 'girl', '--height', String(height),
      '--weight', String(weight), '--format', 'json'], { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C.UTF-8' } });
    assert.equal(native.status, 0, native.stderr);
    for (const field of fields) {
      // The command's figure as it wrote it (a JSON number keeps its digits; a degree loses its "+").
      const literal = native.stdout.match(new RegExp(`"${field}":("[^"]*"|[^,}]+)`))[1];
      const figure = literal.startsWith('"') ? JSON.parse(literal) : literal === 'null' ? '' : literal;
      assert.equal(card[field].replace(/^\+/, ''), figure, `${field} of ${sex} ${height} ${weight}`);
    }
    assert.equal(card.see_doctor, /"see_doctor":true/.test(native.stdout));
    assert.equal(card.height, String(height));
    assert.equal(card.weight, String(weight));
  }
});

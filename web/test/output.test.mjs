// SPDX-License-Identifier: MIT
// The cut of a flood (web/output.js): what a later clear of the screen wipes
// out is dropped, and what it leaves behind (colours, modes, bells) stays.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { runInNewContext } from 'node:vm';

const here = dirname(fileURLToPath(import.meta.url));
const { cut } = runInNewContext(`${readFileSync(join(here, '..', 'output.js'), 'utf8')}; YojiOutput`,
  { TextEncoder });
const E = '\x1b';
const MENU = `${E}[2J${E}[37m${E}[4;5H menu ${E}[33m${E}[15;20H prompt `;

test('a flood is cut to its last screen, with the colours, modes and bells before it', () => {
  // [what the program wrote, what reaches the terminal, the bells dropped]
  const cases = [
    ['one screen stays whole', MENU, MENU, 0],
    ['screens after screens: the last one', `${MENU}x\x07${MENU}y\x07${MENU}`, `${E}[33m${MENU}`, 2],
    ['colours: one SGR for all of them', `${E}[1;31mab${E}[22;2m${E}[4m${E}[2J${E}[Hz`, `${E}[22;31;2;4m${E}[2J${E}[Hz`, 0],
    ['a reset drops what came before it', `${E}[1;31m${E}[0;32mab${E}[2J${E}[Hz`, `${E}[0;32m${E}[2J${E}[Hz`, 0],
    ['the last setting of each mode', `${E}[?25l${E}[?25hab${E}[?25l${E}[2J${E}[Hz`, `${E}[?25l${E}[2J${E}[Hz`, 0],
    ['nothing is cut across what it does not know', `ab${E}7cd${E}[2J${E}[Hz`, `ab${E}7${E}[2J${E}[Hz`, 0],
    ['nor across a colour it does not know', `a${E}[38;5;3mb${E}[2J${E}[Hz`, `a${E}[38;5;3m${E}[2J${E}[Hz`, 0],
    ['a clear not followed by a cursor placement stays', `ab${E}[2Jcd`, `ab${E}[2Jcd`, 0],
    ['nor one at the very end', `ab${E}[2J`, `ab${E}[2J`, 0],
    ['a sequence cut off at the end stays', `ab${E}[2J${E}[Hc${E}[3`, `${E}[2J${E}[Hc${E}[3`, 0],
    ['text in UTF-8 is dropped whole', `幼児\x07${E}[2J${E}[H幼`, `${E}[2J${E}[H幼`, 1],
  ];
  for (const [name, written, shown, bells] of cases) {
    const result = cut(new TextEncoder().encode(written));
    assert.equal(new TextDecoder().decode(result.data), shown, name);
    assert.equal(result.bells, bells, `${name}: the bells`);
  }
});

// SPDX-License-Identifier: MIT
// The page in a real browser: headless Chromium, opened from file:// with
// the network off, driven with real key events and clicks. After each step
// of tests/screens/*.steps the 24 rows of the terminal are the expected
// screen (the same files the libvterm test checks on a terminal).
//
// YOJI_PAGE: the built page; YOJI_SOURCE_DIR: the source tree;
// YOJI_SCREENSHOTS: where the screenshots go; CHROMIUM: the browser
// (default: chromium on PATH).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';

import { launch, openPage } from './chromium.mjs';

const screens = join(process.env.YOJI_SOURCE_DIR, 'tests', 'screens');
const pageUrl = pathToFileURL(process.env.YOJI_PAGE).href;
const shots = process.env.YOJI_SCREENSHOTS;

function readSteps(run) {
  return readFileSync(join(screens, `${run}.steps`), 'utf8').split('\n')
    .filter((line) => line.trim() !== '' && !line.startsWith('#'))
    .map((line) => {
      const colon = line.indexOf(':');
      return { screen: line.slice(0, colon), keys: line.slice(colon + 1).split(/\s+/).filter(Boolean) };
    });
}

function readScreen(name) {
  const lines = readFileSync(join(screens, `${name}.txt`), 'utf8').split('\n');
  assert.equal(lines.pop(), '', `${name}.txt ends with a line feed`);
  assert.equal(lines.length, 24, `${name}.txt has 24 lines`);
  return lines;
}

// Returns the terminal's 24 rows, blanks at the end taken off.
function rows(page) {
  return page.evaluate(() => {
    const buffer = window.yoji.terminal.buffer.active;
    const r = [];
    for (let y = 0; y < 24; ++y) r.push(buffer.getLine(buffer.viewportY + y).translateToString(false).replace(/ +$/, ''));
    return r;
  });
}

// Waits until the terminal shows the screen of tests/screens/<name>.txt.
async function expectScreen(page, name) {
  const expected = readScreen(name);
  try {
    await page.waitForFunction((want) => {
      const buffer = window.yoji.terminal.buffer.active;
      for (let y = 0; y < 24; ++y) {
        if (buffer.getLine(buffer.viewportY + y).translateToString(false).replace(/ +$/, '') !== want[y]) return false;
      }
      return true;
    }, { timeout: 10000, polling: 20 }, expected);
  } catch {
    const shown = await rows(page);
    assert.deepEqual(shown, expected, `the screen ${name}`);
  }
}

// Returns [chars, width] of the cells of a row, from 0.
function cells(page, row) {
  return page.evaluate((y) => {
    const buffer = window.yoji.terminal.buffer.active;
    const line = buffer.getLine(buffer.viewportY + y);
    const r = [];
    for (let x = 0; x < 80; ++x) {
      const cell = line.getCell(x);
      r.push([cell.getChars(), cell.getWidth()]);
    }
    return r;
  }, row);
}

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

test('a full run on the keyboard shows the expected screens, and the page starts again', async () => {
  const { page, requests, errors } = await openPage(browser, pageUrl);
  const steps = readSteps('keyboard-run');
  for (const [i, step] of steps.entries()) {
    const bells = await page.evaluate(() => window.yoji.bells());
    for (const key of step.keys) await page.keyboard.press(key);
    await expectScreen(page, step.screen);
    if (step.screen === 'question-sex' && i > 1) {
      // The wrong answer: the field blanked, and the bell.
      assert.ok(await page.evaluate(() => window.yoji.bells()) > bells, 'the bell after a wrong answer');
    }
    if (i === 0 && shots) await page.screenshot({ path: join(shots, 'menu.png') });
    if (step.screen.startsWith('result-') && shots) {
      await page.screenshot({ path: join(shots, 'result.png') });
    }
  }
  // The program has ended: the page says so, and a key starts it again.
  await page.waitForFunction(() => !window.yoji.running(), { timeout: 10000 });
  assert.equal(await page.$eval('#ended', (e) => !e.hidden && e.textContent),
    '終了しました。キーを押すと最初から始まります');
  await page.keyboard.press('x');
  await expectScreen(page, 'menu');
  assert.equal(await page.$eval('#ended', (e) => e.hidden), true);

  assert.deepEqual(requests, [pageUrl], 'the page asks the network for nothing');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a full run on the keypad alone', async () => {
  const { page, errors } = await openPage(browser, pageUrl);
  for (const step of readSteps('keypad-run')) {
    for (const key of step.keys) await page.click(`#keypad button[data-key="${key}"]`);
    await expectScreen(page, step.screen);
  }
  await page.waitForFunction(() => !window.yoji.running(), { timeout: 10000 });
  await page.click('#keypad button[data-key="1"]');
  await expectScreen(page, 'menu');
  assert.deepEqual(errors, []);
  await page.close();
});

test('full-width characters take two cells, and the frame holds its columns', async () => {
  const { page } = await openPage(browser, pageUrl);
  await expectScreen(page, 'menu');
  // " 幼児の「肥満」..." stands at row 4, column 5: 幼 in columns 6 and 7.
  const menuRow = await cells(page, 3);
  assert.deepEqual(menuRow.slice(4, 9), [[' ', 1], ['幼', 2], ['', 0], ['児', 2], ['', 0]]);
  await page.keyboard.press('2');
  await expectScreen(page, 'question-sex');
  // The frame: ☆ corners and │ sides in columns 1 and 77, each shown one
  // cell wide and padded with a blank; the line pieces doubled.
  for (let y = 0; y < 23; ++y) {
    const row = await cells(page, y);
    const side = y === 0 || y === 22 ? '☆' : '│';
    assert.deepEqual([row[0], row[1], row[76], row[77]], [[side, 1], [' ', 1], [side, 1], [' ', 1]], `row ${y + 1}`);
    if (y === 22) assert.ok(row.slice(2, 76).every(([c, w]) => c === '─' && w === 1), 'the bottom line');
  }
  // The screen reader's copy of the screen is in the page too (a little later).
  await page.waitForFunction(() => [...document.querySelectorAll('.xterm-accessibility-tree > div')]
    .some((row) => row.textContent.includes('幼児の性別を入力して下さい')), { timeout: 10000 });
  await page.close();
});

test('a full-width digit from an input method reaches the program as its two Shift-JIS bytes', async () => {
  const { page } = await openPage(browser, pageUrl);
  await page.keyboard.press('2');
  await expectScreen(page, 'question-sex');
  // Typed as a Japanese input method types it: composed, then committed.
  const cdp = await page.createCDPSession();
  await cdp.send('Input.imeSetComposition', { text: '２', selectionStart: 1, selectionEnd: 1 });
  await cdp.send('Input.insertText', { text: '２' });
  await page.waitForFunction(() => window.yoji.terminal.buffer.active.getLine(18)
    .translateToString(true).includes('（２）'), { timeout: 10000 });
  const bells = await page.evaluate(() => window.yoji.bells());
  await page.keyboard.press('Enter');
  // Not a digit of the field: the bell, and the field asked again.
  await expectScreen(page, 'question-sex');
  await page.waitForFunction((n) => window.yoji.bells() > n, { timeout: 10000 }, bells);
  await page.close();
});

test('Ctrl-C ends the program; a tap starts it again', async () => {
  const { page } = await openPage(browser, pageUrl);
  await page.keyboard.press('2');
  await expectScreen(page, 'question-sex');
  await page.keyboard.down('Control');
  await page.keyboard.press('c');
  await page.keyboard.up('Control');
  await page.waitForFunction(() => !window.yoji.running(), { timeout: 10000 });
  assert.equal(await page.$eval('#ended', (e) => e.hidden), false);
  await page.click('#screen');
  await expectScreen(page, 'menu');
  await page.close();
});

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
import { createHash } from 'node:crypto';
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

// The five windows the page must fit: phones and a tablet as touch screens.
const VIEWPORTS = [
  { width: 390, height: 844, touch: true, hint: true },
  { width: 844, height: 390, touch: true, hint: false, beside: true },
  { width: 768, height: 1024, touch: true, hint: false },
  { width: 1280, height: 800, touch: false, hint: false },
  { width: 1366, height: 768, touch: false, hint: false },
];
const viewportOf = (v) => ({ width: v.width, height: v.height, hasTouch: v.touch, isMobile: v.touch });

// Returns where the screen and every shown key of the keypad stand, the
// terminal's text size (as drawn), whether the rotate hint shows, and the
// page's scroll extent.
function geometry(page) {
  return page.evaluate(() => {
    const rect = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
    const inner = document.querySelector('.xterm-screen');
    return {
      screen: rect(document.getElementById('screen')),
      keys: [...document.querySelectorAll('#keypad button')].filter((b) => !b.hidden)
        .map((b) => ({ key: b.dataset.key, ...rect(b) })),
      textPx: window.yoji.terminal.options.fontSize * inner.getBoundingClientRect().width / inner.offsetWidth,
      hint: !document.getElementById('rotate-hint').hidden,
      scroll: { width: document.documentElement.scrollWidth, x: window.scrollX, y: window.scrollY },
    };
  });
}

function assertInside(g, v, where) {
  const inside = (r) => r.left >= 0 && r.top >= 0 && r.right <= v.width && r.bottom <= v.height;
  assert.ok(inside(g.screen), `${where}: the terminal ${JSON.stringify(g.screen)} lies inside ${v.width}x${v.height}`);
  for (const k of g.keys) assert.ok(inside(k), `${where}: the key ${k.key} ${JSON.stringify(k)} lies inside`);
  assert.deepEqual([g.scroll.x, g.scroll.y], [0, 0], `${where}: not scrolled`);
  assert.ok(g.scroll.width <= v.width, `${where}: nothing wider than the window`);
  assert.equal(g.hint, g.textPx < 11, `${where}: the rotate hint shows where the text (${g.textPx.toFixed(1)} px) is under 11 px`);
  assert.equal(g.hint, v.hint, `${where}: the rotate hint`);
}

test('at each of the five windows, through a whole run, the terminal and the keypad fit', async () => {
  for (const v of VIEWPORTS) {
    const where = `${v.width}x${v.height}`;
    const { page, errors } = await openPage(browser, pageUrl, viewportOf(v));
    for (const step of readSteps('keyboard-run')) {
      for (const key of step.keys) await page.keyboard.press(key);
      await expectScreen(page, step.screen);
      assertInside(await geometry(page), v, `${where}, ${step.screen}`);
    }
    await page.waitForFunction(() => !window.yoji.running(), { timeout: 10000 });
    const g = await geometry(page);
    assertInside(g, v, `${where}, ended`);
    assert.equal(g.keys.length, v.touch ? 16 : 15, `${where}: the keypad's keys (the keyboard key on touch screens)`);
    if (v.beside) {
      assert.ok(g.keys.every((k) => k.left >= g.screen.right), `${where}: the keypad stands beside the terminal`);
    }
    assert.deepEqual(errors, []);
    await page.close();
  }
});

test('below 320 px of width, every key lies inside the window', async () => {
  for (const width of [200, 300]) {
    const { page } = await openPage(browser, pageUrl, { width, height: 700, hasTouch: true, isMobile: true });
    await expectScreen(page, 'menu');
    const g = await geometry(page);
    for (const k of g.keys) assert.ok(k.left >= 0 && k.right <= width, `${width} px: the key ${k.key} at ${k.left}..${k.right}`);
    assert.ok(g.screen.left >= 0 && g.screen.right <= width, `${width} px: the terminal`);
    await page.close();
  }
});

test('the frame: heading, what the page does, the disclaimer, the note on the table; and noscript', async () => {
  const { page } = await openPage(browser, pageUrl);
  // The notes come once the first screen is drawn.
  await page.waitForFunction(() => !document.getElementById('notes').hidden, { timeout: 10000 });
  const text = await page.evaluate(() => ({
    h1: document.querySelector('h1').textContent,
    body: document.body.innerText,
    noscript: document.querySelector('noscript').textContent,
  }));
  assert.match(text.h1, /幼児の「肥満」と「やせ」の判定/);
  for (const words of ['判定します', '診断ではありません', '医師か保健師', '1997年', '今日の基準']) {
    assert.ok(text.body.includes(words), `the page says ${words}`);
  }
  assert.match(text.noscript, /JavaScript/);
  await page.close();
  // With scripts off: the message, and no keypad without its terminal.
  const off = await browser.newPage();
  await off.setJavaScriptEnabled(false);
  await off.goto(pageUrl);
  const offText = await off.evaluate(() => document.body.innerText);
  assert.match(offText, /JavaScriptを有効にしてください/);
  assert.ok(offText.includes('診断ではありません'), 'the disclaimer without scripts too');
  assert.equal(await off.$eval('#keypad', (e) => e.getBoundingClientRect().height), 0);
  await off.close();
});

test('a click outside the card and the file area gives the focus back to the terminal', async () => {
  const { page } = await openPage(browser, pageUrl);
  await expectScreen(page, 'menu');
  // The notes and the class list come once the first screen is drawn.
  await page.waitForFunction(() => performance.getEntriesByName('yoji-first-screen').length > 0 &&
    !document.getElementById('notes').hidden && !document.getElementById('classlist').hidden, { timeout: 10000 });
  // The background beside the screen, the heading and the notes, wherever the layout puts them.
  const points = await page.evaluate(() => {
    const box = (id) => document.getElementById(id).getBoundingClientRect();
    const stage = box('stage');
    const top = box('top');
    const notes = box('notes');
    window.scrollTo(0, 0);
    return [[2, Math.round(stage.top + 10)], [Math.round(top.left + top.width / 2), Math.round(top.top + 5)],
      [Math.round(notes.left + 5), Math.round(notes.top + 5)]];
  });
  for (const [x, y] of points) {
    await page.evaluate((top) => window.scrollTo(0, Math.max(0, top - 100)), y);
    const scrolled = await page.evaluate(() => window.scrollY);
    await page.evaluate(() => document.activeElement?.blur());
    await page.mouse.click(x, y - scrolled);
    assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('xterm-helper-textarea')), true,
      `a click at ${x},${y} leaves the focus on the terminal`);
    await page.evaluate(() => window.scrollTo(0, 0));
  }
  await page.keyboard.press('2');
  await expectScreen(page, 'question-sex');
  // A field inside the file area keeps the focus it was given.
  await page.evaluate(() => {
    let area = document.getElementById('classlist');
    if (!area) { area = document.createElement('section'); area.id = 'classlist'; document.body.append(area); }
    const field = document.createElement('input');
    field.id = 'probe';
    area.append(field);
  });
  await page.click('#probe');
  await page.keyboard.type('12');
  assert.equal(await page.$eval('#probe', (e) => e.value), '12');
  await page.close();
});

test('on a touch screen, no system keyboard until the keyboard key asks for it', async () => {
  const { page } = await openPage(browser, pageUrl, viewportOf(VIEWPORTS[0]));
  await expectScreen(page, 'menu');
  const mode = () => page.$eval('.xterm-helper-textarea', (e) => e.getAttribute('inputmode'));
  assert.equal(await mode(), 'none');
  await page.tap('#keypad button[data-key="keyboard"]');
  assert.equal(await mode(), 'text');
  assert.equal(await page.$eval('#keypad button[data-key="keyboard"]', (e) => e.getAttribute('aria-pressed')), 'true');
  await page.tap('#keypad button[data-key="keyboard"]');
  assert.equal(await mode(), 'none');
  // The keypad still types.
  await page.tap('#keypad button[data-key="2"]');
  await expectScreen(page, 'question-sex');
  await page.close();
});

// Pastes text on the terminal, as the browser hands a paste over; waits
// until the program has taken all of it, the page answering a script call
// within 1 s all along.
async function pasteAndWait(page, text) {
  await page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document.querySelector('.xterm-helper-textarea').dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
  const deadline = Date.now() + 120000;
  for (;;) {
    let timer;
    const late = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error('the page did not answer within 1 s')), 1000); });
    const waiting = await Promise.race([page.evaluate(() => window.yoji.keysWaiting()), late]);
    clearTimeout(timer);
    if (waiting === 0) return;
    assert.ok(Date.now() < deadline, `${waiting} pasted bytes still wait`);
    await new Promise((resolve) => { setTimeout(resolve, 50); });
  }
}

test('a paste of 1 MB at the menu and at a question: the page answers throughout, and the run goes on', async () => {
  const { page, errors } = await openPage(browser, pageUrl);
  await expectScreen(page, 'menu');
  await pasteAndWait(page, 'x'.repeat(1 << 20));
  await expectScreen(page, 'menu');
  const [bells, tones] = await page.evaluate(() => [window.yoji.bells(), window.yoji.tones()]);
  assert.equal(bells, 1 << 20, 'a bell for every key');
  assert.ok(tones <= 20, `the bells merged into a few tones (${tones})`);
  await page.keyboard.press('2');
  await expectScreen(page, 'question-sex');
  await pasteAndWait(page, 'x'.repeat(1 << 20));
  // The screen reader's live region holds no more than a screen.
  assert.ok(await page.$eval('.live-region', (e) => e.textContent.length) <= 80 * 24);
  await page.keyboard.press('Enter');
  await page.keyboard.press('1');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => {
    const buffer = window.yoji.terminal.buffer.active;
    for (let y = 0; y < 24; ++y) if (buffer.getLine(y).translateToString(true).includes('おいくつになります')) return true;
    return false;
  }, { timeout: 10000 });
  assert.deepEqual(errors, []);
  await page.close();
});

test('the policy: nothing but the page\'s one script and its WebAssembly, no connection', () => {
  const html = readFileSync(process.env.YOJI_PAGE, 'utf8');
  const csp = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(html)[1];
  const at = html.lastIndexOf('<script>') + 8;
  const script = html.slice(at, html.indexOf('</script>', at));
  const hash = createHash('sha256').update(script, 'utf8').digest('base64');
  assert.equal(csp, `default-src 'none'; script-src 'sha256-${hash}' 'wasm-unsafe-eval'; ` +
    "style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'");
  assert.deepEqual(html.match(/<script[^>]*>/g), ['<script type="application/octet-stream" id="yoji-wasm">', '<script>',
    '<script type="application/octet-stream" id="yoji-tools-wasm">'],
  'one script, between the data blocks of the two modules\' WebAssembly');
});

// SPDX-License-Identifier: MIT
// The result card and the class list in a real browser: headless Chromium,
// the page from file:// with the network off, driven with real keys, clicks
// and a file input. The expected figures are the published worked example
// and the bytes native yoji-judge wrote for tests/judge/fixtures.
//
// YOJI_PAGE: the built page; YOJI_SOURCE_DIR: the source tree;
// YOJI_SCREENSHOTS: where the screenshots go; CHROMIUM: the browser.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';

import { launch, openPage } from './chromium.mjs';

const fixtures = join(process.env.YOJI_SOURCE_DIR, 'tests', 'judge', 'fixtures');
const pageUrl = pathToFileURL(process.env.YOJI_PAGE).href;
const shots = process.env.YOJI_SCREENSHOTS;

let browser;
let downloads;
before(async () => {
  browser = await launch();
  downloads = mkdtempSync(join(tmpdir(), 'yoji-card-'));
});
after(async () => {
  await browser?.close();
  if (downloads) rmSync(downloads, { recursive: true, force: true });
});

// Opens the page offline in a context of its own that saves downloads into
// a folder of its own; returns it with what it asked the network for.
async function open(viewport = { width: 1000, height: 900 }) {
  const folder = mkdtempSync(join(downloads, 'd-'));
  const context = await browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: folder } });
  const { page, requests, errors } = await openPage(browser, pageUrl, viewport, context);
  await page.waitForFunction(() => window.yoji && window.yoji.running(), { timeout: 10000 });
  return { page, context, folder, requests, errors };
}

// Types a whole run up to its result screen: menu 2, then the four answers,
// then a key on the announcement and on the echo.
async function typeRun(page, answers) {
  await page.keyboard.press('2');
  for (const answer of answers) {
    await page.keyboard.type(answer);
    await page.keyboard.press('Enter');
  }
  await page.keyboard.press('Space');
  await page.keyboard.press('Space');
}

// Returns the card as the page shows it: the child's figures, the table's
// rows by standard, the advice, the chart's standard and its point.
function readCard(page) {
  return page.evaluate(() => {
    const card = document.getElementById('card');
    const rows = {};
    for (const tr of card.querySelectorAll('tbody tr')) {
      rows[tr.dataset.standard] = [...tr.querySelectorAll('td')].map((td) => td.textContent);
    }
    const point = card.querySelector('.card-chart svg .points circle');
    return {
      child: [...card.querySelectorAll('.card-child div')].map((d) => d.textContent),
      rows,
      advice: card.querySelector('.card-advice')?.textContent ?? null,
      chart: card.querySelector('.card-chart').dataset.year,
      point: point && [point.getAttribute('cx'), point.getAttribute('cy')],
    };
  });
}

// Returns the count of A4 pages the page prints on.
async function printedPages(page) {
  await page.emulateMediaType(null); // the print style sheet, as printing uses it
  const pdf = Buffer.from(await page.pdf({ format: 'A4', printBackground: true }));
  return pdf.toString('latin1').match(/\/Type\s*\/Page[^s]/g).length;
}

async function waitForCard(page) {
  await page.waitForFunction(() => {
    const card = document.getElementById('card');
    return !card.hidden && card.querySelector('.card-chart svg');
  }, { timeout: 10000 });
}

test('the card of the worked example, its chart switch, its copy, its print, and a new run clearing it', async () => {
  const { page, context, requests, errors } = await open();
  assert.equal(await page.$eval('#card', (e) => e.hidden), true, 'no card before a result');
  await typeRun(page, ['2', '3', '92', '13']);
  await waitForCard(page);
  const card = await readCard(page);
  assert.deepEqual(card.child, ['性別女の子', '年齢3歳', '身長92 cm', '体重13 kg']);
  assert.deepEqual(card.rows, {
    1997: ['12.5 kg', '—', '標準'],
    2000: ['13.02 kg', '-0.1 %', 'ふつう'],
    2023: ['12.95 kg', '+0.4 %', 'ふつう'],
  });
  assert.equal(card.advice, null, 'no advice for ふつう');
  // The girls' panel alone: 92 cm and 13 kg at x = 80 + 10·22, y = 96 + 12·22.
  assert.equal(card.chart, '2023');
  assert.deepEqual(card.point, ['300.00', '360.00']);
  for (const [year, title] of [['2000', '2000年'], ['1997', '1997年'], ['2023', '2023年']]) {
    await page.click(`#card .chart-switch button[data-year="${year}"]`);
    const shown = await page.$eval('#card .card-chart', (box) => [box.dataset.year,
      box.querySelector('svg title').textContent, box.querySelector('svg .points circle').getAttribute('cx')]);
    assert.equal(shown[0], year);
    assert.ok(shown[1].startsWith(title), shown[1]);
    assert.equal(shown[2], '300.00');
  }

  // Every piece of text of the card, the chart's drawing aside, is at least 16 CSS px.
  const small = await page.evaluate(() => [...document.querySelectorAll('#card *')]
    .filter((e) => !e.closest('svg') && [...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim()))
    .filter((e) => parseFloat(getComputedStyle(e).fontSize) < 16).map((e) => e.textContent));
  assert.deepEqual(small, []);

  // 「コピー」 copies the card as plain text.
  const text = await page.evaluate(() => window.yojiCard.text());
  assert.match(text, /女の子 {2}3歳 {2}身長 92 cm {2}体重 13 kg/);
  assert.match(text, /2023年 乳幼児身体発育調査: 標準体重 12\.95 kg、肥満度 \+0\.4 %、判定 ふつう/);
  // What reaches the clipboard: through its interface, or a copy of the selection.
  await page.evaluate(() => {
    window.copiedText = [];
    if (navigator.clipboard) {
      const write = navigator.clipboard.writeText.bind(navigator.clipboard);
      navigator.clipboard.writeText = (value) => { window.copiedText.push(value); return write(value); };
    }
    document.addEventListener('copy', () => { window.copiedText.push(document.activeElement.value); });
  });
  await page.click('#card .card-copy');
  await page.waitForFunction(() => document.querySelector('#card .card-copied').textContent !== '', { timeout: 10000 });
  assert.equal(await page.$eval('#card .card-copied', (e) => e.textContent), 'コピーしました');
  assert.equal((await page.evaluate(() => window.copiedText)).at(-1), text);

  // On paper, the card alone on one A4 page.
  await page.emulateMediaType('print');
  const visible = await page.evaluate(() => ['#screen', '#keypad', '#classlist', '#card']
    .map((s) => document.querySelector(s).getBoundingClientRect().height > 0));
  assert.deepEqual(visible, [false, false, false, true]);
  await page.emulateMediaType('screen');
  assert.equal(await printedPages(page), 1, 'one page');

  // Back to the menu the card stays; the next run clears it.
  await page.focus('.xterm-helper-textarea');
  await page.keyboard.press('Enter');
  await page.keyboard.press('2');
  await page.waitForFunction(() => document.getElementById('card').hidden, { timeout: 10000 });

  assert.deepEqual(requests, [pageUrl], 'the page asks the network for nothing');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the extreme and the no-result cases show the medical advice', async () => {
  const { page, context, errors } = await open();
  const cases = [
    { answers: ['1', '3', '116.0', '26.7'], child: ['性別男の子', '年齢3歳', '身長116 cm', '体重26.7 kg'],
      rows: { 1997: ['20.5 kg', '—', '太り過ぎ'], 2000: ['20.72 kg', '+28.9 %', 'やや太りすぎ'],
        2023: ['20.96 kg', '+27.4 %', 'やや太りすぎ'] } },
    { answers: ['1', '5', '117.5', '2'], child: ['性別男の子', '年齢5歳', '身長117.5 cm', '体重2 kg'],
      rows: { 1997: ['20.5 kg', '—', '判定不能'], 2000: ['21.27 kg', '-90.6 %', 'やせすぎ'],
        2023: ['21.56 kg', '-90.7 %', 'やせすぎ'] } },
  ];
  for (const c of cases) {
    await typeRun(page, c.answers);
    await waitForCard(page);
    const card = await readCard(page);
    assert.deepEqual(card.child, c.child);
    assert.deepEqual(card.rows, c.rows);
    assert.equal(card.advice, '医療機関での診察をおすすめします');
    assert.equal(await printedPages(page), 1, 'the card with its advice on one A4 page');
    await page.keyboard.press('Enter'); // back to the menu
    await page.waitForFunction(() => window.yoji.terminal.buffer.active.getLine(3)
      .translateToString(true).includes('幼児'), { timeout: 10000 });
  }
  assert.deepEqual(errors, []);
  await context.close();
});

// Returns the file saved into folder once it is whole.
async function savedFile(folder, name) {
  const deadline = Date.now() + 10000;
  for (;;) {
    const names = readdirSync(folder);
    if (names.includes(name) && !names.some((n) => n.endsWith('.crdownload'))) return readFileSync(join(folder, name));
    assert.ok(Date.now() < deadline, `no ${name} in ${names}`);
    await new Promise((resolve) => { setTimeout(resolve, 50); });
  }
}

// Returns the counts' table: counts[year][class] as shown.
function readCounts(page) {
  return page.evaluate(() => {
    const counts = {};
    for (const td of document.querySelectorAll('#classlist .classlist-counts td')) {
      if (td.textContent === '0' || td.textContent === '—') continue;
      (counts[td.dataset.standard] ??= {})[td.dataset.class || 'エラー'] = Number(td.textContent);
    }
    return counts;
  });
}

test('a class list through the file input, in UTF-8 with a BOM and in CP932: rows, counts, saved bytes', async () => {
  const cases = [
    { file: 'utf8-bom-crlf', rows: 4, errorRows: 0,
      counts: { 1997: { 標準: 1, 太り過ぎ: 1, やせ過ぎ: 1, 判定不能: 1 }, 2000: { ふつう: 1, やや太りすぎ: 1, やせすぎ: 2 },
        2023: { ふつう: 1, やや太りすぎ: 1, やせすぎ: 2 } } },
    { file: 'cp932-lf', rows: 4, errorRows: 0,
      counts: { 1997: { 太り過ぎ: 1, 太りぎみ: 1, 範囲外: 2 }, 2000: { やや太りすぎ: 1, 太りぎみ: 1, 範囲外: 2 },
        2023: { やや太りすぎ: 1, 太りぎみ: 1, 範囲外: 2 } } },
    { file: 'bad-rows', rows: 6, errorRows: 5,
      counts: { 1997: { 標準: 2, エラー: 4 }, 2000: { ふつう: 2, エラー: 4 }, 2023: { ふつう: 2, エラー: 4 } } },
  ];
  const { page, context, folder, requests, errors } = await open();
  for (const c of cases) {
    const input = await page.$('#classlist-file');
    await input.uploadFile(join(fixtures, `${c.file}.csv`));
    await page.waitForFunction(() => !document.getElementById('classlist-save').disabled, { timeout: 20000 });
    const shown = await page.evaluate(() => ({
      rows: document.querySelectorAll('#classlist .classlist-rows tbody tr').length,
      errors: document.querySelectorAll('#classlist .classlist-rows tbody tr.row-error').length,
      columns: [...document.querySelectorAll('#classlist .classlist-rows thead th')].map((th) => th.textContent),
      points: document.querySelectorAll('#classlist .classlist-chart svg .points circle').length,
      panels: document.querySelectorAll('#classlist .classlist-chart svg .panel').length,
    }));
    const expected = readFileSync(join(fixtures, `${c.file}.out`));
    assert.equal(shown.rows, c.rows, c.file);
    assert.equal(shown.errors, c.errorRows, `${c.file}: the rows with an エラー marked`);
    assert.deepEqual(await readCounts(page), c.counts, c.file);
    assert.equal(shown.panels, 2, 'a panel for boys and one for girls');
    // Every column of the batch's output.
    assert.deepEqual(shown.columns.slice(-10).map((h) => /[a-z]/.test(h) ? 'en' : h).join(','),
      '判定_1997,標準体重_1997,標準体重_2000,肥満度_2000,判定_2000,標準体重_2023,肥満度_2023,判定_2023,受診,エラー');
    await page.click('#classlist-save');
    const saved = await savedFile(folder, `${c.file}-判定.csv`);
    assert.ok(saved.equals(expected), `${c.file}-判定.csv is byte for byte native yoji-judge's output`);
  }
  // A file that is no class list: said so, and nothing to save.
  const notAList = join(downloads, 'names.csv');
  writeFileSync(notAList, '名前,メモ\n山田,\n');
  await (await page.$('#classlist-file')).uploadFile(notAList);
  await page.waitForFunction(() => document.getElementById('classlist-status').textContent.startsWith('names.csv: 見出し'),
    { timeout: 20000 });
  assert.match(await page.$eval('#classlist-status', (e) => e.textContent), /性別\/sex 身長\/height 体重\/weight/);
  assert.deepEqual(await page.$eval('#classlist-save', (e) => e.disabled), true);
  assert.deepEqual(await page.$eval('#classlist-result', (e) => e.hidden), true);

  // A file dropped on the page is judged the same way.
  await page.evaluate((bytes) => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(bytes)], 'dropped.csv', { type: 'text/csv' }));
    document.getElementById('screen').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, [...readFileSync(join(fixtures, 'cp932-lf.csv'))]);
  await page.waitForFunction(() => document.getElementById('classlist-status').textContent.startsWith('dropped.csv: 4 行'),
    { timeout: 20000 });
  await page.waitForFunction(() => !document.getElementById('classlist-save').disabled, { timeout: 20000 });
  await page.click('#classlist-save');
  assert.ok((await savedFile(folder, 'dropped-判定.csv')).equals(readFileSync(join(fixtures, 'cp932-lf.out'))));

  // Nothing left the device, and the policy still forbids every connection.
  assert.ok(requests.every((url) => url === pageUrl || url.startsWith('blob:')), requests.join(' '));
  const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
  assert.match(policy, /^default-src 'none'; /);
  assert.doesNotMatch(policy, /connect-src|img-src|worker-src|child-src|frame-src|https?:|\*/);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a list of 10,000 children is judged in slices while the page answers', async (t) => {
  const rows = ['性別,年齢,身長,体重'];
  for (let i = 0; i < 10000; ++i) rows.push(`${1 + (i % 2)},${1 + (i % 5)},${70 + (i % 500) / 10},${8 + (i % 170) / 10}`);
  const file = join(downloads, 'class-10000.csv');
  writeFileSync(file, rows.join('\n') + '\n');
  const { page, context, errors } = await open();
  await page.evaluate(() => {
    window.longest = 0;
    window.progress = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.longest = Math.max(window.longest, e.duration);
    }).observe({ type: 'longtask' });
    new MutationObserver(() => window.progress.push(document.getElementById('classlist-status').textContent))
      .observe(document.getElementById('classlist-status'), { childList: true, characterData: true, subtree: true });
  });
  await (await page.$('#classlist-file')).uploadFile(file);
  await page.waitForFunction(() => !document.getElementById('classlist-save').disabled, { timeout: 60000 });
  const state = await page.evaluate(() => ({
    status: document.getElementById('classlist-status').textContent,
    pages: document.querySelectorAll('#classlist .classlist-pager button').length,
    shown: document.querySelectorAll('#classlist .classlist-rows tbody tr').length,
    points: document.querySelectorAll('#classlist .classlist-chart svg .points circle').length,
    progress: window.progress.filter((p) => / %$/.test(p)).length,
    longest: window.longest,
  }));
  assert.match(state.status, /10000 行、うち 0 行にエラー/);
  assert.equal(state.pages, 100);
  assert.equal(state.shown, 100);
  assert.equal(state.points, 10000);
  assert.ok(state.progress > 0, 'the page showed its progress while judging');
  // The third page: rows 201-300, the first of them i = 200 of the list.
  await page.click('#classlist .classlist-pager button:nth-child(3)');
  const third = await page.evaluate(() => ({
    first: [...document.querySelectorAll('#classlist .classlist-rows tbody tr:first-child td')].slice(0, 4)
      .map((td) => td.textContent),
    shown: document.querySelectorAll('#classlist .classlist-rows tbody tr').length,
    pressed: [...document.querySelectorAll('#classlist .classlist-pager button[aria-pressed="true"]')]
      .map((b) => b.textContent),
  }));
  assert.deepEqual(third, { first: ['1', '1', '90', '11'], shown: 100, pressed: ['201–300'] });
  t.diagnostic(`longest task while judging 10,000 rows: ${Math.round(state.longest)} ms`);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a list of more than 10,000 children shows its rows first, then a chart of merged dots counting each child', async () => {
  const rows = ['性別,年齢,身長,体重'];
  for (let i = 0; i < 12000; ++i) rows.push(`${1 + (i % 2)},${1 + (i % 5)},${70 + (i % 500) / 10},${8 + (i % 170) / 10}`);
  const file = join(downloads, 'class-12000.csv');
  writeFileSync(file, rows.join('\n') + '\n');
  const { page, context, errors } = await open();
  await (await page.$('#classlist-file')).uploadFile(file);
  await page.waitForFunction(() => !document.getElementById('classlist-save').disabled, { timeout: 60000 });
  assert.equal(await page.$$eval('#classlist .classlist-rows tbody tr', (trs) => trs.length), 100);
  await page.waitForFunction(() => document.querySelector('#classlist .classlist-chart svg .points path.dots'),
    { timeout: 20000 });
  const chart = await page.evaluate(() => ({
    circles: document.querySelectorAll('#classlist .classlist-chart svg circle').length,
    dots: document.querySelectorAll('#classlist .classlist-chart svg .points path.dots').length,
    note: document.querySelector('#classlist .classlist-chart svg .note').textContent,
  }));
  assert.equal(chart.circles, 0);
  assert.equal(chart.dots, 4, 'a path under and one over, in each panel');
  assert.match(chart.note, /男の子 6000 人.*女の子 6000 人/);
  assert.deepEqual(errors, []);
  await context.close();
});

test('screenshots of the card with its chart, at a phone\'s and a desktop\'s size', { skip: !shots }, async () => {
  for (const [name, viewport] of [['card-phone', { width: 390, height: 844, deviceScaleFactor: 2 }],
    ['card-desktop', { width: 1280, height: 800 }]]) {
    const { page, context } = await open(viewport);
    await typeRun(page, ['2', '3', '92', '13']);
    await waitForCard(page);
    await page.$eval('#card', (card) => card.scrollIntoView({ block: 'start' }));
    await (await page.$('#card')).screenshot({ path: join(shots, `${name}.png`) });
    assert.ok(existsSync(join(shots, `${name}.png`)));
    await context.close();
  }
});

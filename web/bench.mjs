// SPDX-License-Identifier: MIT
// The page's figures, each set against a baseline measured in the same run:
// the size of the page; the time from opening it to the first screen in
// headless Chromium, against a plain page that loads the same xterm.js build
// and writes the same menu bytes (and against the native program on a
// pseudo-terminal, web/native_pty.py); the time from a key to its echo; and
// how long a paste of 1 MB at the menu takes; and a class list of 100,000
// rows (bench/make_class_list.py) through the page's file input, against
// native yoji-judge (beside the program) on the same file. Figures only: it
// never fails on a time. It prints them, and writes them, each beside its
// goal, as the section "## The web page" of bench/RESULTS.md (that section
// replaced if there is one, the rest of the file kept).
//
//   node web/bench.mjs build-web/yoji-hantei.html build/bin/yoji-hantei [RUNS]
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

import { loadFactory } from './pipe.mjs';
import { launch, openPage } from './test/chromium.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const [pageFile, program, runsText] = process.argv.slice(2);
if (!program) {
  process.stderr.write('usage: node bench.mjs PAGE.HTML NATIVE-PROGRAM [RUNS]\n');
  process.exit(2);
}
const runs = Number(runsText ?? 20);
const loadAtStart = loadavg().map((l) => l.toFixed(2)).join(' ');
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const url = pathToFileURL(pageFile).href;

const native = JSON.parse(execFileSync('python3', [join(here, 'native_pty.py'), program, String(runs)]));

// Returns the bytes the program (yoji-hantei.js beside the page) shows as a terminal before it first waits for a key.
async function menuBytes() {
  const createYoji = loadFactory(join(dirname(pageFile), 'yoji-hantei.js'));
  const written = [];
  return new Promise((resolve) => {
    const host = {
      wait() { resolve(Buffer.concat(written)); }, // never woken: the program stays at its menu
      take() { return new Uint8Array(0); },
      discard() {},
      write(bytes) { written.push(Buffer.from(bytes)); },
    };
    createYoji({ host }).then((m) => m.ccall('yoji_run', 'number', ['number'], [1], { async: true }));
  });
}

// Writes the plain page: the page's own xterm.js build and style, a terminal
// made as page.js makes it, and the menu's bytes written to it; with framed,
// the page's heading and its stage (terminal and keypad) as static HTML around
// the terminal, for information; returns its path.
function writePlainPage(dir, menu, framed = false) {
  const page = readFileSync(pageFile, 'utf8');
  const script = page.slice(page.lastIndexOf('<script>') + 8, page.lastIndexOf('</script>'));
  const xterm = script.slice(0, script.indexOf('/* yoji-hantei, compiled to WebAssembly */'));
  const style = page.slice(page.indexOf('<style>') + 7, page.indexOf('</style>'));
  const options = /new Terminal\((\{[^]*?\n {2}\})\);/.exec(readFileSync(join(here, 'page.js'), 'utf8'))[1];
  const plain = `<!DOCTYPE html>
<html lang="ja"><head><meta charset="utf-8"><style>${style}</style></head>
<body>${framed ? frameOf(page) : '<div id="terminal"></div>'}<script>${xterm}
(function () {
  var term = new Terminal(${options});
  term.open(document.getElementById('terminal'));
  var first = term.onWriteParsed(function () {
    first.dispose();
    var render = term.onRender(function () { render.dispose(); performance.mark('yoji-first-screen'); });
  });
  term.write(new Uint8Array([${[...menu].join(',')}]));
})();
</script></body></html>
`;
  const path = join(dir, framed ? 'framed.html' : 'plain.html');
  writeFileSync(path, plain);
  return path;
}

// Returns the built page's heading and stage, shown, without its scripts.
function frameOf(page) {
  const heading = page.slice(page.indexOf('<body>') + 6, page.indexOf('<noscript>'));
  const stage = page.slice(page.indexOf('<main id="stage" hidden>'), page.indexOf('</main>') + 7);
  return heading + stage.replace('<main id="stage" hidden>', '<main id="stage">');
}

const dir = mkdtempSync(join(tmpdir(), 'yoji-bench-'));
const judge = join(dirname(program), 'yoji-judge');
const classList = join(dir, 'class-100000.csv');
writeFileSync(classList, execFileSync('python3', [join(here, '..', 'bench', 'make_class_list.py'), '100000'],
  { maxBuffer: 1 << 26 }));
const batchRuns = Math.max(3, Math.min(runs, 7));

// Returns the milliseconds native yoji-judge takes to judge file, its output thrown away.
function nativeBatchMs(file) {
  const t0 = process.hrtime.bigint();
  execFileSync(judge, [file], { stdio: ['ignore', 'ignore', 'ignore'] });
  return Number(process.hrtime.bigint() - t0) / 1e6;
}

// Returns the milliseconds from the page's file input taking file to the list
// judged and shown (the save button enabled), and to the last slice judged.
async function pageBatchMs(browser, at, file) {
  const { page } = await openPage(browser, at);
  await page.waitForFunction(() => window.yojiClassList && window.yojiCard, { timeout: 10000 });
  await page.evaluate(() => {
    const input = document.getElementById('classlist-file');
    const save = document.getElementById('classlist-save');
    const status = document.getElementById('classlist-status');
    window.batchTimes = {};
    input.addEventListener('change', () => { window.batchTimes.start = performance.now(); }, true);
    new MutationObserver(() => {
      if (!window.batchTimes.judged && /行、うち/.test(status.textContent)) window.batchTimes.judged = performance.now();
    }).observe(status, { childList: true, characterData: true, subtree: true });
    new MutationObserver(() => {
      if (!save.disabled) window.batchTimes.shown = performance.now();
    }).observe(save, { attributes: true });
  });
  await (await page.$('#classlist-file')).uploadFile(file);
  await page.waitForFunction(() => window.batchTimes.shown, { timeout: 120000 });
  const times = await page.evaluate(() => window.batchTimes);
  await page.close();
  return { shown: times.shown - times.start, judged: times.judged - times.start };
}

const menu = await menuBytes();
const plainUrl = pathToFileURL(writePlainPage(dir, menu)).href;
const framedUrl = pathToFileURL(writePlainPage(dir, menu, true)).href;

// Returns the time from the start of the page at url to its first screen.
async function firstScreenOf(browser, at) {
  const { page } = await openPage(browser, at);
  const mark = await page.waitForFunction(
    () => performance.getEntriesByName('yoji-first-screen')[0]?.startTime, { timeout: 10000 });
  const time = await mark.jsonValue();
  await page.close();
  return time;
}

const browser = await launch();
const firstScreen = [];
const plainFirstScreen = [];
const framedFirstScreen = [];
const echo = [];
const echoRendered = [];
let pasteMs = 0;
const nativeBatch = [];
const pageBatch = [];
const pageBatchJudged = [];
try {
  // Taken in turns, so that both see the machine alike.
  for (let i = 0; i < runs; ++i) {
    firstScreen.push(await firstScreenOf(browser, url));
    plainFirstScreen.push(await firstScreenOf(browser, plainUrl));
    framedFirstScreen.push(await firstScreenOf(browser, framedUrl));
  }
  // Key to echo: from the key's event in the page to the end of the parsing
  // of the program's answer by the terminal, and to its rendering.
  const { page } = await openPage(browser, url);
  await page.waitForFunction(() => performance.getEntriesByName('yoji-first-screen').length > 0, { timeout: 10000 });
  await page.keyboard.press('2');
  await page.waitForFunction(() => window.yoji.terminal.buffer.active.getLine(13)
    .translateToString(true).includes('性別'), { timeout: 10000 });
  await page.evaluate(() => {
    window.echoes = [];
    window.rendered = [];
    let typed = 0;
    let parsed = 0;
    document.addEventListener('keydown', (e) => { typed = e.timeStamp; }, true);
    window.yoji.terminal.onWriteParsed(() => {
      if (typed) window.echoes.push(performance.now() - typed);
      parsed = typed;
      typed = 0;
    });
    window.yoji.terminal.onRender(() => {
      if (parsed) window.rendered.push(performance.now() - parsed);
      parsed = 0;
    });
  });
  for (let i = 0; i < runs * 5; ++i) {
    for (const key of ['1', 'Backspace']) {
      const before = await page.evaluate(() => window.rendered.length);
      await page.keyboard.press(key);
      await page.waitForFunction((n) => window.rendered.length > n, { timeout: 10000 }, before);
    }
  }
  echo.push(...await page.evaluate(() => window.echoes));
  echoRendered.push(...await page.evaluate(() => window.rendered));
  await page.close();

  // A paste of 1 MB at the menu: from the paste to the last of its keys taken.
  const pasted = await openPage(browser, url);
  await pasted.page.waitForFunction(() => window.yoji.terminal.buffer.active.getLine(14)
    .translateToString(true).includes('作業番号'), { timeout: 10000 });
  pasteMs = await pasted.page.evaluate(() => new Promise((resolve) => {
    const data = new DataTransfer();
    data.setData('text/plain', 'x'.repeat(1 << 20));
    const t0 = performance.now();
    document.querySelector('.xterm textarea').dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    const poll = () => (window.yoji.keysWaiting() === 0 ? resolve(performance.now() - t0) : setTimeout(poll, 20));
    poll();
  }));

  for (let i = 0; i < batchRuns; ++i) {
    nativeBatch.push(nativeBatchMs(classList));
    const timed = await pageBatchMs(browser, url, classList);
    pageBatch.push(timed.shown);
    pageBatchJudged.push(timed.judged);
  }
} finally {
  await browser.close();
  rmSync(dir, { recursive: true, force: true });
}

const pageBytes = statSync(pageFile).size;
const programBytes = statSync(program).size;
const gzipped = (file) => gzipSync(readFileSync(file), { level: 9 }).length;
const row = (name, web, nat, unit) => {
  const ratio = (web / nat).toFixed(2);
  console.log(`${name.padEnd(34)} ${`${web.toFixed(unit === 'bytes' ? 0 : 2)} ${unit}`.padStart(16)}` +
    `  ${`${nat.toFixed(unit === 'bytes' ? 0 : 3)} ${unit}`.padStart(16)}  ${ratio.padStart(7)}`);
};
console.log(`== The web page against the native program (${runs} runs; medians)`);
console.log(`${'Figure'.padEnd(34)} ${'page'.padStart(16)}  ${'native (pty)'.padStart(16)}  ${'ratio'.padStart(7)}`);
row('Size (page; program file)', pageBytes, programBytes, 'bytes');
row('Size, gzip -9', gzipped(pageFile), gzipped(program), 'bytes');
row('Start to the first screen', median(firstScreen), native.first_screen_ms, 'ms');
row('Key to its echo', median(echo), native.key_to_echo_ms, 'ms');
console.log(`== The page against a plain page of the same xterm.js writing the same menu (${runs} runs; medians)`);
console.log(`${'Figure'.padEnd(34)} ${'page'.padStart(16)}  ${'plain page'.padStart(16)}  ${'ratio'.padStart(7)}`);
row('Start to the first screen', median(firstScreen), median(plainFirstScreen), 'ms');
row('The plain page with the frame', median(framedFirstScreen), median(plainFirstScreen), 'ms');
console.log(`${'Key to its rendered echo'.padEnd(34)} ${`${median(echoRendered).toFixed(2)} ms`.padStart(16)}`);
console.log(`${'A paste of 1 MB at the menu'.padEnd(34)} ${`${pasteMs.toFixed(0)} ms`.padStart(16)}`);
console.log(`== A class list of 100,000 rows: the page's file input against native yoji-judge (${batchRuns} runs; medians)`);
console.log(`${'Figure'.padEnd(34)} ${'page'.padStart(16)}  ${'yoji-judge'.padStart(16)}  ${'ratio'.padStart(7)}  goal`);
const batchRow = (name, web) => console.log(`${name.padEnd(34)} ${`${web.toFixed(0)} ms`.padStart(16)}  ` +
  `${`${median(nativeBatch).toFixed(0)} ms`.padStart(16)}  ${(web / median(nativeBatch)).toFixed(1).padStart(7)}  <= 3.0`);
batchRow('Judged (the status line)', median(pageBatchJudged));
batchRow('Judged and shown (save enabled)', median(pageBatch));

// The section of bench/RESULTS.md: each figure beside its goal.
const FIRST_SCREEN_GOAL = 1.15;
const BATCH_GOAL = 3;
// Returns the goal column of a figure that should be at most goal times its baseline.
const atMost = (value, goal) => `at most ${goal}x (${value <= goal ? 'met' : 'not met'})`;
// Returns what git prints for args in this tree, or 'unknown'.
const git = (...args) => {
  try {
    return execFileSync('git', ['-C', here, ...args], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
  } catch {
    return 'unknown';
  }
};
// Returns what uname prints for flag.
const uname = (flag) => execFileSync('uname', [flag], { encoding: 'utf8' }).trim();
const firstRatio = median(firstScreen) / median(plainFirstScreen);
const judgedRatio = median(pageBatchJudged) / median(nativeBatch);
const shownRatio = median(pageBatch) / median(nativeBatch);
// Returns value as milliseconds with digits decimals.
const ms = (value, digits = 1) => `${value.toFixed(digits)} ms`;
const section = [
  '## The web page',
  '',
  `Written by \`web/bench.mjs\` (make web-bench) on ${new Date().toISOString().slice(0, 16).replace('T', ' ')} UTC, ` +
    `at commit ${git('rev-parse', '--short', 'HEAD')}.`,
  '',
  `- Machine: ${uname('-s')} ${uname('-r')} ${uname('-m')}; ${cpus()[0]?.model ?? 'unknown CPU'}; ${cpus().length} cores; ` +
    `load average at the start ${loadAtStart}; headless Chromium from file://, offline, a window of 1000x900`,
  `- The page and the plain page (the same xterm.js build and options writing the same menu bytes) are opened in turn, ` +
    `${runs} times each; each figure is the median. The class list: ${batchRuns} runs, in turn with native yoji-judge.`,
  '',
  '| Figure | Value | Goal |',
  '| --- | --- | --- |',
  `| First screen, the page to the plain page | ${firstRatio.toFixed(2)}x (${ms(median(firstScreen))} to ` +
    `${ms(median(plainFirstScreen))}) | ${atMost(Number(firstRatio.toFixed(2)), FIRST_SCREEN_GOAL)} |`,
  `| First screen, the plain page with the page's heading and keypad as static HTML, to the plain page | ` +
    `${(median(framedFirstScreen) / median(plainFirstScreen)).toFixed(2)}x (${ms(median(framedFirstScreen))}) | for information |`,
  `| First screen, the native program on a pseudo-terminal | ${ms(native.first_screen_ms, 2)} | for information |`,
  `| A class list of 100,000 rows judged (the status line), to native yoji-judge | ${judgedRatio.toFixed(1)}x ` +
    `(${ms(median(pageBatchJudged), 0)} to ${ms(median(nativeBatch), 0)}) | ${atMost(Number(judgedRatio.toFixed(1)), BATCH_GOAL)} |`,
  `| The same, judged and shown (the save button enabled) | ${shownRatio.toFixed(1)}x (${ms(median(pageBatch), 0)}) | ` +
    `${atMost(Number(shownRatio.toFixed(1)), BATCH_GOAL)} |`,
  `| Size of the page; gzip -9 | ${pageBytes} bytes; ${gzipped(pageFile)} bytes (the native program ${programBytes} bytes) | ` +
    'for information |',
  `| Key to its echo, parsed; rendered | ${ms(median(echo), 2)}; ${ms(median(echoRendered), 2)} ` +
    `(the native program ${ms(native.key_to_echo_ms, 3)}) | for information |`,
  `| A paste of 1 MB at the menu, to its last key taken | ${ms(pasteMs, 0)} | for information |`,
  '',
].join('\n');
// Returns the text of RESULTS.md with its section "## The web page" (up to
// the next "## " heading) replaced by section, or section added at its end.
function withSection(results, section) {
  const at = results.search(/^## The web page$/m);
  let kept = results;
  if (at >= 0) {
    const next = results.slice(at + 1).search(/^## /m);
    kept = results.slice(0, at) + (next < 0 ? '' : results.slice(at + 1 + next));
  }
  return `${kept.replace(/\n*$/, '\n')}\n${section}`;
}
const resultsFile = join(here, '..', 'bench', 'RESULTS.md');
writeFileSync(resultsFile, withSection(existsSync(resultsFile) ? readFileSync(resultsFile, 'utf8') : '# Benchmark results\n',
  section));
console.log(`(written to ${resultsFile}, section "The web page")`);

// SPDX-License-Identifier: MIT
// The page's figures, each set against the native program on a
// pseudo-terminal measured in the same run (web/native_pty.py): the size of
// the page, the time from opening it to the first screen in headless
// Chromium, and the time from a key to its echo. Figures only: it never
// fails on a time.
//
//   node web/bench.mjs build-web/yoji-hantei.html build/bin/yoji-hantei [RUNS]
import { execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

import { launch, openPage } from './test/chromium.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const [pageFile, program, runsText] = process.argv.slice(2);
if (!program) {
  process.stderr.write('usage: node bench.mjs PAGE.HTML NATIVE-PROGRAM [RUNS]\n');
  process.exit(2);
}
const runs = Number(runsText ?? 20);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const url = pathToFileURL(pageFile).href;

const native = JSON.parse(execFileSync('python3', [join(here, 'native_pty.py'), program, String(runs)]));

const browser = await launch();
const firstScreen = [];
const echo = [];
try {
  for (let i = 0; i < runs; ++i) {
    const { page } = await openPage(browser, url);
    const mark = await page.waitForFunction(
      () => performance.getEntriesByName('yoji-first-screen')[0]?.startTime, { timeout: 10000 });
    firstScreen.push(await mark.jsonValue());
    await page.close();
  }
  // Key to echo: from the key's event in the page to the end of the parsing
  // of the program's answer by the terminal.
  const { page } = await openPage(browser, url);
  await page.keyboard.press('2');
  await page.waitForFunction(() => window.yoji.terminal.buffer.active.getLine(13)
    .translateToString(true).includes('性別'), { timeout: 10000 });
  await page.evaluate(() => {
    window.echoes = [];
    let typed = 0;
    document.addEventListener('keydown', (e) => { typed = e.timeStamp; }, true);
    window.yoji.terminal.onWriteParsed(() => {
      if (typed) window.echoes.push(performance.now() - typed);
      typed = 0;
    });
  });
  for (let i = 0; i < runs * 5; ++i) {
    for (const key of ['1', 'Backspace']) {
      const before = await page.evaluate(() => window.echoes.length);
      await page.keyboard.press(key);
      await page.waitForFunction((n) => window.echoes.length > n, { timeout: 10000 }, before);
    }
  }
  echo.push(...await page.evaluate(() => window.echoes));
} finally {
  await browser.close();
}

const pageBytes = statSync(pageFile).size;
const programBytes = statSync(program).size;
const gzipped = (file) => gzipSync(readFileSync(file), { level: 9 }).length;
const row = (name, web, nat, unit) => {
  const ratio = (web / nat).toFixed(1);
  console.log(`${name.padEnd(34)} ${`${web.toFixed(unit === 'bytes' ? 0 : 2)} ${unit}`.padStart(16)}` +
    `  ${`${nat.toFixed(unit === 'bytes' ? 0 : 3)} ${unit}`.padStart(16)}  ${ratio.padStart(7)}`);
};
console.log(`== The web page against the native program (${runs} runs; medians)`);
console.log(`${'Figure'.padEnd(34)} ${'page'.padStart(16)}  ${'native (pty)'.padStart(16)}  ${'ratio'.padStart(7)}`);
row('Size (page; program file)', pageBytes, programBytes, 'bytes');
row('Size, gzip -9', gzipped(pageFile), gzipped(program), 'bytes');
row('Start to the first screen', median(firstScreen), native.first_screen_ms, 'ms');
row('Key to its echo', median(echo), native.key_to_echo_ms, 'ms');

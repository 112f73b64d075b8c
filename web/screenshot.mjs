// SPDX-License-Identifier: MIT
// Takes the README's screenshot: the page in headless Chromium after a run
// of the keypad to a result (a child far too heavy, with the call for a
// medical examination): the whole window of a laptop, the heading, the
// screen, the keypad and the notes.
//
//   node web/screenshot.mjs build-web/yoji-hantei.html web/result.png
import { pathToFileURL } from 'node:url';

import { launch, openPage } from './test/chromium.mjs';

if (process.argv.length !== 4) {
  process.stderr.write('usage: node screenshot.mjs PAGE.HTML OUT.PNG\n');
  process.exit(2);
}
const [pageFile, out] = process.argv.slice(2);
const browser = await launch();
try {
  const { page } = await openPage(browser, pathToFileURL(pageFile).href,
    { width: 1280, height: 800, deviceScaleFactor: 1 });
  const text = () => page.evaluate(() => {
    const b = window.yoji.terminal.buffer.active;
    let t = '';
    for (let y = 0; y < 24; ++y) t += b.getLine(y).translateToString(true) + '\n';
    return t;
  });
  const waitFor = (words) => page.waitForFunction((w) => {
    const b = window.yoji.terminal.buffer.active;
    for (let y = 0; y < 24; ++y) if (b.getLine(y).translateToString(true).includes(w)) return true;
    return false;
  }, { timeout: 10000 }, words);
  const press = async (keys) => {
    for (const key of keys) await page.click(`#keypad button[data-key="${key}"]`);
  };
  await waitFor('作業番号');
  await press(['2']);
  await waitFor('性別');
  await press(['1', 'Return', '3', 'Return', '1', '1', '6', '.', '0', 'Return']);
  await waitFor('体重は');
  await press(['2', '6', '.', '7', 'Return']);
  await waitFor('判定をいたします');
  await press(['Return']);
  await waitFor('[男の子');
  await press(['Return']);
  await waitFor('医療機関');
  // The result's bell flashes the screen: the picture is taken after it.
  await page.waitForFunction(() => !document.getElementById('screen').classList.contains('flash'));
  await page.screenshot({ path: out });
  process.stdout.write(`${out}: the result screen\n${await text()}`.replace(/\n+$/, '\n'));
} finally {
  await browser.close();
}

// SPDX-License-Identifier: MIT
// Headless Chromium for the page's tests and figures, started as this
// machine needs it, and the page opened in it offline.
import { existsSync } from 'node:fs';
import { delimiter, join } from 'node:path';

import puppeteer from 'puppeteer-core';

// Returns the browser to run: CHROMIUM, or the first chromium on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      if (existsSync(join(dir, name))) return join(dir, name);
    }
  }
  throw new Error('no chromium on PATH (tools/install-deps web installs it); or set CHROMIUM');
}

// Starts headless Chromium as this machine needs it: no background
// connections, and without the sandbox only when running as root, where
// Chromium will not start with it.
export function launch() {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: findChromium(), headless: true, args });
}

// Opens the page offline, in a window of 1000x900 or of viewport (puppeteer's
// setViewport options), in the browser or in one of its contexts; returns it
// with the list of what it asked the network for and the errors it logged.
export async function openPage(browser, url, viewport = { width: 1000, height: 900 }, context = browser) {
  const page = await context.newPage();
  const requests = [];
  const errors = [];
  page.on('request', (r) => requests.push(r.url()));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport(viewport);
  await page.setOfflineMode(true);
  await page.goto(url);
  return { page, requests, errors };
}

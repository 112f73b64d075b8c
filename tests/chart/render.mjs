// SPDX-License-Identifier: MIT
// Renders an SVG document in headless Chromium at scale 1, saves the PNG,
// and prints the colour of each pixel asked for, one "x y #RRGGBB" a line.
// Usage: node render.mjs WEB_DIR FILE.svg OUT.png [X,Y ...]
import { readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [webDir, svgPath, pngPath, ...pixels] = process.argv.slice(2);
const { launch } = await import(pathToFileURL(join(resolve(webDir), 'test', 'chromium.mjs')));

const svg = readFileSync(svgPath, 'utf8');
const width = Number(/<svg[^>]* width="(\d+)"/.exec(svg)[1]);
const height = Number(/<svg[^>]* height="(\d+)"/.exec(svg)[1]);

const browser = await launch();
try {
  const page = await browser.newPage();
  const requests = [];
  page.on('request', (r) => { if (!r.url().startsWith('file:')) requests.push(r.url()); });
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  await page.setOfflineMode(true);
  await page.goto(pathToFileURL(resolve(svgPath)).href, { waitUntil: 'load' });
  const png = await page.screenshot({ type: 'png', clip: { x: 0, y: 0, width, height } });
  writeFileSync(pngPath, png);
  if (requests.length > 0) throw new Error(`the chart asked the network for ${requests.join(' ')}`);

  // The screenshot's pixels, read back through a canvas on a blank page.
  const reader = await browser.newPage();
  const colours = await reader.evaluate(async (data, wanted) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return wanted.map(([x, y]) => {
      const [r, g, b] = context.getImageData(x, y, 1, 1).data;
      return '#' + [r, g, b].map((v) => v.toString(16).padStart(2, '0').toUpperCase()).join('');
    });
  }, Buffer.from(png).toString('base64'), pixels.map((p) => p.split(',').map(Number)));
  pixels.forEach((p, i) => console.log(`${p.replace(',', ' ')} ${colours[i]}`));
} finally {
  await browser.close();
}

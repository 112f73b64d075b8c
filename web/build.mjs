// SPDX-License-Identifier: MIT
// Builds the one-file page: page.html with xterm.js, its style sheet, the
// program (emscripten's yoji-hantei.js, the module inside), the page tools
// (yoji-tools.js, likewise) and the page's scripts (card.js, classlist.js,
// output.js, layout.js, page.js) inlined, and a
// Content-Security-Policy that lets only that one script run and forbids
// every connection.
//
//   node web/build.mjs build-web/yoji-hantei.js build-web/yoji-tools.js build-web/yoji-hantei.html
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
const read = (path) => readFileSync(path, 'utf8');

if (process.argv.length !== 5) {
  process.stderr.write('usage: node build.mjs YOJI-HANTEI.JS YOJI-TOOLS.JS PAGE.HTML\n');
  process.exit(2);
}
const [moduleFile, toolsFile, pageFile] = process.argv.slice(2);

const xtermDir = dirname(dirname(require.resolve('@xterm/xterm')));
// The ES-module build (smaller than the UMD one), its one export made the
// value of a function around it, so that it runs in the page's one classic script.
const xtermModule = read(join(xtermDir, 'lib', 'xterm.mjs')).replace(/\n\/\/# sourceMappingURL=.*\s*$/, '\n');
const exported = /export\s*\{\s*([\w$]+)\s+as\s+Terminal\s*\};?\s*$/.exec(xtermModule);
if (!exported) throw new Error('xterm.mjs does not end in its export of Terminal');
const xterm = [
  'var Terminal = (function () {',
  "  'use strict';",
  xtermModule.slice(0, exported.index),
  `  return ${exported[1]};`,
  '})();',
].join('\n');
const xtermLicence = read(join(xtermDir, 'LICENSE'));
const xtermVersion = JSON.parse(read(join(xtermDir, 'package.json'))).version;

// Each module's WebAssembly, taken out of it as base64 into a data block of
// its own (not a script that runs: the browser reads it faster than a string
// in the script), which the page compiles and hands to the module
// (instantiateWasm). The modules keep no fetch in their scope. The program's
// (#yoji-wasm) comes before the page's script, which needs it for the first
// screen; the page tools' (#yoji-tools-wasm, the card's and the class
// list's) after it, so that the browser reads it only once the script has run.
const DATA_URI = 'data:application/octet-stream;base64,';
const WASM_MAGIC = 'AGFzbQ'; // "\0asm", in base64
// Returns the base64 WebAssembly of the emscripten module in file, and its
// script without it, as the value of a function that defines name.
function splitModule(file, name) {
  const text = read(file);
  const at = text.indexOf(DATA_URI + WASM_MAGIC) + DATA_URI.length;
  const end = text.indexOf('"', at);
  if (at < DATA_URI.length || text.indexOf(DATA_URI + WASM_MAGIC, end) >= 0) {
    throw new Error(`${file} has not one embedded module`);
  }
  const script = [
    `var ${name} = (function () {`,
    '  var fetch;',
    text.slice(0, at) + text.slice(end),
    `  return ${name};`,
    '})();',
  ].join('\n');
  return { wasm: text.slice(at, end), script };
}
const program = splitModule(moduleFile, 'createYoji');
const tools = splitModule(toolsFile, 'createYojiTools');

const script = [
  `/* xterm.js ${xtermVersion}\n${xtermLicence.replace(/\*\//g, '* /')}\n*/`,
  xterm,
  '/* yoji-hantei, compiled to WebAssembly */',
  program.script,
  '/* the page tools (the card and the class list), compiled to WebAssembly */',
  tools.script,
  // The result card and the class list before page.js, which tells the card.
  ...['card.js', 'classlist.js', 'output.js', 'layout.js', 'page.js'].map((name) =>
    read(join(here, name))),
].join('\n');
const style = [read(join(xtermDir, 'css', 'xterm.css')), read(join(here, 'page.css')),
  read(join(here, 'card.css'))].join('\n');

for (const [name, text] of [['script', script], ['style', style]]) {
  if (/<\/(script|style)/i.test(text)) throw new Error(`the ${name} would end its element early`);
}

// The page is ASCII alone: the browser then decodes it, and parses its HTML
// and its script, as one-byte text, which takes less time than text with a
// single character beyond ASCII. Each such character (the Japanese texts)
// becomes an escape of its kind: \uXXXX in the script (UTF-16 code units, as
// the script's strings hold them), \XXXXXX in the style, &#xX; in the HTML.
const NON_ASCII = /[^\x00-\x7f]/g;
const asciiScript = (text) => text.replace(NON_ASCII, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
const asciiStyle = (text) => text.replace(/[^\x00-\x7f]/gu,
  (c) => `\\${c.codePointAt(0).toString(16).padStart(6, '0')}`);
const asciiHtml = (text) => text.replace(/[^\x00-\x7f]/gu, (c) => `&#x${c.codePointAt(0).toString(16)};`);

const pageScript = asciiScript(script);
const hash = createHash('sha256').update(pageScript, 'utf8').digest('base64');
const csp = [
  "default-src 'none'",
  `script-src 'sha256-${hash}' 'wasm-unsafe-eval'`,
  // xterm.js sets its colours and sizes in style elements it makes itself.
  "style-src 'unsafe-inline'",
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

// Replaced by hand, not with String.replace, whose patterns ($&, $1) may
// stand in the inlined code.
const fill = (template, name, value) => {
  const parts = template.split(name);
  if (parts.length !== 2) throw new Error(`page.html has ${parts.length - 1} of ${name}`);
  return parts[0] + value + parts[1];
};
let page = asciiHtml(read(join(here, 'page.html')));
page = fill(page, '@CSP@', csp);
page = fill(page, '@STYLE@', asciiStyle(style));
page = fill(page, '@WASM@', program.wasm);
page = fill(page, '@TOOLS_WASM@', tools.wasm);
page = fill(page, '@SCRIPT@', pageScript);
if (/[^\x00-\x7f]/.test(page)) throw new Error('the page is not ASCII alone');
writeFileSync(pageFile, page);
process.stdout.write(`${pageFile}: ${Buffer.byteLength(page)} bytes\n`);

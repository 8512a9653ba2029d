// lspcolor's pages as Chromium parses and renders them: the text a reader
// sees must be the source text, and each character must have the colour
// that its kind of token is meant to have.
//
// Needs Chromium (on PATH, or named by CHROMIUM) and `npm ci` in this
// folder; without them the suite says it is skipped and why. LSPCOLOR names
// the program (default ../../build/lspcolor), LSPCOLOR_CORPUS_DIR a folder
// of real .lsp files to check as well (default ../../../shared/corpus).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { createServer } from 'node:http';

import { browserSetup, launchBrowser, screenshotPath } from './support.mjs';
import { commandEnvironment } from '../support/command_environment.mjs';
import { lspFilesUnder } from '../support/corpus.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const program = process.env.LSPCOLOR ?? join(root, 'build/lspcolor');
const corpusDir = process.env.LSPCOLOR_CORPUS_DIR ?? resolve(root, '../shared/corpus');

const { browserPath, playwright, skipReason } = await browserSetup(program);
if (skipReason) console.log(`browser suite skipped: ${skipReason}`);

// What a browser must show for a file's bytes: the text up to its first
// NUL (and before a final end-of-file mark), split at line feeds, a CR right before a line feed dropped, each line
// followed by a line feed. Returned as bytes; the page decodes them (see
// shownAndExpected).
function expectedBytes(bytes) {
  const nul = bytes.indexOf(0);
  let text = nul < 0 ? bytes : bytes.subarray(0, nul);
  // A DOS end-of-file mark that only line ends and further marks follow
  // ends the text too.
  const mark = /\x1a(?:\r\n|\n|\x1a)*$/.exec(Buffer.from(text).toString('latin1'));
  if (mark) text = text.subarray(0, mark.index);
  const lines = [];
  let start = 0;
  while (start < text.length) {
    const lineFeed = text.indexOf(0x0a, start);
    const end = lineFeed < 0 ? text.length : lineFeed;
    const cut = lineFeed >= 0 && end > start && text[end - 1] === 0x0d ? end - 1 : end;
    lines.push(text.subarray(start, cut), Buffer.from('\n'));
    start = lineFeed < 0 ? text.length : lineFeed + 1;
  }
  return Buffer.concat(lines);
}

// In the page: the PRE's text, and the expected bytes decoded with the
// page's own character set by the browser's own decoder (keeping a byte
// order mark as the parser does inside a document), with every CR and CR LF
// then made a line feed as the HTML parser makes them.
const shownAndExpectedScript = (base64) => {
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const decoded = new TextDecoder(document.characterSet, { ignoreBOM: true }).decode(bytes);
  return {
    text: document.querySelector('pre').textContent,
    expected: decoded.replace(/\r\n?/g, '\n'),
    characterSet: document.characterSet,
  };
};

// One letter per character of the PRE, by computed style, line by line.
const maskScript = () => {
  const letterFor = (style) => {
    const bold = Number(style.fontWeight) >= 700;
    const italic = style.fontStyle === 'italic';
    switch (style.color) {
      case 'rgb(0, 0, 255)': return bold && !italic ? 'K' : '?';
      case 'rgb(0, 128, 0)': return italic && !bold ? 'C' : '?';
      case 'rgb(255, 0, 0)': return !bold && !italic ? 'S' : '?';
      case 'rgb(128, 0, 128)': return !bold && !italic ? 'N' : '?';
      case 'rgb(128, 0, 0)': return !bold && !italic ? 'O' : '?';
      case 'rgb(0, 0, 0)': return !bold && !italic ? '.' : '?';
      default: return '?';
    }
  };
  const pre = document.querySelector('pre');
  const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
  let mask = '';
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const letter = letterFor(getComputedStyle(node.parentElement));
    for (const char of node.data) mask += char === '\n' ? '\n' : letter;
  }
  return mask.split('\n').slice(0, -1);
};

describe('pages in Chromium', { skip: skipReason }, () => {
  let browser;
  let tab;
  let work;

  before(async () => {
    work = mkdtempSync(join(tmpdir(), 'lspcolor-browser-'));
    browser = await launchBrowser(playwright, 'chromium', browserPath);
    tab = await browser.newPage();
  });

  after(async () => {
    await browser?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  // Converts `source` (a file of the test's own, or a path) and opens the
  // page in the one tab; returns the bytes converted. `modified` fixes the
  // page file's time, which the page shows.
  async function openPage(name, source, { cwd = work, modified } = {}) {
    let sourcePath = source;
    if (Buffer.isBuffer(source)) {
      sourcePath = join(work, name);
      writeFileSync(sourcePath, source);
    }
    const page = execFileSync(program, [sourcePath], { cwd, maxBuffer: 1 << 30, env: { LSPCOLOR_TRACE: 'off' } });
    const pagePath = join(work, 'page.html');
    writeFileSync(pagePath, page);
    if (modified) utimesSync(pagePath, modified, modified);
    await tab.goto(pathToFileURL(pagePath).href, { waitUntil: 'domcontentloaded' });
    return readFileSync(resolve(cwd, sourcePath));
  }

  async function shownAndExpected(bytes) {
    return tab.evaluate(shownAndExpectedScript, expectedBytes(bytes).toString('base64'));
  }

  // Empty when the texts agree; otherwise the first line that differs.
  function textDifference(fixture, expected, actual) {
    if (expected === actual) return '';
    const expectedLines = expected.split('\n');
    const actualLines = actual.split('\n');
    const line = expectedLines.findIndex((text, n) => text !== actualLines[n]);
    return `${fixture}: line ${line + 1} differs\n  expected: ${JSON.stringify(expectedLines[line])}\n` +
      `  actual:   ${JSON.stringify(actualLines[line])}`;
  }

  function assertSameText(fixture, expected, actual) {
    const difference = textDifference(fixture, expected, actual);
    if (difference) assert.fail(difference);
  }

  const crlf = (lines) => Buffer.from(lines.map((line) => line + '\r\n').join(''), 'latin1');

  it('colours every kind of token as meant', async () => {
    // Each fixture line with the mask it must show: K keyword or hash
    // (blue bold), C comment (green italic), S string (red), N number
    // (purple), O operator (maroon), . plain.
    const rows = [
      ['(defun c:demo (/ x) ; hi', 'OKKKKK........O...O.CCCC'], // keyword, comment after code
      ['  (setq x 12 y 3.5)', '..OKKKK...NN...N.NO'], // numbers; "." is plain
      ['  (princ "a<b & c', '..OKKKKK.SSSSSSSS'], // entities inside a string that goes on
      ['d") #', 'SSO.K'], // the string closes; the hash sign
      ['  (if (>= x 0) (1+ x))', '..OKK.OOO...NO.ONO..OO'], // operators, ">" as an entity
      ['(princ "open', 'OKKKKK.SSSSS'], // the page ends with this string still open
    ];
    const bytes = await openPage('colours.lsp', crlf(rows.map(([line]) => line)));
    const { text, expected } = await shownAndExpected(bytes);
    assertSameText('colours.lsp', expected, text);
    const masks = await tab.evaluate(maskScript);
    rows.forEach(([line, expected], n) => {
      assert.equal(masks[n], expected, `colours.lsp line ${n + 1} ${JSON.stringify(line)}: expected mask ` +
        `${expected}, actual ${masks[n]}`);
    });
  });

  it('shows the text whatever the line ends and 8-bit bytes', async () => {
    const fixtures = [
      // name, bytes, the character set Chromium must pick
      ['lone-e9.lsp', Buffer.from('(princ "caf\xE9")\r\n; \xE9t\xE9\r\n', 'latin1'), 'windows-1252'],
      ['utf8.lsp', Buffer.from('(princ "caf\u00e9 \u00e9t\u00e9 na\u00efve")\n; \u00fcber\n'), 'UTF-8'],
      ['line-ends.lsp', Buffer.from('bare (lf)\nlone\rcr\r\n\r\nlast (no end)', 'latin1'), 'windows-1252'],
      ['lf-cr.lsp', Buffer.from('ab\n\rcd\n\r', 'latin1'), 'windows-1252'],
      ['nul.lsp', Buffer.from('(princ)\r\n\0(hidden)\r\n', 'latin1'), 'windows-1252'],
      ['dos-eof.lsp', Buffer.from('(princ)\r\n\x1A', 'latin1'), 'windows-1252'],
    ];
    for (const [name, bytes, expectedSet] of fixtures) {
      await openPage(name, bytes);
      const { text, expected, characterSet } = await shownAndExpected(bytes);
      assert.equal(characterSet, expectedSet, `${name}: character set`);
      assertSameText(name, expected, text);
    }
  });

  // Published: a server that sends text/html without a character set, as
  // python's http.server, Apache and nginx do by default. Without the
  // setting, a UTF-8 page is garbled there; with it, every letter stays.
  it('keeps the letters of UTF-8 and windows-1252 pages served without a charset, when asked', async () => {
    const pages = new Map();
    const server = createServer((request, response) => {
      const page = pages.get(request.url);
      if (!page) return response.writeHead(404).end();
      response.writeHead(200, { 'Content-Type': 'text/html' }).end(page);
    });
    await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
    const origin = `http://127.0.0.1:${server.address().port}`;
    try {
      const sources = {
        utf8: ['utf-8', Buffer.from('(setq s "r\u00e9sultat") ; caf\u00e9, na\u00efve, \u20ac\r\n(princ "\u00fcber")\r\n')],
        latin1: ['windows-1252', Buffer.from('(setq s "r\xe9sultat") ; caf\xe9, na\xefve, \x80\r\n(princ "\xfcber")\r\n', 'latin1')],
      };
      const shown = async (name, charset) => {
        const [set, bytes] = sources[name];
        writeFileSync(join(work, `${name}.lsp`), bytes);
        const env = commandEnvironment({ charset });
        pages.set(`/${name}-${charset}.html`, execFileSync(program, [`${name}.lsp`], { cwd: work, env }));
        await tab.goto(`${origin}/${name}-${charset}.html`, { waitUntil: 'domcontentloaded' });
        // The source decoded by the browser's own decoder for its set.
        return tab.evaluate(([base64, label]) => ({
          text: document.querySelector('pre').innerText,
          expected: new TextDecoder(label).decode(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)))
            .replace(/\r\n/g, '\n'),
        }), [bytes.toString('base64'), set]);
      };
      for (const [name, charset] of [['utf8', 'auto'], ['utf8', 'utf-8'], ['latin1', 'windows-1252']]) {
        const { text, expected } = await shown(name, charset);
        assertSameText(`${name} with LSPCOLOR_CHARSET=${charset}`, expected.trimEnd(), text.trimEnd());
      }
      const garbled = await shown('utf8', '');
      assert.notEqual(garbled.text.trimEnd(), garbled.expected.trimEnd(), 'the server must send no charset of its own');
    } finally {
      server.close();
    }
  });

  // A name in UTF-8 beside a text in another set: with a charset setting,
  // title and heading read as the name whether the page declares its set or
  // is left to the browser's detection, served without a charset.
  it('shows a name beyond ASCII as the name, declared or not, once a charset is set', async () => {
    const pages = new Map();
    const server = createServer((request, response) => {
      const page = pages.get(decodeURIComponent(request.url));
      if (!page) return response.writeHead(404).end();
      response.writeHead(200, { 'Content-Type': 'text/html' }).end(page);
    });
    await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
    const origin = `http://127.0.0.1:${server.address().port}`;
    try {
      const gbk = Buffer.from('(princ "\xc5\xfa\xc1\xbf\xb8\xc4\xd7\xd6\xb8\xdf") ; \xc5\xfa\xc1\xbf\r\n', 'latin1');
      const french = Buffer.from('(princ "Personnalis\xe9 \xe0 la carte, d\xe9j\xe0 fait") ; r\xe9sultat\r\n', 'latin1');
      const utf8 = Buffer.from('(princ "\u6279\u91cf") ; \u00e9\r\n');
      const cases = [
        ['chhtext-\u6279\u91cf\u6539\u5b57\u9ad8.lsp', gbk, 'gbk'],
        ['chhtext-\u6279\u91cf\u6539\u5b57\u9ad8.lsp', gbk, 'auto'],
        ['LispImportPersonnalis\u00e9.lsp', french, 'auto'],
        ['LispImportPersonnalis\u00e9.lsp', french, 'windows-1252'],
        ['caf\u00e9-\u6279.lsp', utf8, 'auto'],
        ['caf\u00e9-\u6279.lsp', utf8, 'UTF-8'],
      ];
      const shownName = async (name, bytes, charset, url) => {
        writeFileSync(join(work, name), bytes);
        pages.set(url, execFileSync(program, [name], { cwd: work, env: commandEnvironment({ charset }) }));
        await tab.goto(`${origin}${encodeURI(url)}`, { waitUntil: 'domcontentloaded' });
        return tab.evaluate(() => ({ title: document.title, heading: document.querySelector('h1').textContent,
          characterSet: document.characterSet }));
      };
      for (const [i, [name, bytes, charset]] of cases.entries()) {
        const shown = await shownName(name, bytes, charset, `/named-${i}.html`);
        assert.equal(shown.title, name, `${name} with ${charset} (${shown.characterSet})`);
        assert.equal(shown.heading, name, `${name} with ${charset} (${shown.characterSet})`);
      }
      // Without a setting the bytes stay as given: read in the text's set,
      // the UTF-8 name is garbled, as before.
      const [name, bytes] = cases[2];
      const unset = await shownName(name, bytes, '', '/unset.html');
      assert.notEqual(unset.title, name, `read as ${unset.characterSet}`);
    } finally {
      server.close();
    }
  });

  it('prints the last-modified line under the heading', async () => {
    await openPage('script.lsp', crlf(['(princ)']));
    const line = await tab.evaluate(() => {
      const heading = document.querySelector('center');
      let node = heading.nextSibling;
      let text = '';
      while (node && node.nodeName !== 'HR') {
        if (node.nodeName !== 'SCRIPT') text += node.textContent;
        node = node.nextSibling;
      }
      return text.trim();
    });
    assert.match(line, /^Last Modified: \d\d\/\d\d\/\d{4} \d\d:\d\d:\d\d$/);
  });

  it('makes the screenshot of the shipped example', async () => {
    // Run as a user would, so the title is the name as typed; a fixed time
    // keeps the picture the same from run to run.
    await openPage('gridlbl.lsp', 'gridlbl.lsp', { cwd: join(root, 'examples'), modified: new Date(2026, 0, 5, 9, 30) });
    const shot = screenshotPath('example.png');
    await tab.screenshot({ path: shot, fullPage: true });
    assert.ok(statSync(shot).size > 10000);
  });

  it('shows every real AutoLISP file as its text', { skip: !existsSync(corpusDir) && `no corpus at ${corpusDir}` },
    async () => {
      const files = lspFilesUnder(corpusDir);
      const differing = [];
      let characters = 0;
      for (const file of files) {
        const bytes = await openPage('corpus.lsp', file);
        const { text, expected, characterSet } = await shownAndExpected(bytes);
        characters += text.length;
        const difference = textDifference(`${file} (${characterSet})`, expected, text);
        if (difference) differing.push(difference);
      }
      console.log(`corpus: ${files.length} files, ${characters} characters, ${differing.length} differ`);
      if (differing.length > 0) assert.fail(differing.slice(0, 10).join('\n'));
    });
});

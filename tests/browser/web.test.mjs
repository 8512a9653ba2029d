// The web page in a browser, in both its forms (web/ of the WebAssembly
// build served over HTTP, and lspcolor-web.html opened from disk), used as a
// person would: files picked through the file input, a background typed in,
// settings chosen, the pages saved. Every saved page must be the page that
// `lspcolor NAME [BACKGROUND]` writes in that file's folder, byte for byte.
//
// Needs what page.test.mjs needs, and the WebAssembly build: LSPCOLOR_WASM_DIR
// (default ../../build-wasm/web) and LSPCOLOR_SINGLE_PAGE (default
// lspcolor-web.html beside that folder). LSPCOLOR_BROWSER=firefox runs it in
// Firefox instead of Chromium. Takes the screenshot web.png (web-firefox.png
// in Firefox; see screenshotPath).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { browserLabel, browserSetup, launchBrowser, screenshotPath } from './support.mjs';
import { charsetTexts, encodeIn } from './fixtures/charset_texts.mjs';
import { commandEnvironment } from '../support/command_environment.mjs';
import { lspFilesUnder } from '../support/corpus.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const program = process.env.LSPCOLOR ?? join(root, 'build/lspcolor');
const webDir = process.env.LSPCOLOR_WASM_DIR ?? join(root, 'build-wasm/web');
const singlePage = process.env.LSPCOLOR_SINGLE_PAGE ?? join(dirname(webDir), 'lspcolor-web.html');
const corpusDir = process.env.LSPCOLOR_CORPUS_DIR ?? resolve(root, '../shared/corpus');

const browserName = process.env.LSPCOLOR_BROWSER || 'chromium';
const { browserPath, playwright, skipReason } = await browserSetup(program, [
  [existsSync(join(webDir, 'lspcolor.wasm')), `no WebAssembly build at ${webDir}: build it first (see docs/web-page.md)`],
  [existsSync(singlePage), `no single-file page at ${singlePage}: build the WebAssembly build first`],
], browserName);
if (skipReason) console.log(`web page suite skipped: ${skipReason}`);

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
// null when the program takes `charset` as LSPCOLOR_CHARSET, else its
// words for why not (what its message says after "which is").
const programRefusal = (charset) => {
  try {
    execFileSync(program, ['gridlbl.lsp'], { cwd: join(root, 'examples'), env: commandEnvironment({ charset }), stdio: 'pipe' });
    return null;
  } catch (error) {
    return /, which is (.+)\n$/.exec(error.stderr.toString())?.[1] ?? `no refusal in: ${error.stderr}`;
  }
};
const programTakes = (charset) => programRefusal(charset) === null;
// The program's page, with the web page's settings as its environment.
const nativePage = (file, background, { charset = '', anyCase = false, blockComments = false, markup, palette, lineNumbers, syntax } = {}) =>
  execFileSync(program, background ? [basename(file), background] : [basename(file)], {
    cwd: dirname(file),
    env: commandEnvironment({ charset, keywords: anyCase ? 'any-case' : undefined,
      blockComments: blockComments ? 'on' : undefined, markup, palette,
      lineNumbers: lineNumbers === undefined ? undefined : lineNumbers ? 'on' : 'off', syntax }),
    maxBuffer: 1 << 30,
  });

// Serves the folder as any static server would, and nothing else. A test
// may set `moduleAnswer` on the server, an async function that is given
// each request for lspcolor.wasm before it is answered: it may delay the
// answer, or answer itself (and return true).
function serve(folder) {
  const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = createServer(async (request, response) => {
    const path = join(folder, decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (!path.startsWith(folder) || !existsSync(path) || statSync(path).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    if (basename(path) === 'lspcolor.wasm' && await server.moduleAnswer?.(response)) return;
    response.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream' });
    response.end(readFileSync(path));
  });
  return new Promise((ready) => server.listen(0, '127.0.0.1', () => ready(server)));
}

// Both forms of the page, through the same tests: the folder a server
// serves, and the one file that is opened from disk and may ask for
// nothing at all (its own address aside).
const forms = [
  { label: 'served from its folder', served: true },
  { label: 'as one file opened from disk', served: false },
];

for (const form of forms) describe(`the web page in ${browserLabel(browserName)}, ${form.label}`, { skip: skipReason }, () => {
  let server;  // serves the folder; the single file does not use it
  let browser;
  let context;
  let tab;
  let origin;
  let address;  // the page's own
  let work;
  const problems = [];  // console errors, page errors, requests it should not make, dialogs

  before(async () => {
    work = mkdtempSync(join(tmpdir(), 'lspcolor-web-'));
    server = await serve(resolve(webDir));
    origin = `http://127.0.0.1:${server.address().port}`;
    address = form.served ? `${origin}/index.html` : pathToFileURL(singlePage).href;
    browser = await launchBrowser(playwright, browserName, browserPath);
    context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1000, height: 900 } });
    context.on('request', (request) => {
      const url = request.url();
      const allowed = url.startsWith('blob:') || url.startsWith('data:') ||
        url.startsWith(`${pathToFileURL(work).href}/`) ||  // saved pages the tests open from disk
        (form.served ? url.startsWith(`${origin}/`) : url === address);
      if (!allowed) problems.push(`request it should not make: ${url}`);
    });
    tab = await context.newPage();
    tab.on('console', (message) => message.type() === 'error' && problems.push(`console: ${message.text()}`));
    // Firefox tells, as an error, of bytes that are no letter in the set a
    // preview is decoded in (the UTF-8 file name in an 8-bit page, a stray
    // byte): that is the saved page as it is, which the preview shows.
    const undecodable = /^The byte stream was erroneous according to the character encoding that was declared\./;
    tab.on('pageerror', (error) => undecodable.test(error.message) || problems.push(`page error: ${error.message}`));
    tab.on('dialog', (dialog) => {
      problems.push(`dialog: ${dialog.message()}`);
      dialog.dismiss();
    });
    await tab.goto(address);
  });

  after(async () => {
    await browser?.close();
    server?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  // Picks `files` through the file input and waits for every page. Returns,
  // in the files' order, what each entry shows: its note, and the SHA-256
  // of the bytes its save link holds (null when it failed).
  // The settings through the page's own controls.
  async function choose({ charset = '', anyCase = false, blockComments = false, markup = 'font', palette = 'auto', lineNumbers = false,
    syntax = 'classic' } = {}) {
    // The boxes that the AutoLISP reading has no use for are set in the classic one.
    await tab.selectOption('#syntax', 'classic');
    const listed = await tab.$$eval('#charset option', (options) => options.map((option) => option.value));
    await tab.selectOption('#charset', listed.includes(charset) ? charset : 'other');
    if (!listed.includes(charset)) await tab.fill('#charset-other', charset);
    await tab.setChecked('#any-case', anyCase);
    await tab.setChecked('#block-comments', blockComments);
    await tab.selectOption('#markup', markup);
    // A palette and line numbers are offered with class markup only.
    if (markup === 'class') {
      await tab.selectOption('#palette', palette);
      await tab.setChecked('#line-numbers', lineNumbers);
    }
    await tab.selectOption('#syntax', syntax);
  }

  async function convert(files, { background = '', timeout = 120000, settings } = {}) {
    await tab.evaluate(() => document.querySelector('#results').replaceChildren());
    await tab.fill('#background', background);
    await choose(settings);
    return pick(tab, files, timeout);
  }

  // Picks `files` in `page` as it stands (the entries already there stay,
  // but for those of a file picked again, which it replaces), and returns
  // what convert() does of every entry.
  async function pick(page, files, timeout = 120000) {
    const names = await page.$$eval('#results .entry h2', (headings) => headings.map((heading) => heading.textContent));
    const added = files.filter((file) => !names.includes(basename(file))).length;
    await page.setInputFiles('#files', files);
    await page.waitForFunction(
      (count) => document.querySelectorAll('#results .entry').length === count &&
        !document.querySelector('#results .entry.busy'),
      names.length + added, { timeout, polling: 50 });
    return shownEntries(page);
  }

  // What convert() returns of every entry `page` shows now.
  async function shownEntries(page) {
    const shown = await page.evaluate(async () => {
      const entries = [...document.querySelectorAll('#results .entry')];
      return Promise.all(entries.map(async (entry) => {
        const save = entry.querySelector('a.save');
        const note = entry.querySelector('.note').textContent;
        if (!save) return { note, hash: null };
        const bytes = await (await fetch(save.href)).arrayBuffer();
        const digest = await crypto.subtle.digest('SHA-256', bytes);
        const hash = [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
        return { note, hash, saveAs: save.download };
      }));
    });
    return shown.reverse();  // the newest entry stands first
  }

  it('shows the shipped example and saves it as the program writes it', async () => {
    const example = join(root, 'examples/gridlbl.lsp');
    const [shown] = await convert([example]);
    assert.equal(shown.hash, sha256(nativePage(example)));
    assert.equal(shown.saveAs, 'gridlbl.html');
    // Firefox driven through WebDriver BiDi reports no download of any link
    // (this page's or another's), so there the save is checked by the
    // link's bytes and name above.
    if (browserName === 'chromium') {
      const [download] = await Promise.all([tab.waitForEvent('download'), tab.click('#results a.save')]);
      assert.equal(download.suggestedFilename(), 'gridlbl.html');
      assert.ok(readFileSync(await download.path()).equals(nativePage(example)));
    }
    await tab.waitForTimeout(300);  // the frame's page is drawn
    await tab.screenshot({ path: screenshotPath(browserName === 'chromium' ? 'web.png' : `web-${browserName}.png`) });
  });

  it('escapes a name that is markup and passes the background on, as the program does', async () => {
    const markup = join(work, '<img src=x onerror=alert(1)>.lsp');
    writeFileSync(markup, '(princ "x")\r\n');
    const background = '"><script>alert(2)</script> paper.gif';
    const [shown] = await convert([markup], { background });
    assert.equal(shown.hash, sha256(nativePage(markup, background)));
  });

  it('converts a file that is not .lsp and says so', async () => {
    const notes = join(work, 'notes.txt');
    writeFileSync(notes, Buffer.from([0x28, 0x63, 0x61, 0x72, 0x20, 0xe9, 0x29, 0x0a]));  // (car é) in Latin-1
    const [shown] = await convert([notes]);
    assert.match(shown.note, /Not an \.lsp file/);
    assert.equal(shown.hash, sha256(nativePage(notes)));
  });

  it('converts a 20 MB file, busy meanwhile', async () => {
    const example = readFileSync(join(root, 'examples/gridlbl.lsp'));
    const big = join(work, 'big.lsp');
    writeFileSync(big, Buffer.concat(Array(Math.ceil((20 << 20) / example.length)).fill(example)));
    await tab.evaluate(() => document.querySelector('#results').replaceChildren());
    await tab.setInputFiles('#files', [big]);
    await tab.waitForSelector('#busy:not([hidden])', { timeout: 10000 });
    await tab.waitForFunction(() => document.querySelector('#results .entry a.save'), null, { timeout: 120000 });
    const hash = await tab.evaluate(async () => {
      const bytes = await (await fetch(document.querySelector('#results a.save').href)).arrayBuffer();
      const digest = await crypto.subtle.digest('SHA-256', bytes);
      return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
    });
    assert.equal(hash, sha256(nativePage(big)));
    assert.ok(await tab.isHidden('#busy'));
  });

  it('says so when a file is too large for the module, and goes on working', async () => {
    const huge = join(work, 'huge.lsp');
    writeFileSync(huge, Buffer.alloc(60 << 20, 0x23));  // 60 MB of "#", 37 bytes of markup each
    const example = join(root, 'examples/gridlbl.lsp');
    const [tooLarge, after] = await convert([huge, example]);
    assert.equal(tooLarge.hash, null);
    assert.match(tooLarge.note, /could make a page larger than this browser gives the converter/);
    assert.equal(after.hash, sha256(nativePage(example)));
    rmSync(huge);
  });

  // Outside Chromium the corpus goes through one form, the single file:
  // the page's code is the same in both, what differs is the browser.
  const corpusSkip = !existsSync(corpusDir) ? `no corpus at ${corpusDir}`
    : browserName !== 'chromium' && form.served ? `in ${browserLabel(browserName)}, through the single file only` : false;
  it('saves every real AutoLISP file as the program writes it', { skip: corpusSkip }, async () => {
    const files = lspFilesUnder(corpusDir);
    const differing = [];
    // Every other batch with every setting on.
    const both = { charset: 'auto', anyCase: true, blockComments: true };
    for (let start = 0; start < files.length; start += 100) {
      const batch = files.slice(start, start + 100);
      const settings = (start / 100) % 2 === 1 ? both : {};
      const shown = await convert(batch, { settings });
      batch.forEach((file, i) => {
        if (shown[i].hash !== sha256(nativePage(file, '', settings))) {
          differing.push(`${file} ${JSON.stringify(settings)}: ${shown[i].note}`);
        }
      });
    }
    console.log(`web page: ${files.length} corpus files saved, ${differing.length} differ`);
    if (differing.length > 0) assert.fail(differing.slice(0, 10).join('\n'));
  });

  // The preview shows each page as a browser will show the saved file; a
  // page whose letters beyond ASCII it does not declare offers the one
  // click that declares them, and the pages are converted again.
  it('previews the letters of UTF-8 and 8-bit files right, and declares their set in one click', async () => {
    const sources = [
      ['utf8.lsp', 'utf-8', Buffer.from('(SETQ s "r\u00e9sultat") ; caf\u00e9 \u20ac\r\n')],
      ['latin1.lsp', 'windows-1252', Buffer.from('(SETQ s "r\xe9sultat") ; caf\xe9 \x80\r\n', 'latin1')],
    ];
    for (const [name, , bytes] of sources) writeFileSync(join(work, name), bytes);
    const previews = async () => {
      const frames = await tab.$$('#results .entry iframe');
      return Promise.all(frames.reverse().map(async (frame) => {
        const inside = await frame.contentFrame();
        await inside.waitForSelector('pre');
        return inside.$eval('pre', (pre) => pre.innerText.trimEnd());
      }));
    };
    const expected = await tab.evaluate((texts) => texts.map(([base64, label]) =>
      new TextDecoder(label).decode(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))).trimEnd()),
    sources.map(([, label, bytes]) => [bytes.toString('base64'), label]));
    const files = sources.map(([name]) => join(work, name));

    const plain = await convert(files);
    assert.deepEqual(await previews(), expected, 'without any setting');
    plain.forEach((shown, i) => assert.equal(shown.hash, sha256(nativePage(files[i]))));
    assert.match(plain[0].note, /UTF-8, but the page declares no character set/);
    assert.match(plain[1].note, /8-bit code page the page does not declare/);

    // One click on the first file's offer declares utf-8 for that file
    // alone: the other page and the page-wide choice stay as they were.
    await tab.click('#results .entry:last-child button.declare');
    await tab.waitForFunction(() => !document.querySelector('#results .entry.busy') &&
      document.querySelectorAll('#results .offer').length === 1, null, { timeout: 10000 });
    await tab.waitForFunction(() => document.querySelectorAll('#results .entry iframe').length === 2);
    assert.deepEqual(await previews(), expected, 'after declaring');
    const declared = await tab.$$eval('#results .entry', (entries) => entries.map((entry) => entry.querySelector('.note').textContent).reverse());
    assert.doesNotMatch(declared[0], /declares no character set/);
    assert.match(declared[1], /8-bit code page the page does not declare/);
    assert.equal(await tab.inputValue('#charset'), '');
    const hashes = await tab.evaluate(async () => Promise.all([...document.querySelectorAll('#results a.save')].reverse()
      .map(async (save) => {
        const digest = await crypto.subtle.digest('SHA-256', await (await fetch(save.href)).arrayBuffer());
        return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
      })));
    assert.deepEqual(hashes, [sha256(nativePage(files[0], '', { charset: 'utf-8' })), sha256(nativePage(files[1]))]);
    await choose({});
  });

  // What each entry shows, in the files' order: its note, the sets its
  // offer declares (the first is the one the preview shows), the line of
  // letters shown with each, the letters of its preview and its save link's
  // bytes.
  async function readEntries() {
    const entries = (await tab.$$('#results .entry')).reverse();
    return Promise.all(entries.map(async (entry) => {
      const shown = await entry.evaluate(async (element) => {
        const save = element.querySelector('a.save');
        let page = null;
        if (save) {
          const bytes = new Uint8Array(await (await fetch(save.href)).arrayBuffer());
          let binary = '';
          for (let at = 0; at < bytes.length; at += 0x8000) binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
          page = btoa(binary);
        }
        return {
          note: element.querySelector('.note').textContent,
          offers: [...element.querySelectorAll('button.declare')].map((button) => button.textContent.replace(/^Declare /, '')),
          lines: [...element.querySelectorAll('.offer q')].map((line) => line.textContent),
          page,
        };
      });
      const frame = await (await entry.$('iframe'))?.contentFrame();
      if (frame) {
        await frame.waitForSelector('pre');
        shown.preview = await frame.$eval('pre', (pre) => pre.innerText);
      }
      return { ...shown, page: shown.page === null ? null : Buffer.from(shown.page, 'base64') };
    }));
  }

  // Each text (bytes) as the browser's TextDecoder gives it in `label`.
  const decodeInBrowser = (texts) => tab.evaluate((pairs) => pairs.map(([base64, label]) =>
    new TextDecoder(label).decode(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)))),
  texts.map(([bytes, label]) => [Buffer.from(bytes).toString('base64'), label]));

  // A saved page opened from disk: the set the browser reads it in, and
  // its letters.
  let diskTab;
  async function openFromDisk(page, name) {
    diskTab ??= await context.newPage();
    const file = join(work, name);
    writeFileSync(file, page);
    await diskTab.goto(pathToFileURL(file).href);
    return diskTab.evaluate(() => ({ charset: document.characterSet, letters: document.querySelector('pre').innerText }));
  }

  // Clicks each entry's first offer (the set its preview shows), then waits
  // until every page is converted again with its set declared. The click
  // is the button's own event: playwright's click waits for each entry to
  // stop moving, which the pages converted again above it keep doing.
  async function declareEach() {
    const entries = tab.locator('#results .entry');
    const count = await entries.count();
    for (let i = 0; i < count; i += 1) await entries.nth(i).locator('button.declare').first().dispatchEvent('click');
    await tab.waitForFunction(() => !document.querySelector('#results .offer, #results .entry.busy'), null,
      { timeout: 60000, polling: 50 });
  }

  const upToNul = (bytes) => (bytes.indexOf(0) < 0 ? bytes : bytes.subarray(0, bytes.indexOf(0)));
  // The text a page shows: up to the first NUL, and before a DOS end-of-file
  // mark that only line ends and further marks follow.
  const sourceText = (bytes) => {
    const text = upToNul(bytes);
    const mark = /\x1a(?:\r\n|\n|\x1a)*$/.exec(Buffer.from(text).toString('latin1'));
    return mark ? text.subarray(0, mark.index) : text;
  };
  const isUtf8 = (bytes) => {
    try {
      new TextDecoder('utf-8', { fatal: true }).decode(bytes);
      return true;
    } catch {
      return false;
    }
  };
  // The same set of letters: gbk and gb18030 decode alike in browsers.
  const sameSet = (a, b) => {
    const decodes = (label) => new TextDecoder(label).encoding.replace(/^gb18030$/, 'gbk');
    return decodes(a) === decodes(b);
  };
  // A page's letters beside its text's: the page shows the text's lines
  // without the CR of a CR LF, and no line end after its last line.
  const lettersOf = (text) => text.replace(/\r\n/g, '\n').trimEnd();

  const iconv = (text, set) => execFileSync('iconv', ['-f', 'UTF-8', '-t', set], { input: text });

  it('names, previews and declares each set of letters it detects in fixtures made with iconv', async () => {
    const fixtures = [
      ['japanese.lsp', 'SHIFT_JIS', 'shift_jis', ';; 図面の中の文字の高さを一括で変更するコマンドです。\n' +
        '(defun c:moji (/ ss) ; 選択した文字をすべて同じ高さにします\n  (princ "\\n文字を選択してください: ")\n)\n'],
      ['traditional.lsp', 'BIG5', 'big5', ';; 選擇物件後，將所有文字的高度改為指定的數值。\n' +
        '(defun c:gao (/ ss) ; 這是一個簡單的程式\n  (princ "\\n請選擇要修改的文字: ")\n)\n'],
      ['cyrillic.lsp', 'WINDOWS-1251', 'windows-1251', ';; Программа для изменения высоты текста в чертеже.\n' +
        '(defun c:vys (/ ss) ; Выберите объекты и введите новую высоту\n  (princ "\\nВыберите текст для изменения: ")\n)\n'],
      ['central.lsp', 'WINDOWS-1250', 'windows-1250', ';; Program pro změnu výšky textu. Žluťoučký kůň úpěl ďábelské ódy.\n' +
        '(defun c:vyska (/ ss) ; Vyberte objekty a zadejte novou výšku písma\n  (princ "\\nVyberte text, jehož výšku chcete změnit: ")\n)\n'],
    ];
    const files = fixtures.map(([name, set, , text]) => {
      const file = join(work, name);
      writeFileSync(file, iconv(text, set));
      return file;
    });
    await convert(files);
    const before = await readEntries();
    fixtures.forEach(([name, , label, text], i) => {
      assert.equal(before[i].offers[0], label, `${name}: the set named`);
      assert.equal(before[i].preview.trimEnd(), text.trimEnd(), `${name}: its preview`);
      // Where the detector is unsure, its first line is shown in each set.
      if (before[i].lines.length > 0) assert.equal(before[i].lines[0], text.split('\n')[0], `${name}: its line`);
    });
    await declareEach();
    const after = await readEntries();
    fixtures.forEach(([name, , label, text], i) => {
      assert.ok(after[i].page.equals(nativePage(files[i], '', { charset: label })), `${name}: saved as the command writes it`);
      assert.equal(after[i].preview.trimEnd(), text.trimEnd(), `${name}: its preview, declared`);
    });
  });

  it('previews a short file in the reader\'s own set, and offers the double-byte sets when too few letters tell', async () => {
    // Six Traditional Chinese letters: chardet gives every double-byte set
    // the same confidence, and a single-byte set more.
    const text = '(princ "\\n\u9078\u64c7\u76f4\u5f91\u6587\u5b57")\n';
    const file = join(work, 'few-letters.lsp');
    writeFileSync(file, iconv(text, 'BIG5'));
    const offered = async (locale, picked = file) => {
      const reader = await browser.newContext({ locale });
      const own = tab;
      tab = await reader.newPage();
      await tab.goto(address);
      await convert([picked]);
      const [shown] = await readEntries();
      tab = own;
      await reader.close();
      return shown;
    };
    const line = text.split('\n')[0];
    // In Taiwan Big5 is the likeliest, with the line as it was written ...
    const taiwan = await offered('zh-TW');
    assert.equal(taiwan.offers[0], 'big5', taiwan.offers.join(', '));
    assert.equal(taiwan.lines[0], line);
    assert.equal(taiwan.preview.trimEnd(), text.trimEnd());
    // ... and for a reader whose languages name no such set, GBK, the most
    // used, is offered next to the single-byte reading, Big5 among the others.
    const elsewhere = await offered('en-US');
    assert.equal(elsewhere.offers[1], 'gbk', elsewhere.offers.join(', '));
    assert.ok(elsewhere.offers.includes('big5'), elsewhere.offers.join(', '));
    // A short French line is as much windows-1250 as windows-1252 to the
    // detector: the Western set is the one an English reader sees.
    const french = join(work, 'short-french.lsp');
    writeFileSync(french, Buffer.from('; caf\xe9 cr\xe8me \x80 \x93ok\x94\r\n', 'latin1'));
    const shownFrench = await offered('en-US', french);
    assert.equal(shownFrench.offers[0], 'windows-1252', shownFrench.offers.join(', '));
    assert.equal(shownFrench.preview.trimEnd(), '; caf\u00e9 cr\u00e8me \u20ac \u201cok\u201d');
  });

  // The guess as the page's functions make it, in this browser (whose
  // TextDecoder makes the texts' bytes), on the texts of each set written
  // for it, short and long, for an English reader and for one of the
  // text's own language. The single file holds the same functions out of
  // reach.
  it('names the set of short and long texts for a reader of their language, and offers it to an English one',
    { skip: !form.served && 'the functions are out of reach in the single file' }, async () => {
      const guesses = await tab.evaluate(async ({ texts, encoder }) => {
        const encode = new Function(`return ${encoder}`)();
        const { likelyCharsets, isUnsure, setsToOffer } = await import('./charset_guess.js');
        return texts.flatMap(([label, language, short, long]) => [['short', short], ['long', long]].flatMap(([size, text]) => {
          const bytes = Uint8Array.from(encode(text, label));
          const reads = (set) => new TextDecoder(set).decode(bytes) === text;
          return [['en-US', 'en'], [language]].map((languages) => {
            const ranked = likelyCharsets(bytes, languages);
            const offers = isUnsure(ranked, bytes) ? setsToOffer(ranked, bytes).map((offer) => offer.label) : [ranked[0].label];
            return { label, language, size, reader: languages[0], named: reads(ranked[0].label), offered: offers.some(reads),
              offers: offers.join(', ') };
          });
        }));
      }, { texts: charsetTexts, encoder: encodeIn.toString() });
      const rate = (list, key) => `${list.filter((guess) => guess[key]).length} of ${list.length}`;
      const english = guesses.filter(({ reader }) => reader === 'en-US');
      const own = guesses.filter(({ reader }) => reader !== 'en-US');
      console.log(`web page: the guess on ${charsetTexts.length} texts, short and long: named right for an English reader ` +
        `${rate(english, 'named')}, offered ${rate(english, 'offered')}; for a reader of the text's language named ` +
        `${rate(own, 'named')}, offered ${rate(own, 'offered')}`);
      const describe = ({ label, language, size, reader, offers }) => `${size} ${label} (${language}) for ${reader}: ${offers}`;
      for (const guess of own) assert.ok(guess.named, describe(guess));
      for (const guess of english.filter(({ size }) => size === 'long')) assert.ok(guess.named, describe(guess));
      // A short Cyrillic line gives chardet no lead for its set over the
      // Latin ones, which fill the offers for an English reader.
      const cyrillic = ['windows-1251', 'koi8-r'];
      for (const guess of english.filter(({ size, label }) => size === 'short' && !cyrillic.includes(label))) {
        assert.ok(guess.offered, describe(guess));
      }
    });

  it('declares each file of a mixed batch in its own set, the chosen one staying for the others', async () => {
    const sources = [
      ['mixed-utf8.lsp', 'utf-8', Buffer.from('(SETQ s "r\u00e9sum\u00e9") ; caf\u00e9 \u20ac\r\n')],
      ['mixed-western.lsp', 'windows-1252', Buffer.from('(SETQ s "r\xe9sum\xe9") ; caf\xe9 \x80\r\n', 'latin1')],
      ['mixed-chinese.lsp', 'gbk', iconv(';;去除表中指定索引处的表项\n(defun c:del (/ lst) ; 选择要删除的表项\n  (princ "\\n请输入索引: ")\n)\n', 'GBK')],
      ['mixed-undeclared.lsp', null, Buffer.from('(princ "gr\xfc\xdfe") ; \x9a\r\n', 'latin1')],
    ];
    const files = sources.map(([name, , bytes]) => {
      writeFileSync(join(work, name), bytes);
      return join(work, name);
    });
    await convert(files);
    const offered = await readEntries();
    sources.slice(0, 3).forEach(([name, label], i) => assert.equal(offered[i].offers[0], label, name));
    // Each of the first three by its own click, the last one left as it is.
    // The button's own event, as in declareEach: a pointer click can land on
    // another entry's button while the pages above are converted again.
    const entries = tab.locator('#results .entry');
    for (let i = 0; i < 3; i += 1) await entries.nth(3 - i).locator('button.declare').first().dispatchEvent('click');
    await tab.waitForFunction(() => !document.querySelector('#results .entry.busy') &&
      document.querySelectorAll('#results .offer').length === 1, null, { timeout: 60000, polling: 50 });
    const declared = await readEntries();
    sources.forEach(([name, label], i) => {
      assert.ok(declared[i].page.equals(nativePage(files[i], '', { charset: label ?? '' })), `${name} as ${label}`);
    });
    // A page-wide set is for the file without its own.
    await choose({ charset: 'windows-1250' });
    await tab.waitForFunction(() => !document.querySelector('#results .entry.busy') &&
      document.querySelectorAll('#results .offer').length === 0, null, { timeout: 60000, polling: 50 });
    const chosen = await readEntries();
    sources.forEach(([name, label], i) => {
      assert.ok(chosen[i].page.equals(nativePage(files[i], '', { charset: label ?? 'windows-1250' })), `${name} as ${label}`);
    });
    await choose({});
  });

  it('converts a UTF-16 file to a UTF-8 page as the program does, and says why broken UTF-16 is not', async () => {
    const text = '(princ "r\u00e9sum\u00e9 \u6279")\r\n';
    const cases = [
      ['little-endian.lsp', Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')])],
      ['big-endian.lsp', Buffer.concat([Buffer.from([0xfe, 0xff]), Buffer.from(text, 'utf16le').swap16()])],
    ];
    const files = cases.map(([name, bytes]) => {
      writeFileSync(join(work, name), bytes);
      return join(work, name);
    });
    await convert(files);
    const shown = await readEntries();
    cases.forEach(([name], i) => {
      assert.match(shown[i].note, /UTF-16.*its page is in UTF-8, and declares so/, name);
      assert.deepEqual(shown[i].offers, [], `${name}: nothing to declare`);
      assert.ok(shown[i].page.equals(nativePage(files[i])), `${name}: the program's page`);
      assert.match(shown[i].page.toString('utf8'), /charset=utf-8">[^]*r\u00e9sum\u00e9 \u6279/, name);
    });
    const broken = join(work, 'odd.lsp');
    writeFileSync(broken, Buffer.concat([cases[0][1], Buffer.from([0x0a])]));
    const [refused] = await convert([broken]);
    const said = (() => {
      try {
        nativePage(broken);
      } catch (error) {
        return error.stderr.toString().replace(/^lspcolor: 'odd\.lsp' /, '').trim();
      }
      return 'the program converted it';
    })();
    assert.equal(refused.hash, null);
    assert.match(refused.note, /^This file is UTF-16/);
    assert.ok(refused.note.endsWith(` No page: its text ${said}.`), refused.note);
  });

  // Chromium's own guess of an undeclared page's set, read from disk, is
  // what the detector is measured against; through the single file only,
  // since the page's code is the same in both forms and this takes minutes.
  const eightBitSkip = corpusSkip || (browserName !== 'chromium' && `Chromium's own detection is the measure`) ||
    (form.served && 'through the single file only');
  it('previews every 8-bit corpus file in the set it names, and the declared page from disk shows the same letters',
    { skip: eightBitSkip }, async () => {
      // A person reads the Chinese collections as GBK, the others as Western.
      const chinese = ['zhugecaomao__AutoLISP', 'atlisp-org__packages'];
      const personsSet = (file) => (chinese.includes(basename(dirname(file))) ? 'gbk' : 'windows-1252');
      const files = lspFilesUnder(corpusDir).filter((file) => {
        const text = upToNul(readFileSync(file));
        return text.some((byte) => byte > 0x7f) && !isUtf8(text);
      });
      const differing = [];
      const named = new Map();  // file: the set the page names
      const unsure = new Map();  // file: the sets offered, when more than one
      const browsers = new Map();  // file: the set Chromium reads the undeclared page in
      for (let start = 0; start < files.length; start += 50) {
        const batch = files.slice(start, start + 50);
        await convert(batch);
        const before = await readEntries();
        const texts = batch.map((file, i) => [sourceText(readFileSync(file)), before[i].offers[0] ?? 'windows-1252']);
        const expected = (await decodeInBrowser(texts)).map(lettersOf);
        for (const [i, file] of batch.entries()) {
          const [label] = before[i].offers;
          named.set(file, label);
          if (before[i].offers.length > 1) unsure.set(file, before[i].offers);
          browsers.set(file, (await openFromDisk(before[i].page, `undeclared-${i}.html`)).charset);
          if (label === undefined) differing.push(`${file}: no offer (${before[i].note})`);
          else if (lettersOf(before[i].preview) !== expected[i]) differing.push(`${file}: its preview is not ${label}`);
        }
        await declareEach();
        const after = await readEntries();
        for (const [i, file] of batch.entries()) {
          const label = named.get(file);
          if (!after[i].page.equals(nativePage(file, '', { charset: label }))) differing.push(`${file}: saved other than the command with ${label}`);
          const saved = await openFromDisk(after[i].page, `declared-${i}.html`);
          if (!sameSet(saved.charset, label) || lettersOf(saved.letters) !== expected[i]) {
            differing.push(`${file}: from disk read as ${saved.charset}, not as ${label}`);
          }
        }
      }
      const agree = (sets) => files.filter((file) => sameSet(sets.get(file), personsSet(file)));
      const count = (list, set) => `${list.filter((file) => personsSet(file) === set).length} of ` +
        `${files.filter((file) => personsSet(file) === set).length}`;
      const byPage = agree(named);
      const byBrowser = agree(browsers);
      const offeredRight = [...unsure].filter(([file, offers]) => offers.some((set) => sameSet(set, personsSet(file))));
      console.log(`web page: ${files.length} 8-bit corpus files; the page names the collection's set for ` +
        `${byPage.length} (gbk ${count(byPage, 'gbk')}, windows-1252 ${count(byPage, 'windows-1252')}); ` +
        `unsure for ${unsure.size}, the collection's set among those offered for ${offeredRight.length}; ` +
        `Chromium's own detection of the undeclared pages: ${byBrowser.length} ` +
        `(gbk or gb18030 ${count(byBrowser, 'gbk')}, windows-1252 ${count(byBrowser, 'windows-1252')})`);
      for (const file of files.filter((file) => !sameSet(named.get(file), personsSet(file)))) {
        console.log(`  named ${named.get(file)}${unsure.has(file) ? ` (offers ${unsure.get(file).join(', ')})` : ''}, ` +
          `Chromium ${browsers.get(file)}: ${file}`);
      }
      if (differing.length > 0) assert.fail(`${differing.length} differ:\n${differing.slice(0, 10).join('\n')}`);
    });

  it('converts the pages shown again when the background or a setting changes', async () => {
    const example = join(root, 'examples/gridlbl.lsp');
    await convert([example]);
    await tab.fill('#background', 'paper.gif');
    await choose({ charset: 'iso-8859-2', anyCase: true });
    const settings = { charset: 'iso-8859-2', anyCase: true };
    const wanted = sha256(nativePage(example, 'paper.gif', settings));
    await tab.waitForFunction(async (hash) => {
      const save = document.querySelector('#results a.save');
      if (!save || document.querySelector('#results .entry.busy')) return false;
      const digest = await crypto.subtle.digest('SHA-256', await (await fetch(save.href)).arrayBuffer());
      return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('') === hash;
    }, wanted, { timeout: 10000, polling: 100 });
    // A label that is not one is said, and nothing is converted with it.
    await tab.fill('#charset-other', 'utf 8');
    await tab.waitForSelector('#charset-problem:not([hidden])', { timeout: 5000 });
    await choose({});
    await tab.fill('#background', '');
  });

  it('saves the page in class markup with the palette and line numbers chosen, and previews it light or dark', async () => {
    const example = join(root, 'examples/gridlbl.lsp');
    assert.equal(await tab.isDisabled('#palette'), true, 'no palette for FONT markup');
    assert.equal(await tab.isDisabled('#line-numbers'), true, 'no line numbers for FONT markup');
    const chosen = [
      { markup: 'class' },
      { markup: 'class', palette: 'dark', lineNumbers: true },
      { markup: 'class', palette: 'classic', lineNumbers: false, anyCase: true },
    ];
    for (const settings of chosen) {
      const [shown] = await convert([example], { background: 'paper.gif', settings });
      assert.equal(shown.hash, sha256(nativePage(example, 'paper.gif', settings)), JSON.stringify(settings));
    }
    // The preview's scheme: the frame's page gets the theme switch, the
    // saved page stays the converter's.
    const [shown] = await convert([example], { settings: { markup: 'class', lineNumbers: true } });
    const frameTheme = async () => {
      const element = await tab.waitForSelector('#results iframe');
      const frame = await element.contentFrame();
      await frame.waitForSelector('pre.lspcolor');
      return frame.evaluate(() => document.documentElement.getAttribute('data-theme'));
    };
    for (const scheme of ['dark', 'light', 'dark']) {
      await tab.selectOption('#preview-scheme', scheme);
      assert.equal(await frameTheme(), scheme);
    }
    const savedNow = await tab.evaluate(async () => {
      const digest = await crypto.subtle.digest('SHA-256', await (await fetch(document.querySelector('#results a.save').href)).arrayBuffer());
      return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
    });
    assert.equal(savedNow, shown.hash);
    assert.equal(shown.hash, sha256(nativePage(example, '', { markup: 'class', lineNumbers: true })));
    await tab.selectOption('#preview-scheme', 'light');
    // Back to FONT markup: the default page, the palette offered no more.
    const [plain] = await convert([example], { settings: {} });
    assert.equal(plain.hash, sha256(nativePage(example)));
    assert.equal(await tab.isDisabled('#palette'), true);
  });

  it('saves the page in the AutoLISP reading chosen, which needs neither letter case nor block comments', async () => {
    const example = join(root, 'examples/gridlbl.lsp');
    for (const settings of [{ syntax: 'autolisp' }, { syntax: 'autolisp', markup: 'class', lineNumbers: true }]) {
      const [shown] = await convert([example], { settings });
      assert.equal(shown.hash, sha256(nativePage(example, '', settings)), JSON.stringify(settings));
      assert.notEqual(shown.hash, sha256(nativePage(example, '', { ...settings, syntax: 'classic' })));
      assert.equal(await tab.isDisabled('#any-case'), true);
      assert.equal(await tab.isDisabled('#block-comments'), true);
    }
    // Back to the classic reading: the default page, the boxes offered again.
    const [plain] = await convert([example], { settings: {} });
    assert.equal(plain.hash, sha256(nativePage(example)));
    assert.equal(await tab.isDisabled('#any-case'), false);
  });

  it('says why a file changed or deleted after it was picked could not be read', async () => {
    const vanishing = join(work, 'vanishing.txt');
    const changing = join(work, 'changing.lsp');
    writeFileSync(vanishing, '(car x)\n');
    writeFileSync(changing, '(car x)\n');
    // Picked through an input of the test's own, so that the page reads them
    // only when they are dropped on it, after the change.
    await tab.evaluate(() => {
      document.querySelector('#results').replaceChildren();
      const held = Object.assign(document.createElement('input'), { type: 'file', multiple: true, id: 'held', hidden: true });
      document.body.append(held);
    });
    await tab.setInputFiles('#held', [vanishing, changing]);
    // A browser takes its snapshot of a picked file (size, time) when the
    // file is first looked at: looked at here, before the change, so that
    // the change is one since it was picked.
    const picked = await tab.evaluate(() => [...document.querySelector('#held').files].map((file) => [file.size, file.lastModified]));
    assert.deepEqual(picked.map(([size]) => size), [8, 8]);
    rmSync(vanishing);
    writeFileSync(changing, '(car x) (cdr y)\n');
    await tab.evaluate(() => {
      const dropped = new DataTransfer();
      for (const file of document.querySelector('#held').files) dropped.items.add(file);
      document.querySelector('#drop').dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, bubbles: true, cancelable: true }));
      document.querySelector('#held').remove();
    });
    await tab.waitForFunction(() => document.querySelectorAll('#results .entry.failed').length === 2, null, { timeout: 10000 });
    const notes = await tab.$$eval('#results .entry .note', (shown) => shown.map((note) => note.textContent).reverse());
    for (const note of notes) assert.match(note, /could not be read: it was changed, moved or deleted after it was picked/);
    assert.match(notes[0], /^Not an \.lsp file/, 'the other note on the file stays');
    assert.doesNotMatch(notes.join(' '), /too large/);
  });

  // The program is asked what it takes; the page must take the same, as
  // typed, and say in the file's entry why a file is not converted, in the
  // program's words.
  it('takes a character set label exactly where the program does, and says why a file waits', async () => {
    const example = join(root, 'examples/gridlbl.lsp');
    for (const charset of [' utf-8 ', 'utf-8 ', 'utf 8', 'x'.repeat(41), 'utf-8"><b>', 'iso-8859-2', 'x'.repeat(40),
      'AUTO', 'Shift_JIS', 'none', '-', 'utf-16le']) {
      const refusal = programRefusal(charset);
      const takes = refusal === null;
      const [shown] = await convert([example], { settings: { charset } });
      await tab.waitForSelector(takes ? '#charset-problem[hidden]' : '#charset-problem:not([hidden])',
        { state: 'attached', timeout: 5000 });
      if (takes) {
        assert.equal(shown.hash, sha256(nativePage(example, '', { charset })), JSON.stringify(charset));
      } else {
        // The program's own words for the refusal, as the page shows them.
        const refusal = programRefusal(charset);
        assert.equal(shown.hash, null, JSON.stringify(charset));
        assert.equal(shown.note, `Not converted: "${charset}" is ${refusal}.`, JSON.stringify(charset));
        // The problem beside the field follows the typing a moment later.
        await tab.waitForFunction((said) => document.querySelector('#charset-problem').textContent === said,
          `"${charset}" is ${refusal}.`, { timeout: 5000 });
      }
    }
    assert.ok(!programTakes(' utf-8 ') && programTakes('utf-8'), 'the program refuses what the page once trimmed');
    await choose({});
  });

  // Sparse files: one byte more than Chromium reads (it fails as for a
  // changed file), and 5 GiB, of which Firefox reads 1 GiB.
  it('says a file is too large for a browser, not that it changed, and goes on working', async () => {
    const example = join(root, 'examples/gridlbl.lsp');
    for (const size of [2 ** 31 - 2 ** 21 + 1, 5 * 2 ** 30]) {
      const sparse = join(work, 'sparse.lsp');
      execFileSync('truncate', ['-s', String(size), sparse]);
      const [tooLarge, after] = await convert([sparse, example]);
      rmSync(sparse);
      assert.equal(tooLarge.hash, null);
      const megabytes = `${Math.floor(size / 1e6).toLocaleString('en')} MB`;
      assert.match(tooLarge.note, new RegExp(`^This file \\(${megabytes}\\) is too large to convert in a browser`));
      assert.doesNotMatch(tooLarge.note, /changed/);
      assert.equal(after.hash, sha256(nativePage(example)));
    }
  });

  // The served page in a tab of its own, whose errors go to `errors`.
  async function openServed(errors) {
    const page = await context.newPage();
    page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
    await page.goto(`${origin}/index.html`);
    return page;
  }
  // What the server answers for lspcolor.wasm from now on: first `asked`
  // settles (the page asked), then the answer waits for `released`.
  function holdModule(answer = () => false) {
    let release;
    let asked;
    const requested = new Promise((resolve) => { asked = resolve; });
    const released = new Promise((resolve) => { release = resolve; });
    server.moduleAnswer = async (response) => {
      asked();
      await released;
      return answer(response);
    };
    return { requested, release };
  }
  const waitingFor = (page, count) => page.waitForFunction((wanted) => {
    const notes = [...document.querySelectorAll('#results .entry .note')].map((note) => note.textContent);
    return notes.length === wanted && notes.every((note) => /Waiting for the converter/.test(note));
  }, count, { timeout: 10000, polling: 50 });

  it('converts the files picked before its module arrived, once it has', { skip: !form.served }, async () => {
    const files = ['examples/gridlbl.lsp', 'tests/browser/package.json'].map((file) => join(root, file));
    const errors = [];
    const held = holdModule();
    const late = await openServed(errors);
    await held.requested;
    await late.setInputFiles('#files', files);
    await waitingFor(late, 2);
    held.release();
    // Picked again, the example replaces its entry.
    const shown = await pick(late, [join(root, 'examples/gridlbl.lsp')]);
    server.moduleAnswer = undefined;
    await late.close();
    assert.deepEqual(shown.map(({ hash }) => hash), files.map((file) => sha256(nativePage(file))));
    assert.match(shown[0].note, /^Picked again: this replaces its page from before\./);
    assert.deepEqual(errors, []);
  });

  it('says once, in words, when its module can\'t be had, and in each file why it is not converted',
    { skip: !form.served }, async () => {
      const example = join(root, 'examples/gridlbl.lsp');
      const failures = [
        ['answered 404', (response) => response.writeHead(404).end(), /the server answered "404 Not Found" for lspcolor\.wasm/],
        ['a dropped connection', (response) => response.destroy(), /lspcolor\.wasm could not be fetched: the connection to the server failed/],
        ['a damaged module', (response) => response.writeHead(200, { 'Content-Type': 'application/wasm' }).end('not a module'),
          /lspcolor\.wasm is damaged: it is not a module this browser can run/],
      ];
      for (const [label, answer, reason] of failures) {
        const errors = [];
        const held = holdModule((response) => {
          answer(response);
          return true;
        });
        const failing = await openServed(errors);
        await held.requested;
        await failing.setInputFiles('#files', [example]);  // before the failure
        await waitingFor(failing, 1);
        held.release();
        await failing.waitForSelector('#converter-problem:not([hidden])', { timeout: 10000 });
        const shown = await pick(failing, [example]);  // and after it
        const said = await failing.locator('#converter-problem').innerText();
        const body = await failing.locator('body').innerText();
        server.moduleAnswer = undefined;
        await failing.close();
        assert.match(said, /^The converter could not be loaded, so no file can be converted: /, label);
        assert.match(said, reason, label);
        assert.equal(body.split(said).length, 2, `${label}: said once`);
        for (const { hash, note } of shown) {
          assert.equal(hash, null, label);
          assert.match(note, /^(Picked again: this replaces its page from before\. )?This file can't be converted: the converter could not be loaded/, label);
        }
        assert.deepEqual(errors, [], label);
      }
    });

  it('is served from a folder that holds the page\'s own files and nothing else', { skip: !form.served }, () => {
    assert.deepEqual(readdirSync(webDir).sort(),
      ['chardet.js', 'charset_guess.js', 'charset_offer.js', 'conversions.js', 'converter.js', 'index.html',
        'lspcolor.wasm', 'page.js', 'preview_scheme.js', 'reading.js', 'served.js', 'worker.js', 'zip_archive.js']);
  });

  // Chromium runs no module script from disk, Firefox does (the page, its
  // worker and the module, all beside it): the note that nothing will
  // convert must show exactly where nothing converts.
  it('says, opened from disk, that its folder must be served, only where nothing converts', { skip: !form.served },
    async () => {
      const example = join(root, 'examples/gridlbl.lsp');
      const fromDisk = await context.newPage();
      await fromDisk.goto(pathToFileURL(join(webDir, 'index.html')).href);
      await fromDisk.setInputFiles('#files', [example]);
      // One of the two comes: the note, or the page of the file.
      await fromDisk.waitForFunction(() => document.querySelector('#from-disk').checkVisibility() ||
        document.querySelector('#results a.save'), null, { timeout: 30000, polling: 50 });
      const noted = await fromDisk.locator('#from-disk').isVisible();
      const saved = await fromDisk.evaluate(async () => {
        const save = document.querySelector('#results a.save');
        return save ? [...new Uint8Array(await (await fetch(save.href)).arrayBuffer())] : null;
      });
      assert.equal(noted, saved === null, 'the note shows exactly when nothing converted');
      assert.equal(saved !== null, browserName === 'firefox', `${browserLabel(browserName)} runs the page from disk`);
      if (noted) assert.match(await fromDisk.locator('#from-disk').innerText(), /opened from disk.*lspcolor-web\.html/s);
      if (saved) assert.ok(Buffer.from(saved).equals(nativePage(example)));
      await fromDisk.close();
      // Its own files asked for from disk, and blocked as module scripts,
      // are what the note explains: only they may complain.
      const ownFiles = pathToFileURL(webDir).href;
      for (let i = problems.length - 1; i >= 0; i -= 1) {
        if (problems[i].includes(ownFiles) || /console: .*(CORS|Failed to load module)/.test(problems[i])) {
          problems.splice(i, 1);
        }
      }
    });

  // What each entry holds now, in the files' order.
  const entryStates = () => tab.$$eval('#results .entry', (entries) => entries.reverse().map((entry) => ({
    name: entry.querySelector('h2').textContent, note: entry.querySelector('.note').textContent,
    saves: entry.querySelectorAll('a.save[href]').length, previews: entry.querySelectorAll('iframe').length,
  })));
  const settled = () => tab.waitForFunction(() => !document.querySelector('#results .entry.busy'), null,
    { timeout: 60000, polling: 50 });
  const stale = /Its page made with the settings before is no longer shown or offered, so that it is not saved in their place\.$/;

  it('takes a page away, saying why, when a label typed in "Other…" is unusable, and brings it back', async () => {
    const example = join(root, 'examples/gridlbl.lsp');
    const declared = join(work, 'declared-own.lsp');
    writeFileSync(declared, Buffer.from('(princ "caf\xe9")\r\n', 'latin1'));
    await convert([example, declared]);
    // The second file declares a set of its own, which the label does not touch.
    await tab.locator('#results .entry', { hasText: 'declared-own.lsp' }).getByRole('button', { name: /^Declare windows-1252/ })
      .dispatchEvent('click');
    await settled();
    await choose({ charset: 'utf 8' });
    await tab.waitForFunction(() => document.querySelectorAll('#results .entry.failed').length === 1, null, { timeout: 10000 });
    await settled();
    const [refused, own] = await entryStates();
    assert.equal(refused.saves + refused.previews, 0);
    const refusal = programRefusal('utf 8').replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    assert.match(refused.note, new RegExp(`^Not converted: "utf 8" is ${refusal}\\. `));
    assert.match(refused.note, stale);
    assert.equal(own.saves + own.previews, 2, 'the file with a set of its own keeps its page');
    assert.ok(await tab.isHidden('#save-all'), 'no archive of one page');
    await choose({});
    await settled();
    const shown = await shownEntries(tab);
    assert.equal(shown[0].hash, sha256(nativePage(example)));
    assert.equal(shown[1].hash, sha256(nativePage(declared, '', { charset: 'windows-1252' })));
  });

  // Firefox takes minutes to lay out the preview of 30 million lines; the
  // page's code is the same in both.
  it('takes a page away, saying why, when a markup chosen makes it too large, and brings it back',
    { skip: browserName !== 'chromium' && 'in Chromium only' }, async () => {
      // 30 MB of blank lines: a FONT page of about as much, but over 100
      // bytes a line numbered in class markup, past the 2 GB a page has here.
      const blank = join(work, 'blank-lines.lsp');
      writeFileSync(blank, Buffer.alloc(30 << 20, 0x0a));
      const example = join(root, 'examples/gridlbl.lsp');
      await convert([example, blank]);
      assert.deepEqual((await entryStates()).map(({ saves, previews }) => saves + previews), [2, 2]);
      await choose({ markup: 'class', lineNumbers: true });
      await settled();
      const [classExample, tooLarge] = await entryStates();
      assert.equal(classExample.saves + classExample.previews, 2);
      assert.equal(tooLarge.saves + tooLarge.previews, 0);
      assert.match(tooLarge.note, /could make a page larger than this browser gives the converter/);
      assert.match(tooLarge.note, stale);
      assert.ok(await tab.isHidden('#save-all'), 'no archive of one page');
      await choose({});
      await settled();
      const shown = await shownEntries(tab);
      assert.deepEqual(shown.map(({ hash }) => hash), [example, blank].map((file) => sha256(nativePage(file))));
      await tab.evaluate(() => document.querySelector('#results').replaceChildren());
      rmSync(blank);
    });

  it('replaces the entry of a file picked again, with the page of the file as it is now', async () => {
    const changing = join(work, 'changing-again.lsp');
    const other = join(work, 'other.lsp');
    writeFileSync(changing, '(setq a 1)\n');
    writeFileSync(other, '(setq b 2)\n');
    await convert([changing, other]);
    writeFileSync(changing, '(setq a 2) ; changed\n');
    const shown = await pick(tab, [changing]);
    assert.deepEqual((await entryStates()).map(({ name }) => name), ['changing-again.lsp', 'other.lsp'], 'in its place');
    assert.deepEqual(shown.map(({ hash }) => hash), [changing, other].map((file) => sha256(nativePage(file))));
    assert.match(shown[0].note, /^Picked again: this replaces its page from before\. /);
    assert.equal(await tab.locator('#results a.save').count(), 2, 'no stale save link left');
    // Two files of one name dropped together (from two folders) are two.
    const twins = ['one', 'two'].map((folder, i) => {
      mkdirSync(join(work, folder), { recursive: true });
      writeFileSync(join(work, folder, 'twin.lsp'), `(setq twin ${i})\n`);
      return join(work, folder, 'twin.lsp');
    });
    await tab.evaluate(() => {
      document.querySelector('#results').replaceChildren();
      document.body.append(Object.assign(document.createElement('input'), { type: 'file', multiple: true, id: 'held', hidden: true }));
    });
    await tab.setInputFiles('#held', twins);
    await tab.evaluate(() => {
      const dropped = new DataTransfer();
      for (const file of document.querySelector('#held').files) dropped.items.add(file);
      document.querySelector('#drop').dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, bubbles: true, cancelable: true }));
      document.querySelector('#held').remove();
    });
    await tab.waitForFunction(() => document.querySelectorAll('#results a.save[href]').length === 2, null, { timeout: 10000 });
    const dropped = await shownEntries(tab);
    assert.deepEqual(dropped.map(({ hash }) => hash), twins.map((file) => sha256(nativePage(file))));
  });

  // The archive's members as Python's zipfile reads them (checking each
  // one's CRC): [name, bytes], in order.
  const unzip = (archive) => JSON.parse(execFileSync('python3', ['-c', `
import base64, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(json.dumps([[i.filename, base64.b64encode(z.read(i)).decode()] for i in z.infolist()]))
`, archive]).toString()).map(([name, bytes]) => [name, Buffer.from(bytes, 'base64')]);

  it('saves every page of a batch in one archive, never one being made again', async () => {
    const names = ['zip-first.lsp', 'zip-second.lsp', 'zip-second.txt', 'r\u00e9sum\u00e9.lsp', 'unreadable.lsp'];
    const files = names.map((name, i) => {
      writeFileSync(join(work, name), i === 4 ? Buffer.from([0xff, 0xfe, 0x41]) : `(princ "${i}")\n`);
      return join(work, name);
    });
    await convert(files, { background: 'paper.gif' });
    await tab.waitForSelector('#save-all:not([hidden]) a[href]', { timeout: 10000 });
    const link = await tab.$eval('#save-all', (saveAll) => ({
      text: saveAll.textContent, download: saveAll.querySelector('a').download,
      bytes: saveAll.querySelector('a').href }));
    assert.equal(link.download, 'lspcolor-pages.zip');
    assert.match(link.text, /^Save all 4 pages as lspcolor-pages\.zip 1 file has no page \(its entry says why\)\.$/);
    const archived = join(work, 'pages.zip');
    const bytes = await tab.evaluate(async () => {
      const archive = new Uint8Array(await (await fetch(document.querySelector('#save-all a').href)).arrayBuffer());
      let binary = '';
      for (let at = 0; at < archive.length; at += 0x8000) binary += String.fromCharCode(...archive.subarray(at, at + 0x8000));
      return btoa(binary);
    });
    writeFileSync(archived, Buffer.from(bytes, 'base64'));
    const members = unzip(archived);
    // In the order picked; two pages of one name both kept.
    assert.deepEqual(members.map(([name]) => name), ['zip-first.html', 'zip-second.html', 'zip-second (2).html', 'r\u00e9sum\u00e9.html']);
    const byName = Object.fromEntries(members.map(([name], i) => [name, files[i]]));
    for (const [name, page] of members) assert.ok(page.equals(nativePage(byName[name], 'paper.gif')), name);
    if (browserName === 'chromium') {
      const [download] = await Promise.all([tab.waitForEvent('download'), tab.click('#save-all a')]);
      assert.equal(download.suggestedFilename(), 'lspcolor-pages.zip');
      assert.ok(readFileSync(await download.path()).equals(readFileSync(archived)));
    }
    // While the pages are made again, no archive is offered.
    const offeredWhileBusy = await tab.evaluate(() => new Promise((resolve) => {
      let wasBusy = false;
      let offered = false;
      const observer = new MutationObserver(() => {
        const busy = document.querySelector('#results .entry.busy') !== null;
        if (busy && !document.querySelector('#save-all').hidden) offered = true;
        wasBusy ||= busy;
        if (wasBusy && !busy) {
          observer.disconnect();
          resolve(offered);
        }
      });
      observer.observe(document.body, { subtree: true, attributes: true, childList: true });
      const field = document.querySelector('#background');
      field.value = 'other.gif';
      field.dispatchEvent(new Event('input'));
    }));
    assert.equal(offeredWhileBusy, false);
    assert.ok(await tab.isVisible('#save-all a[href]'), 'offered again once made');
    await tab.fill('#background', '');
    await settled();
  });

  // A screen reader hears what a live region says: every message each one
  // speaks while `act` runs, as [region, text].
  async function liveMessages(act, settle) {
    await tab.evaluate(() => {
      window.spoken = [];
      const live = '[aria-live], [role=status], [role=alert], [role=log], output';
      window.speaking = new MutationObserver((mutations) => {
        const regions = new Set(mutations.map(({ target }) => (target.nodeType === 1 ? target : target.parentElement)?.closest(live))
          .filter((region) => region && region.getAttribute('aria-live') !== 'off'));
        for (const region of regions) if (region.textContent.trim()) window.spoken.push([region.id, region.textContent.trim()]);
      });
      window.speaking.observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    await act();
    await settle();
    await tab.waitForTimeout(300);
    return tab.evaluate(() => {
      window.speaking.disconnect();
      return window.spoken;
    });
  }

  // In a tab of its own, as a reader comes to the page: the tab of the
  // other tests holds every page they made (the corpus among them).
  it('is used by keyboard and heard once a batch: named controls, focus kept, previews scrolled', async () => {
    const own = tab;
    tab = await context.newPage();
    tab.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    try {
      await usedByKeyboard();
    } finally {
      await tab.close();
      tab = own;
    }
  });

  async function usedByKeyboard() {
    await tab.goto(address);
    const latin = join(work, 'keyboard-latin1.lsp');
    writeFileSync(latin, Buffer.from('(princ "caf\xe9")\r\n', 'latin1'));
    const example = join(root, 'examples/gridlbl.lsp');
    // The file input by its label, reached by the Tab key from the heading.
    await tab.evaluate(() => {
      document.querySelector('#results').replaceChildren();
      const heading = document.querySelector('h1');
      heading.tabIndex = -1;
      heading.focus();
      heading.removeAttribute('tabindex');
    });
    assert.equal(await tab.getByLabel('Drop .lsp files here, or pick them:').getAttribute('id'), 'files');
    let reached = false;
    for (let presses = 0; presses < 5 && !reached; presses += 1) {
      await tab.keyboard.press('Tab');
      reached = await tab.evaluate(() => document.activeElement?.id === 'files');
    }
    assert.ok(reached, 'the file input is among the first in the tab order');
    // One message for the batch of three, none for each note.
    const spoken = await liveMessages(() => tab.setInputFiles('#files', [latin, example, join(root, 'tests/browser/package.json')]),
      () => tab.waitForFunction(() => document.querySelectorAll('#results .entry').length === 3 &&
        !document.querySelector('#results .entry.busy'), null, { timeout: 30000 }));
    assert.deepEqual(spoken, [['announce', '3 files: 3 pages to save.']]);
    // Each Declare button names its file; declared by the keyboard, focus
    // stays on the entry, where the next Tab is its save link.
    const declare = tab.getByRole('button', { name: 'Declare windows-1252 for keyboard-latin1.lsp', exact: true });
    assert.equal(await declare.count(), 1);
    await declare.focus();
    const heard = await liveMessages(() => tab.keyboard.press('Enter'), settled);
    assert.deepEqual(heard, [['announce', 'keyboard-latin1.lsp: 1 page to save.']]);
    assert.equal(await tab.evaluate(() => document.activeElement.querySelector('h2')?.textContent), 'keyboard-latin1.lsp');
    await tab.keyboard.press('Tab');
    assert.equal(await tab.evaluate(() => document.activeElement.download), 'keyboard-latin1.html');
    // The example's preview: in the tab order, named, and scrolled by the keys.
    const frame = tab.locator('#results .entry', { hasText: 'gridlbl.lsp' }).locator('iframe');
    assert.equal(await frame.getAttribute('title'), 'The page of gridlbl.lsp');
    const inside = await (await frame.elementHandle()).contentFrame();
    await inside.waitForSelector('pre');
    await tab.locator('#results .entry', { hasText: 'gridlbl.lsp' }).locator('a.save').focus();
    await tab.keyboard.press('Tab');
    // Focus passes into a frame of another process a moment later.
    await tab.waitForFunction(() => document.activeElement.tagName === 'IFRAME', null, { timeout: 5000 })
      .catch(() => {});
    assert.equal(await tab.evaluate(() => document.activeElement.tagName), 'IFRAME');
    for (let presses = 0; presses < 3; presses += 1) await tab.keyboard.press('PageDown');
    await tab.waitForTimeout(300);
    assert.ok(await inside.evaluate(() => window.scrollY) > 0, 'the preview scrolled');
  }

  it('follows the reader\'s dark or light scheme, its text at least 4.5:1, the preview starting in it', async () => {
    const example = join(root, 'examples/gridlbl.lsp');
    // Every text of the page against the background it is drawn on.
    const contrasts = (page) => page.evaluate(() => {
      const channels = (color) => color.match(/[\d.]+/g).map(Number);
      const luminance = ([r, g, b]) => [r, g, b].map((value) => {
        const c = value / 255;
        return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      }).reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
      const backgroundOf = (element) => {
        for (let at = element; at; at = at.parentElement) {
          const [r, g, b, a = 1] = channels(getComputedStyle(at).backgroundColor);
          if (a > 0) return [r, g, b];
        }
        return channels(getComputedStyle(document.documentElement).backgroundColor);
      };
      const ratio = (color, element) => {
        const [fore, back] = [luminance(channels(color)), luminance(backgroundOf(element))];
        return (Math.max(fore, back) + 0.05) / (Math.min(fore, back) + 0.05);
      };
      const texts = [...document.querySelectorAll('body *')].filter((element) => element.checkVisibility() &&
        [...element.childNodes].some((node) => node.nodeType === 3 && node.textContent.trim()));
      const found = texts.map((element) => [element.tagName + (element.id ? `#${element.id}` : ''), element.textContent.trim().slice(0, 30),
        ratio(getComputedStyle(element).color, element)]);
      for (const field of document.querySelectorAll('input[type=text]')) {
        found.push([`placeholder of #${field.id}`, field.placeholder, ratio(getComputedStyle(field, '::placeholder').color, field)]);
      }
      return { found, page: luminance(backgroundOf(document.body)), scheme: document.querySelector('#preview-scheme').value };
    });
    const latin = join(work, 'scheme-latin1.lsp');
    writeFileSync(latin, Buffer.from('(princ "caf\xe9")\r\n', 'latin1'));
    for (const scheme of ['light', 'dark']) {
      // Chromium sets a reader's scheme per page; Firefox through BiDi at
      // its start only, so a Firefox of its own.
      const own = browserName === 'firefox' ? await launchBrowser(playwright, browserName, browserPath, { colorScheme: scheme }) : null;
      const reader = await (own ?? browser).newContext();
      const page = await reader.newPage();
      if (!own) await page.emulateMedia({ colorScheme: scheme });
      await page.goto(address);
      await page.setInputFiles('#files', [example, latin]);
      await page.waitForFunction(() => document.querySelectorAll('#results a.save[href]').length === 2, null, { timeout: 30000 });
      const seen = await contrasts(page);
      await reader.close();
      await own?.close();
      assert.equal(seen.scheme, scheme, 'the preview starts in the reader\'s scheme');
      assert.ok(scheme === 'dark' ? seen.page < 0.05 : seen.page > 0.9, `${scheme}: the page's background`);
      const low = seen.found.filter(([, , ratio]) => ratio < 4.5);
      assert.deepEqual(low, [], `${scheme}: text below 4.5:1`);
      assert.ok(seen.found.length > 20, `${scheme}: ${seen.found.length} texts measured`);
    }
  });

  it('raised no error and asked for nothing it should not', () => {
    assert.deepEqual(problems, []);
  });
});

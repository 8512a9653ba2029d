// A site made by lspcolor-site as html-validate and a browser take it,
// opened from disk: valid pages, every link leading to a page and an
// element that exist, the index's filter narrowing the list as one types,
// a call opening its definition's line in another file, a tile call its
// key in the dialog file, and the whole page in the dark palette when
// the reader asks for it.
//
// LSPCOLOR_SITE names the program (default ../../build/lspcolor-site);
// LSPCOLOR_BROWSER=firefox runs it in Firefox.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { browserSetup, launchBrowser, screenshotPath } from './support.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const program = process.env.LSPCOLOR_SITE ?? join(root, 'build/lspcolor-site');

const { HtmlValidate } = await import('html-validate').catch(() => ({}));
const browserName = process.env.LSPCOLOR_BROWSER || 'chromium';
const { browserPath, playwright, skipReason } = await browserSetup(program, [
  [HtmlValidate, 'html-validate not installed: run npm ci in tests/browser'],
], browserName);
if (skipReason) console.log(`site suite skipped: ${skipReason}`);

const library = {
  'main.lsp': ';; Draws the plan.\n(defun c:Plan (/ p id)\n  (setq p (getpoint))\n  (Draw-Frame p)\n  (load "lib/frames")\n'
    + '  (setq id (load_dialog "dialogs/num"))\n  (new_dialog "numinc" id)\n  (set_tile "n" "1")\n  (start_dialog))\n',
  'dialogs/num.DCL': 'numinc : dialog {\n  label = "Numbers";\n  : edit_box { key = "n"; }\n  ok_cancel;\n}\n',
  'lib/frames.lsp': [
    ';; Helpers.', '', ';; Draws a frame round a point.', '(defun draw-frame (p)', '  (mark p))',
    ...Array.from({ length: 80 }, (_, i) => `; filler ${i}`),
    ';; Marks a point.', '(defun mark (p) (princ p))',  // line 87
    ...Array.from({ length: 40 }, (_, i) => `; more filler ${i}`),
    '(defun c:Zoom () (mark 1))', '',
  ].join('\n'),
};

describe(`a site in ${browserName}`, { skip: skipReason }, () => {
  let work;
  let site;
  let browser;
  let tab;

  before(async () => {
    work = mkdtempSync(join(tmpdir(), 'lspcolor-site-'));
    for (const [name, text] of Object.entries(library)) {
      mkdirSync(dirname(join(work, 'src', name)), { recursive: true });
      writeFileSync(join(work, 'src', name), text);
    }
    site = join(work, 'site');
    execFileSync(program, [join(work, 'src'), site]);
    browser = await launchBrowser(playwright, browserName, browserPath);
    tab = await browser.newPage({ viewport: { width: 900, height: 400 } });
  });

  after(async () => {
    await browser?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it('passes html-validate\'s recommended rules on every page', async () => {
    const validator = new HtmlValidate({ extends: ['html-validate:recommended'] });
    const pages = readdirSync(site, { recursive: true }).filter((name) => name.endsWith('.html'));
    assert.equal(pages.length, 4);
    for (const name of pages) {
      const report = await validator.validateString(readFileSync(join(site, name), 'utf8'));
      const messages = report.results.flatMap((result) => result.messages.map((m) => `${m.line}: ${m.ruleId}: ${m.message}`));
      assert.deepEqual(messages, [], name);
    }
  });

  it('narrows the index as one types in the filter', async () => {
    await tab.goto(pathToFileURL(join(site, 'index.html')).href, { waitUntil: 'load' });
    const shown = () => tab.evaluate(() => [...document.querySelectorAll('li[data-filter]')]
      .filter((item) => item.offsetParent !== null).map((item) => item.querySelector('code').textContent));
    // In path order (dialogs/ and lib/ before main.lsp), each file's commands first.
    assert.deepEqual(await shown(), ['numinc', 'c:Zoom', 'draw-frame', 'mark', 'c:Plan']);
    await tab.fill('#filter', 'MARKS');  // a description, in another letter case
    assert.deepEqual(await shown(), ['mark']);
    const filesShown = await tab.evaluate(() => [...document.querySelectorAll('.lsp-file')]
      .filter((file) => file.offsetParent !== null).length);
    assert.equal(filesShown, 1, 'a file with nothing left is hidden');
    await tab.fill('#filter', '');
    assert.equal((await shown()).length, 5);
  });

  it('leads every link of every page to a page and an element that exist', async () => {
    const pages = readdirSync(site, { recursive: true }).filter((name) => name.endsWith('.html'));
    const ids = new Map();  // page URL -> its ids
    const links = [];
    for (const name of pages) {
      const url = pathToFileURL(join(site, name)).href;
      await tab.goto(url, { waitUntil: 'load' });
      const found = await tab.evaluate(() => ({
        ids: [...document.querySelectorAll('[id]')].map((element) => element.id),
        hrefs: [...document.querySelectorAll('a[href]')].map((a) => a.href),
      }));
      ids.set(url, new Set(found.ids));
      for (const href of found.hrefs) links.push({ from: name, href });
    }
    const broken = [];
    for (const { from, href } of links) {
      const target = new URL(href);
      const page = `${target.origin === 'null' ? 'file://' : target.origin}${target.pathname}`;
      const file = fileURLToPath(page);
      if (!file.startsWith(site) || !existsSync(file)) {
        broken.push(`${from}: ${href}`);
      } else if (target.hash && !ids.get(page)?.has(decodeURIComponent(target.hash.slice(1)))) {
        broken.push(`${from}: ${href}`);
      }
    }
    assert.deepEqual(broken, []);
    // The dialog's links are among them: the file, the dialog and the key.
    for (const end of ['num.DCL.html', 'num.DCL.html#dialog-numinc', 'num.DCL.html#key-numinc-n']) {
      assert.ok(links.some(({ from, href }) => from === 'main.lsp.html' && href.endsWith(end)), end);
    }
    assert.ok(links.length > 40, `${links.length} links`);
  });

  it('opens a tile call\'s key in the dialog file', async () => {
    await tab.goto(pathToFileURL(join(site, 'main.lsp.html')).href, { waitUntil: 'load' });
    await tab.click('a[href$="#key-numinc-n"]');
    await tab.waitForURL(/dialogs\/num\.DCL\.html#key-numinc-n$/);
    const target = await tab.evaluate(() => ({
      text: document.querySelector(':target')?.textContent,
      line: document.querySelector(':target')?.closest('.lsp-line')?.id,
      string: document.querySelector(':target')?.parentElement.className,
    }));
    assert.deepEqual(target, { text: '"n"', line: 'L3', string: 'lsp-string' });
  });

  it('opens a call\'s definition at its line in the other file', async () => {
    await tab.goto(pathToFileURL(join(site, 'main.lsp.html')).href, { waitUntil: 'load' });
    await tab.click('text=Draw-Frame');
    await tab.waitForURL(/frames\.lsp\.html#L4$/);
    const target = await tab.evaluate(() => ({
      id: document.querySelector(':target')?.id,
      text: document.querySelector(':target')?.textContent,
      top: Math.round(document.querySelector(':target').getBoundingClientRect().top),
    }));
    assert.equal(target.id, 'L4');
    assert.match(target.text, /^\(defun draw-frame \(p\)$/);
    // A call within the file, of a name further down, scrolls its line to the top.
    await tab.click('#L5 a[href="#L87"]');
    await tab.waitForURL(/#L87$/);
    const top = await tab.evaluate(() => Math.round(document.getElementById('L87').getBoundingClientRect().top));
    assert.ok(top >= 0 && top < 50, `line 87 at the top, not at ${top}`);
  });

  it('shows a page\'s header and its links in view: the README\'s screenshot', async () => {
    const shot = await browser.newPage({ viewport: { width: 900, height: 520 } });
    await shot.emulateMedia({ colorScheme: 'light' });
    await shot.goto(pathToFileURL(join(site, 'main.lsp.html')).href, { waitUntil: 'load' });
    const header = await shot.evaluate(() => {
      const inView = (element) => {
        const box = element?.getBoundingClientRect();
        return Boolean(box && box.width > 0 && box.top >= 0 && box.bottom <= innerHeight);
      };
      return {
        date: document.querySelector('header time')?.getAttribute('datetime'),
        index: inView([...document.querySelectorAll('header a')].find((a) => a.textContent === 'Index')),
        call: inView([...document.querySelectorAll('pre a')].find((a) => a.textContent === 'Draw-Frame')),
        // A call's link is as wide as its text, not a line number's box.
        callWidths: (() => {
          const link = [...document.querySelectorAll('pre a')].find((a) => a.textContent === 'Draw-Frame');
          const text = document.createRange();
          text.selectNodeContents(link);
          return [link.getBoundingClientRect().width, text.getBoundingClientRect().width];
        })(),
      };
    });
    assert.match(header.date ?? '', /^\d{4}-\d{2}-\d{2}$/, 'the header dates the file');
    assert.ok(header.index, 'the link to the index is in view');
    assert.ok(header.call, 'a linked call is in view');
    assert.ok(Math.abs(header.callWidths[0] - header.callWidths[1]) < 1, `the call's link is as wide as its text: ${header.callWidths}`);
    await shot.screenshot({ path: screenshotPath('site.png') });
    await shot.close();
  });

  it('takes the reader\'s scheme for the whole page, body and header too', async () => {
    for (const [scheme, background] of [['light', 'rgb(255, 255, 255)'], ['dark', 'rgb(20, 22, 26)']]) {
      // Firefox's pages take the scheme the browser is started with.
      const schemed = browserName === 'firefox'
        ? await launchBrowser(playwright, browserName, browserPath, { colorScheme: scheme }) : browser;
      const schemedTab = schemed === browser ? tab : await schemed.newPage({ viewport: { width: 900, height: 400 } });
      if (schemed === browser) await tab.emulateMedia({ colorScheme: scheme });
      try {
        for (const page of ['index.html', 'main.lsp.html']) {
          await schemedTab.goto(pathToFileURL(join(site, page)).href, { waitUntil: 'load' });
          const body = await schemedTab.evaluate(() => getComputedStyle(document.body).backgroundColor);
          assert.equal(body, background, `${page} ${scheme}`);
          await schemedTab.screenshot({ path: screenshotPath(`site-${browserName}-${page.replace(/\W/g, '-')}-${scheme}.png`) });
        }
      } finally {
        if (schemed !== browser) await schemed.close();
      }
    }
    if (browserName !== 'firefox') await tab.emulateMedia({ colorScheme: null });
  });
});

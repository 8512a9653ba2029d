// Pages in class markup as html-validate and Chromium take them: valid
// HTML by html-validate's recommended rules, the source's text in the
// block, and with line numbers: a page opened at #L12 shows line 12 at the
// top, each number links to its own line, a copy of the whole block is the
// source without its numbers, and the numbers stay in one column that the
// code never runs into, up to 100,000 lines.
//
// Needs what page.test.mjs needs, and html-validate (npm ci in this folder).
// LSPCOLOR names the program (default ../../build/lspcolor),
// LSPCOLOR_CORPUS_DIR a folder of real .lsp files (default ../../../shared/corpus).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { browserSetup, launchBrowser, screenshotPath } from './support.mjs';
import { commandEnvironment } from '../support/command_environment.mjs';
import { lspFilesUnder } from '../support/corpus.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const program = process.env.LSPCOLOR ?? join(root, 'build/lspcolor');
const corpusDir = process.env.LSPCOLOR_CORPUS_DIR ?? resolve(root, '../shared/corpus');

// Asked for only here, so the suite can say it is missing.
const { HtmlValidate } = await import('html-validate').catch(() => ({}));
const { browserPath, playwright, skipReason } = await browserSetup(program, [
  [HtmlValidate, 'html-validate not installed: run npm ci in tests/browser'],
]);
if (skipReason) console.log(`class markup suite skipped: ${skipReason}`);

// The command's page for `bytes`, written as `name` in `work`, with the
// settings (class markup unless said otherwise).
function commandPage(work, name, bytes, settings = {}, background) {
  writeFileSync(join(work, name), bytes);
  return execFileSync(program, background === undefined ? [name] : [name, background], {
    cwd: work, maxBuffer: 1 << 30, env: commandEnvironment({ markup: 'class', ...settings }),
  });
}

// The block of a class markup page: from its <pre> to its </pre>.
function blockOf(page) {
  const text = page.toString('latin1');
  const start = text.indexOf('<pre class="lspcolor', text.indexOf('\n<body'));
  return text.slice(start, text.indexOf('</code></pre>\n', start) + '</code></pre>\n'.length);
}

// The source as a browser must show it: up to its first NUL, CR LF and a
// lone CR as a line feed, every line ended.
function shownText(bytes) {
  const nul = bytes.indexOf(0);
  const text = (nul < 0 ? bytes : bytes.subarray(0, nul)).toString('latin1').replace(/\r\n?/g, '\n');
  return text === '' || text.endsWith('\n') ? text : `${text}\n`;
}

const routine = Buffer.from([
  '; draws a <grid> & labels "it"',
  '(defun c:grid (/ p n)',
  '  (setq p (getpoint "\\nBase point: ") n 12.5)',
  '  (princ "a string',
  'over two lines") #',
  '  (if (>= n 0) (1+ n))',
  ')',
].join('\r\n') + '\r\n', 'latin1');

describe('pages in class markup', { skip: skipReason }, () => {
  let work;
  let validator;

  before(() => {
    work = mkdtempSync(join(tmpdir(), 'lspcolor-class-'));
    validator = new HtmlValidate({ extends: ['html-validate:recommended'] });
  });

  after(() => {
    if (work) rmSync(work, { recursive: true, force: true });
  });

  // The rules an HTML text breaks, one line each; empty when none.
  const problems = async (html) => {
    const report = await validator.validateString(html);
    return report.results.flatMap(({ messages }) => messages.map(({ ruleId, message, line }) => `${line}: ${ruleId}: ${message}`));
  };

  it('passes html-validate\'s recommended rules, page and lines, with every setting', async () => {
    const settings = [{}, { palette: 'dark' }, { palette: 'classic', lineNumbers: 'on' }, { lineNumbers: 'on', charset: 'auto' },
      { palette: 'light', keywords: 'any-case', charset: 'utf-8' }];
    const names = [['routine.lsp', undefined], ['a&b <c> "d".lsp', '"); } </style><script>alert(1)</script>.png'],
      ['empty.lsp', 'paper.gif']];
    for (const options of settings) {
      for (const [name, background] of names) {
        const bytes = name === 'empty.lsp' ? Buffer.alloc(0) : routine;
        const page = commandPage(work, name, bytes, options, background);
        assert.deepEqual(await problems(page.toString('latin1')), [], `${name} with ${JSON.stringify(options)}`);
        // The lines alone, in a page of one's own.
        const own = `<!DOCTYPE html>\n<html lang="en">\n<head>\n<title>x</title>\n</head>\n<body>\n${blockOf(page)}</body>\n</html>\n`;
        assert.deepEqual(await problems(own), [], `the lines of ${name} with ${JSON.stringify(options)}`);
      }
    }
    // What class markup is for: the FONT page breaks them.
    const fontPage = execFileSync(program, ['routine.lsp'], { cwd: work, env: commandEnvironment({}) });
    assert.ok((await problems(fontPage.toString('latin1'))).some((problem) => /deprecated|FONT|font/i.test(problem)));
  });

  // Every tenth: the whole corpus takes html-validate some 8 minutes
  // (1,786 files passed when it was run whole).
  it('passes them for every tenth real AutoLISP file, with line numbers', { skip: !existsSync(corpusDir) && `no corpus at ${corpusDir}` },
    async () => {
      const failing = [];
      const files = lspFilesUnder(corpusDir).filter((_, n) => n % 10 === 0);
      for (const file of files) {
        const page = commandPage(work, 'corpus.lsp', readFileSync(file), { lineNumbers: 'on', charset: 'auto' });
        const found = await problems(page.toString('latin1'));
        if (found.length > 0) failing.push(`${file}: ${found.slice(0, 3).join('; ')}`);
      }
      console.log(`html-validate: ${files.length} files, ${failing.length} with problems`);
      assert.deepEqual(failing.slice(0, 10), []);
    });

  describe('in Chromium', () => {
    let browser;
    let tab;

    before(async () => {
      browser = await launchBrowser(playwright, 'chromium', browserPath);
      tab = await browser.newPage({ viewport: { width: 900, height: 600 } });
    });

    after(async () => {
      await browser?.close();
    });

    // Writes the page of `bytes` and opens it at `fragment`.
    async function open(bytes, settings, fragment = '', timeout = 30000) {
      const page = commandPage(work, 'routine.lsp', bytes, settings);
      const path = join(work, 'page.html');
      writeFileSync(path, page);
      await tab.goto(`${pathToFileURL(path).href}${fragment}`, { waitUntil: 'load', timeout });
    }

    it('shows the source as its text, with and without line numbers, the title and heading its name', async () => {
      for (const settings of [{}, { lineNumbers: 'on' }, { palette: 'dark', lineNumbers: 'on' }]) {
        await open(routine, settings);
        const shown = await tab.evaluate(() => ({
          text: document.querySelector('pre.lspcolor').textContent,
          title: document.title,
          heading: document.querySelector('h1').textContent,
          characterSet: document.characterSet,
        }));
        assert.equal(shown.text, shownText(routine), JSON.stringify(settings));
        assert.equal(shown.title, 'routine.lsp');
        assert.equal(shown.heading, 'routine.lsp');
        const shot = Object.entries(settings).map(([name, value]) => `${name}-${value}`).join('-') || 'default';
        await tab.screenshot({ path: screenshotPath(`class-page-${shot}.png`), fullPage: true });
      }
    });

    it('gives the background as the body\'s image, whatever its bytes', async () => {
      const background = '"); } </style><script>window.broken = 1</script> a\\b\'c.png';
      const page = commandPage(work, 'routine.lsp', routine, {}, background);
      writeFileSync(join(work, 'background.html'), page);
      await tab.goto(pathToFileURL(join(work, 'background.html')).href, { waitUntil: 'load' });
      const shown = await tab.evaluate(() => ({
        image: getComputedStyle(document.body).backgroundImage,
        broken: window.broken,
        scripts: document.scripts.length,
      }));
      assert.equal(shown.broken, undefined);
      assert.equal(shown.scripts, 0);
      const expected = new URL(background, pathToFileURL(join(work, 'background.html')).href).href;
      assert.equal(shown.image, `url("${expected}")`);
    });

    // Many lines, so that a line far down is not on the first screen.
    const longRoutine = Buffer.from(Array.from({ length: 400 }, (_, n) => `(setq line${n + 1} "${n + 1}") ; line ${n + 1}\n`).join(''));

    it('opens at the line its address names, and each number links to its own line', async () => {
      await open(longRoutine, { lineNumbers: 'on' }, '#L200');
      const at = await tab.evaluate(() => ({
        top: document.getElementById('L200').getBoundingClientRect().top,
        scrolled: window.scrollY,
        target: document.querySelector(':target')?.id,
      }));
      assert.ok(at.scrolled > 0, 'scrolled down');
      assert.ok(Math.abs(at.top) < 2, `line 200 at the top, not ${at.top}px`);
      assert.equal(at.target, 'L200');
      await tab.click('#L350 a');
      const clicked = await tab.evaluate(() => ({
        hash: location.hash,
        top: document.getElementById('L350').getBoundingClientRect().top,
        href: document.querySelector('#L350 a').getAttribute('href'),
      }));
      assert.equal(clicked.hash, '#L350');
      assert.equal(clicked.href, '#L350');
      assert.ok(Math.abs(clicked.top) < 2, `line 350 at the top, not ${clicked.top}px`);
    });

    it('copies the whole block as the source lines, without their numbers', async () => {
      for (const bytes of [routine, longRoutine]) {
        await open(bytes, { lineNumbers: 'on' });
        const selected = await tab.evaluate(() => {
          const selection = getSelection();
          selection.removeAllRanges();
          const range = document.createRange();
          range.selectNodeContents(document.querySelector('pre.lspcolor'));
          selection.addRange(range);
          return selection.toString();
        });
        // Chromium leaves the block's last line feed out of a selection's text.
        assert.equal(selected.replace(/\n$/, ''), shownText(bytes).replace(/\n$/, ''));
        // And as a reader does it: select all, then the block's part of it.
        await tab.click('pre.lspcolor', { clickCount: 3 });
        const line = await tab.evaluate(() => getSelection().toString());
        assert.ok(!/^\d/.test(line), `a line's selection starts with its code, not its number: ${JSON.stringify(line)}`);
      }
    });

    it('keeps the numbers in one column up to 100,000 lines, which the code never runs into', { timeout: 400000 }, async () => {
      const lines = Array.from({ length: 100000 }, (_, n) => (n % 1000 === 0 ? `(princ "${'x'.repeat(300)}")` : `(setq a ${n})`));
      await open(Buffer.from(`${lines.join('\n')}\n`), { lineNumbers: 'on' }, '', 180000);
      // On a narrow screen too, where a long line would wrap if it could.
      await tab.setViewportSize({ width: 400, height: 600 });
      const measured = await tab.evaluate(() => {
        const lineHeight = document.getElementById('L2').getBoundingClientRect().height;
        return [1, 9, 10, 99, 100, 999, 1000, 1001, 9999, 10000, 99999, 100000].map((number) => {
          const line = document.getElementById(`L${number}`);
          const link = line.querySelector(':scope > a');
          const range = document.createRange();
          const code = link.nextSibling;
          const text = code.nodeType === Node.TEXT_NODE ? code : code.firstChild;
          range.setStart(text, 0);
          range.setEnd(text, 1);
          const box = link.getBoundingClientRect();
          return {
            number,
            shown: getComputedStyle(link, '::before').content,
            numberRight: box.right,
            numberWidth: box.width,
            codeLeft: range.getBoundingClientRect().left,
            lineBoxes: line.getClientRects().length,
            height: line.getBoundingClientRect().height,
            lineHeight,
          };
        });
      });
      await tab.setViewportSize({ width: 900, height: 600 });
      const [first] = measured;
      for (const line of measured) {
        assert.equal(line.shown, `"${line.number}"`, `line ${line.number}'s number is drawn from data-line`);
        assert.equal(line.codeLeft, first.codeLeft, `line ${line.number}: the code starts where line 1's does`);
        assert.equal(line.numberRight, first.numberRight, `line ${line.number}: its number ends where line 1's does`);
        assert.ok(line.numberRight <= line.codeLeft, `line ${line.number}: the number ends before the code`);
        assert.equal(line.lineBoxes, 1, `line ${line.number} stays on one line`);
        assert.equal(line.height, line.lineHeight, `line ${line.number} is one line high`);
      }
      assert.equal(basename(tab.url()), 'page.html');
    });
  });
});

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
import { createServer } from 'node:http';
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

    // The WCAG 2 contrast of two computed colours, in the page.
    const contrastSource = `(a, b) => {
      const luminance = (rgb) => {
        const [r, g, b] = rgb.match(/\\d+(\\.\\d+)?/g).slice(0, 3).map((c) => {
          const v = Number(c) / 255;
          return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
      return (hi + 0.05) / (lo + 0.05);
    }`;

    it('takes the block\'s palette on the whole page: by the palette, or by the reader\'s scheme', async () => {
      const cases = [
        { palette: 'dark', scheme: 'light', dark: true },
        { palette: 'auto', scheme: 'dark', dark: true },
        { palette: 'auto', scheme: 'light', dark: false },
        { palette: 'light', scheme: 'dark', dark: false },
        { palette: 'classic', scheme: 'dark', dark: false },
      ];
      try {
        for (const { palette, scheme, dark } of cases) {
          await tab.emulateMedia({ colorScheme: scheme });
          await open(routine, { palette });
          const shown = await tab.evaluate((contrastSource) => {
            const contrast = eval(contrastSource); // eslint-disable-line no-eval
            const body = getComputedStyle(document.body).backgroundColor;
            const page = getComputedStyle(document.documentElement).backgroundColor;
            return {
              body,
              block: getComputedStyle(document.querySelector('pre.lspcolor')).backgroundColor,
              canvas: page === 'rgba(0, 0, 0, 0)' ? body : page,
              heading: contrast(getComputedStyle(document.querySelector('h1')).color, body),
              darkBody: contrast(body, 'rgb(0, 0, 0)') < contrast(body, 'rgb(255, 255, 255)'),
            };
          }, contrastSource);
          const label = `${palette} in a ${scheme} browser`;
          assert.equal(shown.darkBody, dark, `${label}: ${JSON.stringify(shown)}`);
          assert.equal(shown.canvas, shown.body, `${label}: the body's colour is the page's`);
          if (palette !== 'classic') assert.equal(shown.block, shown.body, `${label}: the block and the page one colour`);
          assert.ok(shown.heading >= 4.5, `${label}: the heading at ${shown.heading.toFixed(2)}:1`);
          await tab.screenshot({ path: screenshotPath(`class-page-${palette}-in-${scheme}.png`) });
        }
      } finally {
        await tab.emulateMedia({ colorScheme: 'light' });
      }
    });

    // The colour Chromium shows at (x, y) of a screenshot, read back through
    // a canvas.
    async function pixelAt(png, x, y) {
      return tab.evaluate(async ([url, x, y]) => {
        const image = new Image();
        image.src = url;
        await image.decode();
        const canvas = document.createElement('canvas');
        [canvas.width, canvas.height] = [image.width, image.height];
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return [...context.getImageData(x, y, 1, 1).data.slice(0, 3)];
      }, [`data:image/png;base64,${png.toString('base64')}`, x, y]);
    }

    it('lets the background image through the classic block, as the default page does', async () => {
      writeFileSync(join(work, 'paper.svg'),
        '<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="#3366cc"/></svg>');
      const behind = async (settings) => {
        writeFileSync(join(work, 'routine.lsp'), routine);
        writeFileSync(join(work, 'paper.html'), commandPage(work, 'routine.lsp', routine, settings, 'paper.svg'));
        await tab.goto(pathToFileURL(join(work, 'paper.html')).href, { waitUntil: 'load' });
        // Right of the block's longest line: background, no text.
        const box = await tab.evaluate(() => {
          const { right, top } = document.querySelector('pre').getBoundingClientRect();
          return { x: Math.floor(right) - 4, y: Math.floor(top) + 4 };
        });
        return pixelAt(await tab.screenshot(), box.x, box.y);
      };
      assert.deepEqual(await behind({ markup: 'font' }), [0x33, 0x66, 0xcc], 'the default page shows it');
      assert.deepEqual(await behind({ palette: 'classic' }), [0x33, 0x66, 0xcc], 'classic shows it');
      assert.deepEqual(await behind({ palette: 'light' }), [0xff, 0xff, 0xff], 'light keeps its own background');
    });

    it('fits a phone: code at a readable size, a long line scrolling in the block', async () => {
      const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      try {
        const page = await phone.newPage();
        const wide = Buffer.from(`(setq s "${'a long string, '.repeat(20)}")\n(princ s)\n`);
        const measure = async (html) => {
          writeFileSync(join(work, 'phone.html'), html);
          await page.goto(pathToFileURL(join(work, 'phone.html')).href, { waitUntil: 'load' });
          return page.evaluate(() => {
            const pre = document.querySelector('pre.lspcolor');
            return {
              layoutWidth: window.innerWidth,
              scale: window.visualViewport.scale,
              fontSize: parseFloat(getComputedStyle(pre.querySelector('code')).fontSize) * window.visualViewport.scale,
              blockScrolls: pre.scrollWidth > pre.clientWidth && getComputedStyle(pre).overflowX === 'auto',
              pageWidth: document.documentElement.scrollWidth,
            };
          });
        };
        const html = commandPage(work, 'routine.lsp', wide, { lineNumbers: 'on' }).toString('latin1');
        const shown = await measure(html);
        assert.equal(shown.layoutWidth, 390, JSON.stringify(shown));
        assert.ok(shown.fontSize >= 12, `code at ${shown.fontSize} CSS px`);
        assert.ok(shown.blockScrolls, 'the long line scrolls in the block');
        assert.ok(shown.pageWidth <= 390, `the page itself ${shown.pageWidth} px wide`);
        await page.screenshot({ path: screenshotPath('class-page-phone.png') });
        // What the viewport line does: without it the phone lays out at 980 px.
        const without = await measure(html.replace(/<meta name="viewport"[^>]*>\n/, ''));
        assert.ok(without.layoutWidth >= 980 && without.fontSize < 12, JSON.stringify(without));
      } finally {
        await phone.close();
      }
    });

    it('shows UTF-8 text right from a server that sends no charset, and 8-bit text with its set', async () => {
      // Only the page: anything else the browser asks for is not there.
      const server = createServer((request, response) => {
        const served = request.url === '/served.html';
        response.writeHead(served ? 200 : 404, { 'Content-Type': 'text/html' });
        response.end(served ? readFileSync(join(work, 'served.html')) : '');
      });
      await new Promise((done) => server.listen(0, '127.0.0.1', done));
      try {
        const cases = [
          ['UTF-8, no setting', Buffer.from('(princ "n\u00b0 caf\u00e9")\n'), {}, 'UTF-8'],
          ['8-bit with its set', Buffer.from('(princ "n\xb0 caf\xe9")\n', 'latin1'), { charset: 'windows-1252' }, 'windows-1252'],
        ];
        for (const [label, bytes, settings, characterSet] of cases) {
          writeFileSync(join(work, 'served.html'), commandPage(work, 'routine.lsp', bytes, settings));
          await tab.goto(`http://127.0.0.1:${server.address().port}/served.html`, { waitUntil: 'load' });
          const shown = await tab.evaluate(() => ({ text: document.querySelector('pre').textContent, set: document.characterSet }));
          assert.deepEqual(shown, { text: '(princ "n\u00b0 caf\u00e9")\n', set: characterSet }, label);
        }
      } finally {
        server.close();
      }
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

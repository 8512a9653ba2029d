// The Sphinx project and the MkDocs site of python/README.md, built by
// python/tests/build_sites.py with the Python package's lexer, as Chromium
// shows them: in each AutoLISP block, built-in names, strings and comments
// have the colours the theme gives their Pygments types (Sphinx: its
// Pygments stylesheet; Material: its code colour variables, in the light
// and in the dark scheme), and those are not the block's plain colour.
//
// LSPCOLOR_PYTHON_SITES names the folder the sites were built into; without
// it, Chromium or playwright-core the suite says it is skipped and why.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';

import { browserSetup, launchBrowser, screenshotPath } from './support.mjs';

const sites = process.env.LSPCOLOR_PYTHON_SITES ?? '';
const sphinxPage = join(sites, 'sphinx/index.html');
const mkdocsPage = join(sites, 'mkdocs/index.html');
const { browserPath, playwright, skipReason } = await browserSetup(sphinxPage, [
  [sites !== '', 'LSPCOLOR_PYTHON_SITES names no folder of built sites'],
  [existsSync(sphinxPage) && existsSync(mkdocsPage),
    `no sites under '${sites}': python_sites was skipped or failed (it says why)`],
]);
if (skipReason) console.log(`browser suite skipped: ${skipReason}`);

// The words each block is checked by: a built-in name, a string, a comment
// (their Pygments classes nb, s2, c1).
const kinds = [
  { kind: 'built-in name', className: 'nb', materialColour: '--md-code-hl-constant-color' },
  { kind: 'string', className: 's2', materialColour: '--md-code-hl-string-color' },
  { kind: 'comment', className: 'c1', materialColour: '--md-code-hl-comment-color' },
];

// In the page: for each AutoLISP block (`selector`), the shown colour of
// the first span of each class, the colour `expected` gives for it (a
// function of the class run in the page), and the block's own colour.
function blockColours(page, selector, expected) {
  return page.evaluate(([selector, kinds, expectedSource]) => {
    // eslint-disable-next-line no-new-func
    const expectedFor = new Function('block', 'kind', `return (${expectedSource})(block, kind);`);
    return [...document.querySelectorAll(selector)].map((block) => {
      const code = block.querySelector('code') ?? block.querySelector('pre');
      return {
        plain: getComputedStyle(code).color,
        kinds: kinds.map((kind) => {
          const span = code.querySelector(`span.${kind.className}`);
          return {
            kind: kind.kind,
            text: span?.textContent ?? null,
            shown: span ? getComputedStyle(span).color : null,
            expected: expectedFor(code, kind),
          };
        }),
      };
    });
  }, [selector, kinds, expected.toString()]);
}

function checkBlocks(blocks, count) {
  assert.equal(blocks.length, count, 'AutoLISP blocks on the page');
  for (const [number, block] of blocks.entries()) {
    const seen = new Set();
    for (const { kind, text, shown, expected } of block.kinds) {
      assert.ok(text !== null, `block ${number} has a ${kind}`);
      assert.ok(expected, `the theme has a colour for a ${kind}`);
      assert.equal(shown, expected, `block ${number}: ${kind} ${JSON.stringify(text)}`);
      assert.notEqual(shown, block.plain, `block ${number}: a ${kind} is coloured`);
      seen.add(shown);
    }
    assert.equal(seen.size, kinds.length, `block ${number}: each kind has a colour of its own`);
  }
}

// The built sites over HTTP, as a reader gets them (a page from a file
// may not read its own stylesheets' rules).
const contentTypes = { '.html': 'text/html; charset=utf-8', '.css': 'text/css', '.js': 'text/javascript',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.woff2': 'font/woff2', '.json': 'application/json' };
function serveSites() {
  return createServer((request, response) => {
    const path = normalize(join(sites, decodeURIComponent(new URL(request.url, 'http://x').pathname)));
    if (!path.startsWith(sites) || !existsSync(path) || !statSync(path).isFile()) return response.writeHead(404).end();
    const type = contentTypes[extname(path)] ?? 'application/octet-stream';
    return response.writeHead(200, { 'Content-Type': type }).end(readFileSync(path));
  });
}

describe('the Python package in Sphinx and MkDocs sites in Chromium', { skip: skipReason }, () => {
  let browser;
  let server;
  let origin;
  before(async () => {
    browser = await launchBrowser(playwright, 'chromium', browserPath);
    server = serveSites();
    await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
    origin = `http://127.0.0.1:${server.address().port}`;
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });

  it('colours the Sphinx blocks as its Pygments stylesheet says', async () => {
    const page = await browser.newPage();
    await page.goto(`${origin}/sphinx/index.html`);
    // The stylesheet's own rule for the class, resolved by the browser.
    const fromStylesheet = (block, kind) => {
      for (const sheet of document.styleSheets) {
        for (const rule of sheet.cssRules) {
          if (rule.selectorText === `.highlight .${kind.className}` && rule.style.color) {
            const probe = document.createElement('span');
            probe.style.color = rule.style.color;
            block.append(probe);
            const colour = getComputedStyle(probe).color;
            probe.remove();
            return colour;
          }
        }
      }
      return null;
    };
    // The code-block and the literalinclude.
    checkBlocks(await blockColours(page, 'div.highlight-autolisp', fromStylesheet), 2);
    await page.screenshot({ path: screenshotPath('python-sphinx.png'), fullPage: true });
    await page.close();
  });

  it('colours the Material blocks by its code colours, light and dark', async () => {
    const page = await browser.newPage();
    await page.goto(`${origin}/mkdocs/index.html`);
    // The theme's variable for the kind, resolved where the code is.
    const fromVariable = (block, kind) => {
      const probe = document.createElement('span');
      probe.style.color = `var(${kind.materialColour})`;
      block.append(probe);
      const colour = getComputedStyle(probe).color;
      probe.remove();
      return colour;
    };
    const scheme = () => page.evaluate(() => document.body.getAttribute('data-md-color-scheme'));
    assert.equal(await scheme(), 'default');
    const light = await blockColours(page, '.md-typeset .highlight', fromVariable);
    checkBlocks(light, 2);
    await page.screenshot({ path: screenshotPath('python-mkdocs-light.png'), fullPage: true });

    // The reader's own switch in the header.
    await page.click('label[title="Switch to dark mode"]');
    await page.waitForFunction(() => document.body.getAttribute('data-md-color-scheme') === 'slate');
    const dark = await blockColours(page, '.md-typeset .highlight', fromVariable);
    checkBlocks(dark, 2);
    await page.screenshot({ path: screenshotPath('python-mkdocs-dark.png'), fullPage: true });
    for (const [index, { kind, shown }] of light[0].kinds.entries()) {
      assert.notEqual(dark[0].kinds[index].shown, shown, `the dark scheme has its own colour for a ${kind}`);
    }
    await page.close();
  });

  // The lspcolor fence: the converter's class markup, coloured by
  // lspcolor.css, follows Material's scheme switch with its own palettes.
  it('colours the lspcolor fence by lspcolor.css, light and dark, with contrast', async () => {
    const page = await browser.newPage();
    await page.goto(`${origin}/mkdocs/index.html`);
    const shown = () => page.evaluate(() => {
      const luminance = (rgb) => {
        const [r, g, b] = rgb.match(/\d+(\.\d+)?/g).slice(0, 3).map((c) => {
          const v = Number(c) / 255;
          return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const contrast = (a, b) => {
        const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
        return (hi + 0.05) / (lo + 0.05);
      };
      const block = document.querySelector('.md-typeset pre.lspcolor');
      const background = getComputedStyle(block).backgroundColor;
      return Object.fromEntries(['lsp-keyword', 'lsp-string', 'lsp-comment', 'lsp-operator'].map((kind) => {
        const colour = getComputedStyle(block.querySelector(`span.${kind}`)).color;
        return [kind, { colour, contrast: contrast(colour, background) }];
      }));
    });
    const light = await shown();
    await page.click('label[title="Switch to dark mode"]');
    await page.waitForFunction(() => document.body.getAttribute('data-md-color-scheme') === 'slate');
    const dark = await shown();
    await page.screenshot({ path: screenshotPath('python-mkdocs-lspcolor-dark.png'), fullPage: true });
    for (const kind of Object.keys(light)) {
      assert.ok(light[kind].contrast >= 4.5, `${kind} light: ${JSON.stringify(light[kind])}`);
      assert.ok(dark[kind].contrast >= 4.5, `${kind} dark: ${JSON.stringify(dark[kind])}`);
      assert.notEqual(light[kind].colour, dark[kind].colour, `${kind} has a dark colour of its own`);
    }
    await page.close();
  });

  // The fence's options: numbered lines with ids of their own per block,
  // marked lines across the block in the target line's colour (every kind
  // on them at 4.5:1 or more, light and dark), the title above its block.
  it('numbers, marks and titles the lspcolor fence as its options say', async () => {
    const page = await browser.newPage();
    await page.goto(`${origin}/mkdocs/index.html#b2-L1`);
    const shown = () => page.evaluate(() => {
      const luminance = (rgb) => {
        const [r, g, b] = rgb.match(/\d+(\.\d+)?/g).slice(0, 3).map((c) => {
          const v = Number(c) / 255;
          return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const contrast = (a, b) => {
        const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
        return (hi + 0.05) / (lo + 0.05);
      };
      const ids = [...document.querySelectorAll('[id]')].map((element) => element.id);
      const marked = [...document.querySelectorAll('pre.lspcolor .lsp-hl')];
      const block = marked[0].closest('pre');
      const title = block.previousElementSibling;
      const number = getComputedStyle(block.querySelector('.lsp-line > a'), '::before').content;
      return {
        duplicates: ids.filter((id, at) => ids.indexOf(id) !== at),
        target: document.querySelector(':target')?.closest('pre') === document.getElementById('b2-L1').closest('pre')
          && document.getElementById('b2-L1').closest('pre') !== block,
        marked: marked.map((line) => line.querySelector('.lsp-line').id),
        markedWide: marked.every((line) => line.getBoundingClientRect().width >= block.clientWidth - 40),
        markedBackground: getComputedStyle(marked[0]).backgroundColor,
        blockBackground: getComputedStyle(block).backgroundColor,
        lowest: Math.min(...marked.flatMap((line) => [...line.querySelectorAll('span:not(.lsp-line)')]
          .map((span) => contrast(getComputedStyle(span).color, getComputedStyle(line).backgroundColor)))),
        title: title.className === 'lsp-title' ? title.textContent : null,
        titleAbove: title.getBoundingClientRect().bottom <= block.getBoundingClientRect().top,
        number,
      };
    });
    for (const scheme of ['light', 'dark']) {
      if (scheme === 'dark') {
        await page.click('label[title="Switch to dark mode"]');
        await page.waitForFunction(() => document.body.getAttribute('data-md-color-scheme') === 'slate');
      }
      const seen = await shown();
      assert.deepEqual(seen.duplicates, [], 'no id twice on the page');
      assert.ok(seen.target, '#b2-L1 is a line of the second numbered block');
      assert.deepEqual(seen.marked, ['b1-L2', 'b1-L4', 'b1-L5']);
      assert.ok(seen.markedWide, 'a marked line spans the block');
      assert.notEqual(seen.markedBackground, seen.blockBackground, `${scheme}: marked lines stand out`);
      assert.ok(seen.lowest >= 4.5, `${scheme}: every kind on a marked line at 4.5:1, lowest ${seen.lowest}`);
      assert.equal(seen.title, 'hello.lsp');
      assert.ok(seen.titleAbove, 'the title stands above its block');
      assert.equal(seen.number, '"1"', 'the numbers are drawn');
    }
    await page.screenshot({ path: screenshotPath('python-mkdocs-lspcolor-options.png'), fullPage: true });
    await page.close();
  });
});

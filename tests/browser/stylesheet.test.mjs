// lspcolor.css as a browser applies it to class markup: which palette each
// scheme switch chooses, every kind's contrast with the background it is
// drawn on (WCAG 2), the classic palette against the default page byte for
// byte, and the line numbers' column.
//
// The class markup is made here from the module's tokens, as the markup is
// defined: <pre class="lspcolor"><code>, a span per kind but plain and line
// ends, and optionally each line in its own span with its number's link.
// Needs what browser_pages needs and the WebAssembly build's module
// (LSPCOLOR_WASM, default ../../build-wasm/web/lspcolor.wasm);
// LSPCOLOR_STYLESHEET names the stylesheet (default ../../style/lspcolor.css);
// LSPCOLOR_BROWSER=firefox runs it in Firefox.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { browserLabel, browserSetup, launchBrowser } from './support.mjs';
import { commandEnvironment } from '../support/command_environment.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const program = process.env.LSPCOLOR ?? join(root, 'build/lspcolor');
const wasmPath = process.env.LSPCOLOR_WASM ?? join(root, 'build-wasm/web/lspcolor.wasm');
const stylesheet = process.env.LSPCOLOR_STYLESHEET ?? join(root, 'style/lspcolor.css');

const browserName = process.env.LSPCOLOR_BROWSER || 'chromium';
const { browserPath, playwright, skipReason } = await browserSetup(program, [
  [existsSync(wasmPath), `no module at ${wasmPath}: build the WebAssembly build first (see docs/web-page.md)`],
  [existsSync(stylesheet), `no stylesheet at ${stylesheet}`],
], browserName);
if (skipReason) console.log(`stylesheet suite skipped: ${skipReason}`);

// WCAG 2: relative luminance of an [r, g, b] of 0..255, and the contrast
// ratio of two colours.
const channel = (value) => {
  const c = value / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
};
const luminance = ([r, g, b]) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
const contrast = (a, b) => {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
};

// Class markup for `text` (bytes) from its tokens; each line ends in a line
// feed, as on the page. With `lineNumbers` each line is its own span, with
// its number's link.
const spanKinds = new Set(['keyword', 'hash', 'comment', 'string', 'number', 'operator']);
const entities = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };
function classMarkup(text, tokens, { classes = 'lspcolor', lineNumbers = false } = {}) {
  const escaped = (start, end) => Buffer.from(text.subarray(start, end).toString('latin1')
    .replace(/[&<>"]/g, (c) => entities[c]), 'latin1');
  const lines = [[]];
  for (const { kind, start, end } of tokens) {
    if (kind === 'line-end') lines.push([]);
    else if (spanKinds.has(kind)) lines.at(-1).push(Buffer.from(`<span class="lsp-${kind}">`), escaped(start, end), Buffer.from('</span>'));
    else lines.at(-1).push(escaped(start, end));
  }
  if (lines.at(-1).length === 0) lines.pop();
  const body = lines.map((parts, i) => {
    const line = Buffer.concat(parts);
    if (!lineNumbers) return Buffer.concat([line, Buffer.from('\n')]);
    const n = i + 1;
    return Buffer.concat([Buffer.from(`<span class="lsp-line" id="L${n}"><a href="#L${n}" data-line="${n}"></a>`),
      line, Buffer.from('</span>\n')]);
  });
  return Buffer.concat([Buffer.from(`<pre class="${classes}"><code>`), ...body, Buffer.from('</code></pre>\n')]);
}

// A host page's own rules that a block must withstand: a theme's code block
// before the stylesheet (as a theme's CSS comes first), a plain `pre code`
// and link rule after it.
const themeBefore = `<style>
.md-typeset pre > code { color: #888888; background-color: #cccccc; white-space: pre-wrap; }
</style>`;
const hostAfter = `<style>
pre { background: #eeeeee; color: #555555; white-space: pre-wrap; }
pre code { color: #777777; background: #333333; white-space: pre-wrap; }
a, a:visited { color: #ff00ff; text-decoration: underline; }
</style>`;

function pageAround(block, { html = '', body = '', host = false, extra = '' } = {}) {
  return Buffer.concat([Buffer.from(`<!DOCTYPE html>
<html ${html}>
<head>
<title>block</title>
${host ? themeBefore : ''}
<link rel="stylesheet" href="${pathToFileURL(stylesheet).href}">
${host ? hostAfter : ''}
${extra}
</head>
<body class="md-typeset" ${body}>
`), block, Buffer.from('</body>\n</html>\n')]);
}

// In the page: each shown character of the first pre, outside line ends, as
// [colour, weight, style], and the text.
const looksScript = () => {
  const pre = document.querySelector('pre');
  const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
  const looks = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const style = getComputedStyle(node.parentElement);
    const look = [style.color, String(Number(style.fontWeight) >= 700 ? 'bold' : 'normal'), style.fontStyle];
    for (const char of node.data) if (char !== '\n') looks.push(look);
  }
  return { text: pre.textContent, looks };
};

// In the page: for each kind of each line of the block (plain text, each
// span's kind, the line number's ::before), its colour, weight and style and
// the colour of the background it is drawn on (its own and its ancestors',
// composed over the canvas), as [r, g, b].
const paintScript = () => {
  const rgba = (text) => {
    const [r, g, b, a = 1] = text.match(/[\d.]+/g).map(Number);
    return [r, g, b, a];
  };
  const drawnOn = (element) => {
    const layers = [];
    for (let e = element; e; e = e.parentElement) {
      const colour = rgba(getComputedStyle(e).backgroundColor);
      if (colour[3] > 0) layers.push(colour);
      if (colour[3] === 1) break;
    }
    let under = [255, 255, 255];
    for (const [r, g, b, a] of layers.reverse()) under = [r, g, b].map((c, i) => c * a + under[i] * (1 - a));
    return under;
  };
  const lookOf = (element, pseudo) => {
    const style = getComputedStyle(element, pseudo);
    return {
      colour: rgba(style.color).slice(0, 3),
      background: drawnOn(element),
      bold: Number(style.fontWeight) >= 700,
      italic: style.fontStyle === 'italic',
      underlined: style.textDecorationLine !== 'none',
    };
  };
  const code = document.querySelector('pre.lspcolor > code');
  const pre = code.parentElement;
  const preStyle = getComputedStyle(pre);
  const rowWidth = pre.clientWidth - parseFloat(preStyle.paddingLeft) - parseFloat(preStyle.paddingRight);
  const lines = [...code.querySelectorAll('.lsp-line')];
  return lines.map((line) => {
    const kinds = {};
    if ([...line.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.data.trim())) kinds.plain = lookOf(line);
    for (const span of line.querySelectorAll('span[class^="lsp-"]')) kinds[span.className.slice(4)] ??= lookOf(span);
    const number = line.querySelector('.lsp-line > a');
    kinds['line-number'] = lookOf(number, '::before');
    return { id: line.id, target: line.matches(':target'), kinds, coversRow: line.getBoundingClientRect().width >= rowWidth - 0.5 };
  });
};

// Every kind on line 2, which the paths open as the link's target, and on
// line 3, which stays as every other line.
const sample = Buffer.from('(defun c:demo (/ p) ; a comment\n'
  + '  (setq p #1 "a<b>&\\"q\\"" n 2.5e3 (car \'(1 . 2))) ; r\n'
  + '  (princ "x") (setq q #2 7) ; every kind again\n'
  + ')\n');

// Where each switch leads: the reader's scheme, a site's switch on html (or
// the body, as Material for MkDocs has it), a palette class. Each is tried
// against the opposite scheme, and switches against the opposite one too.
const paths = [
  { name: 'the reader\'s light scheme', scheme: 'light', palette: 'light' },
  { name: 'the reader\'s dark scheme', scheme: 'dark', palette: 'dark' },
  { name: 'html data-theme="dark"', scheme: 'light', html: 'data-theme="dark"', palette: 'dark' },
  { name: 'html class="dark"', scheme: 'light', html: 'class="dark"', palette: 'dark' },
  { name: 'data-md-color-scheme="slate"', scheme: 'light', body: 'data-md-color-scheme="slate"', palette: 'dark' },
  { name: 'html data-theme="light"', scheme: 'dark', html: 'data-theme="light"', palette: 'light' },
  { name: 'html class="light"', scheme: 'dark', html: 'class="light"', palette: 'light' },
  { name: 'data-md-color-scheme="default"', scheme: 'dark', body: 'data-md-color-scheme="default"', palette: 'light' },
  { name: 'lsp-light under a dark scheme and html class="dark"', scheme: 'dark', html: 'class="dark"', classes: 'lsp-light', palette: 'light' },
  { name: 'lsp-dark under a light scheme and html data-theme="light"', scheme: 'light', html: 'data-theme="light"', classes: 'lsp-dark', palette: 'dark' },
  { name: 'lsp-classic under a dark scheme and data-md-color-scheme="slate"', scheme: 'dark', body: 'data-md-color-scheme="slate"',
    classes: 'lsp-classic', palette: 'classic' },
];
const regularKinds = ['plain', 'operator', 'number', 'string'];

// The docs themes a block lands in, with their real CSS where this machine
// has it (npm ci here: VitePress's default theme and Infima, Docusaurus's
// CSS; Debian: mkdocs-material, furo), each theme's wrapping of a block,
// and its scheme switch tried against the reader's opposite scheme.
const firstFile = (folder, pattern) => {
  if (!existsSync(folder)) return null;
  const name = readdirSync(folder).find((file) => pattern.test(file));
  return name === undefined ? null : join(folder, name);
};
const vitepressStyles = join(here, 'node_modules/vitepress/dist/client/theme-default/styles');
const materialStyles = '/usr/share/mkdocs/themes/material/assets/stylesheets';
const themes = [
  {
    name: 'VitePress', install: 'npm ci in tests/browser',
    css: ['vars.css', 'base.css', 'components/vp-doc.css', 'components/vp-code.css'].map((file) => join(vitepressStyles, file)),
    wrap: (block) => `<div id="app"><div class="VPDoc"><div class="vp-doc"><div class="language-autolisp vp-adaptive-theme">`
      + `<button title="Copy Code" class="copy"></button><span class="lang">autolisp</span>${block}</div></div></div></div>`,
    // VitePress marks dark by html.dark alone; light is its absence.
    states: [{ html: 'class="dark"', palette: 'dark' }, { html: '', palette: 'light' }],
  },
  {
    name: 'Material for MkDocs', install: 'apt-get install mkdocs-material',
    css: [firstFile(materialStyles, /^main\..*\.min\.css$/), firstFile(materialStyles, /^palette\..*\.min\.css$/)],
    wrap: (block) => `<div class="md-container"><main class="md-main"><div class="md-content">`
      + `<article class="md-content__inner md-typeset">${block}</article></div></main></div>`,
    states: [{ body: 'data-md-color-scheme="slate"', palette: 'dark' }, { body: 'data-md-color-scheme="default"', palette: 'light' }],
  },
  {
    name: 'Furo', install: 'apt-get install furo',
    css: ['/usr/lib/python3/dist-packages/furo/theme/furo/static/styles/furo.css'],
    wrap: (block) => `<div class="page"><div class="main"><div class="content"><article role="main">${block}</article></div></div></div>`,
    // Furo's switch is on the body; "auto" follows the reader.
    states: [{ body: 'data-theme="dark"', palette: 'dark' }, { body: 'data-theme="light"', palette: 'light' },
      { body: 'data-theme="auto"', palette: 'reader' }],
  },
  {
    name: 'Docusaurus (Infima)', install: 'npm ci in tests/browser',
    css: [join(here, 'node_modules/infima/dist/css/default/default.css')],
    wrap: (block) => `<div class="main-wrapper"><main class="container"><div class="markdown">${block}</div></main></div>`,
    states: [{ html: 'data-theme="dark"', palette: 'dark' }, { html: 'data-theme="light"', palette: 'light' }],
  },
];

describe(`lspcolor.css in ${browserLabel(browserName)}`, { skip: skipReason }, () => {
  const browsers = [];
  const tabs = {};  // scheme -> the tab whose pages see it
  let work;
  let tokensOf;

  before(async () => {
    work = mkdtempSync(join(tmpdir(), 'lspcolor-css-'));
    const { loadConverter } = await import(pathToFileURL(join(dirname(wasmPath), 'converter.js')));
    const converter = await loadConverter(readFileSync(wasmPath));
    tokensOf = (text) => {
      const { status, tokens } = converter.tokens(new Uint8Array(text));
      assert.equal(status, 0);
      return tokens;
    };
    // Chromium gives a tab its scheme; Firefox, through WebDriver BiDi,
    // only a browser of its own.
    for (const scheme of ['light', 'dark']) {
      if (browserName === 'chromium' && browsers.length > 0) {
        tabs[scheme] = await browsers[0].newPage();
      } else {
        browsers.push(await launchBrowser(playwright, browserName, browserPath, { colorScheme: scheme }));
        tabs[scheme] = await browsers.at(-1).newPage();
      }
      if (browserName === 'chromium') await tabs[scheme].emulateMedia({ colorScheme: scheme });
    }
  });

  after(async () => {
    for (const browser of browsers) await browser.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  // Opens `page` in the tab of `scheme` and returns the tab.
  let pages = 0;
  async function open(page, { scheme = 'light', hash = '' } = {}) {
    pages += 1;
    const file = join(work, `page-${pages}.html`);
    writeFileSync(file, page);
    const tab = tabs[scheme];
    await tab.goto(pathToFileURL(file).href + hash, { waitUntil: 'load' });
    const dark = await tab.evaluate(() => matchMedia('(prefers-color-scheme: dark)').matches);
    assert.equal(dark, scheme === 'dark', `the page sees the ${scheme} scheme`);
    return tab;
  }

  // The default page's look of `text`, and the look of its class markup
  // with `classes`, both in the same scheme.
  async function looksOfBoth(name, text, classes, options = {}) {
    writeFileSync(join(work, name), text);
    const fontTab = await open(execFileSync(program, [name], { cwd: work, env: commandEnvironment() }), options);
    const fontPage = await fontTab.evaluate(looksScript);
    const classTab = await open(pageAround(classMarkup(text, tokensOf(text), { classes }), options), options);
    return { fontPage, classPage: await classTab.evaluate(looksScript) };
  }

  const firstDifference = (a, b) => a.findIndex((look, i) => JSON.stringify(look) !== JSON.stringify(b[i]));

  it('gives the classic palette exactly the default page\'s colour, weight and style, byte for byte', async () => {
    const texts = [['gridlbl.lsp', readFileSync(join(root, 'examples/gridlbl.lsp'))], ['sample.lsp', sample]];
    for (const [name, text] of texts) {
      for (const scheme of ['light', 'dark']) {
        const { fontPage, classPage } = await looksOfBoth(name, text, 'lspcolor lsp-classic', { scheme, host: true });
        assert.equal(classPage.text, fontPage.text, `${name}: the same text`);
        assert.ok(fontPage.looks.length > 50, `${name}: the page shows its text`);
        const at = firstDifference(classPage.looks, fontPage.looks);
        assert.equal(at, -1, `${name}, ${scheme} scheme: character ${at} is ${classPage.looks[at]} in class markup, `
          + `${fontPage.looks[at]} on the page`);
      }
    }
  });

  it('keeps bold and italic as on the default page in every palette', async () => {
    for (const { name, scheme, html, body, classes = '', palette } of paths) {
      const { fontPage, classPage } = await looksOfBoth('sample.lsp', sample, `lspcolor ${classes}`.trim(),
        { scheme, html, body, host: true });
      const style = ({ looks }) => looks.map(([, weight, fontStyle]) => `${weight} ${fontStyle}`);
      const at = firstDifference(style(classPage), style(fontPage));
      assert.equal(at, -1, `${name} (${palette}): character ${at} is ${style(classPage)[at]}, on the page ${style(fontPage)[at]}`);
    }
  });

  // Each path's paint of the sample with line numbers and line 2 opened as
  // the target, in a host page with its own code rules.
  async function paintOf({ scheme, html, body, classes = '' }, { host = true, extra = '' } = {}) {
    const block = classMarkup(sample, tokensOf(sample), { classes: `lspcolor ${classes}`.trim(), lineNumbers: true });
    const tab = await open(pageAround(block, { html, body, host, extra }), { scheme, hash: '#L2' });
    return tab.evaluate(paintScript);
  }

  it('chooses the palette each switch names, whatever the host page\'s own code rules', async () => {
    const fixed = {};
    for (const palette of ['light', 'dark', 'classic']) fixed[palette] = await paintOf({ classes: `lsp-${palette}` }, { host: false });
    const background = (paint) => paint[0].kinds.plain.background;
    assert.ok(luminance(background(fixed.light)) > 0.5, 'the light palette has a light background');
    assert.ok(luminance(background(fixed.dark)) < 0.05, 'the dark palette has a dark background');
    assert.notDeepEqual(fixed.light, fixed.classic);
    for (const path of paths) {
      assert.deepEqual(await paintOf(path), fixed[path.palette], `${path.name}: the ${path.palette} palette`);
    }
  });

  it('gives every kind and the line numbers at least 4.5:1 contrast, on a line and on the target line', async (t) => {
    const lowest = {};  // palette -> kind -> [on a line, on the target line]: the lowest ratio of any path
    for (const path of paths) {
      const paint = await paintOf(path);
      assert.deepEqual(paint.map(({ target }) => target), [false, true, false, false], `${path.name}: line 2 is the target`);
      for (const line of [1, 2]) {
        assert.deepEqual(Object.keys(paint[line].kinds).sort(),
          ['comment', 'hash', 'keyword', 'line-number', 'number', 'operator', 'plain', 'string'], `every kind on line ${line + 1}`);
      }
      for (const { id, target, kinds } of paint) {
        for (const [kind, look] of Object.entries(kinds)) {
          const ratio = contrast(look.colour, look.background);
          const figures = ((lowest[path.palette] ??= {})[kind] ??= [Infinity, Infinity]);
          figures[target ? 1 : 0] = Math.min(figures[target ? 1 : 0], ratio);
          if (path.palette === 'classic' && kind !== 'line-number') continue;  // the page's own colours
          assert.ok(ratio >= 4.5, `${path.name}, ${id}: ${kind} ${look.colour} on ${look.background} is ${ratio.toFixed(2)}:1`);
        }
      }
      assert.notDeepEqual(paint[1].kinds.plain.background, paint[0].kinds.plain.background, `${path.name}: the target line is marked`);
      assert.ok(paint[1].coversRow, `${path.name}: the target line is marked across the whole row`);
    }
    for (const [palette, kinds] of Object.entries(lowest)) {
      t.diagnostic(`${palette}: ${Object.entries(kinds).map(([kind, [line, target]]) => `${kind} ${line.toFixed(2)}/${target.toFixed(2)}`).join(', ')}`);
    }
  });

  // Each theme's CSS before the stylesheet and after it (a bundler's order
  // is the site's), each of its schemes under either reader's scheme: the
  // block in the palette the site shows, every kind at 4.5:1 or more.
  it('holds against the docs themes\' own CSS, each scheme and its switch against the reader\'s', async (t) => {
    const fixed = {};
    for (const palette of ['light', 'dark']) fixed[palette] = (await paintOf({ classes: `lsp-${palette}` }, { host: false }))[0].kinds.plain.background;
    const block = classMarkup(sample, tokensOf(sample), { lineNumbers: true }).toString('latin1');
    for (const theme of themes) {
      const missing = theme.css.filter((file) => file === null || !existsSync(file));
      if (missing.length > 0) {
        t.diagnostic(`${theme.name}: not tried, its CSS is not here (${theme.install})`);
        continue;
      }
      const css = theme.css.map((file) => `<style>\n${readFileSync(file, 'utf8')}\n</style>`).join('\n');
      const ours = `<link rel="stylesheet" href="${pathToFileURL(stylesheet).href}">`;
      let lowest = Infinity;
      for (const { html = '', body = '', palette } of theme.states) {
        for (const scheme of ['light', 'dark']) {
          for (const order of ['theme first', 'stylesheet first']) {
            const head = order === 'theme first' ? `${css}\n${ours}` : `${ours}\n${css}`;
            const page = `<!DOCTYPE html>\n<html lang="en" ${html}>\n<head>\n<title>${theme.name}</title>\n${head}\n</head>\n`
              + `<body ${body}>\n${theme.wrap(block)}\n</body>\n</html>\n`;
            const tab = await open(Buffer.from(page, 'latin1'), { scheme });
            const paint = await tab.evaluate(paintScript);
            const expected = palette === 'reader' ? scheme : palette;
            const label = `${theme.name}, ${html || body || 'no switch'}, the reader ${scheme}, ${order}`;
            assert.deepEqual(paint[0].kinds.plain.background, fixed[expected], `${label}: the ${expected} palette's background`);
            for (const { id, kinds } of paint) {
              for (const [kind, look] of Object.entries(kinds)) {
                const ratio = contrast(look.colour, look.background);
                lowest = Math.min(lowest, ratio);
                assert.ok(ratio >= 4.5, `${label}, ${id}: ${kind} ${look.colour} on ${look.background} is ${ratio.toFixed(2)}:1`);
              }
            }
          }
        }
      }
      t.diagnostic(`${theme.name}: every state held, the lowest contrast ${lowest.toFixed(2)}:1`);
    }
  });

  it('tells the kinds without bold or italic apart by luminance, each at least 1.4:1 from the next', async () => {
    for (const palette of ['light', 'dark']) {
      const [, , { kinds }] = await paintOf({ classes: `lsp-${palette}` });
      for (const kind of regularKinds) assert.ok(!kinds[kind].bold && !kinds[kind].italic, `${palette}: ${kind} is plain type`);
      const background = kinds.plain.background;
      const byContrast = regularKinds.map((kind) => [kind, contrast(kinds[kind].colour, background)]).sort((a, b) => b[1] - a[1]);
      for (let i = 1; i < byContrast.length; i += 1) {
        const [[nearer], [farther]] = [byContrast[i - 1], byContrast[i]];
        const apart = contrast(kinds[nearer].colour, kinds[farther].colour);
        assert.ok(apart >= 1.4, `${palette}: ${nearer} and ${farther} are ${apart.toFixed(2)}:1 apart`);
      }
    }
  });

  it('lets a site set a colour that wins over every palette', async () => {
    const extra = '<style>:root { --lsp-string: #123456; --lsp-background: #fafafa; }</style>';
    for (const path of paths) {
      const [first, target] = await paintOf(path, { extra });
      assert.deepEqual(target.kinds.string.colour, [0x12, 0x34, 0x56], path.name);
      assert.deepEqual(first.kinds.operator.background, [0xfa, 0xfa, 0xfa], path.name);
    }
  });

  it('draws line numbers in one column, unlinked-looking, outside a copy, the code never wrapped', async () => {
    // Lines numbered to six digits, one of them longer than the window.
    const numbers = [1, 9, 10, 99999, 100000, 999999];
    const long = `(setq s "${'x'.repeat(400)}")`;
    const lines = numbers.map((n, i) => `<span class="lsp-line" id="L${n}"><a href="#L${n}" data-line="${n}"></a>`
      + `<span class="lsp-operator">(</span>x${i === 3 ? long : ''}</span>\n`);
    const block = Buffer.from(`<pre class="lspcolor"><code>${lines.join('')}</code></pre>\n`);
    const tab = await open(pageAround(block, { host: true }));
    const layout = await tab.evaluate(() => {
      const rows = [...document.querySelectorAll('.lsp-line')].map((line) => {
        const number = line.querySelector('.lsp-line > a').getBoundingClientRect();
        const code = line.querySelector('.lsp-operator').getBoundingClientRect();
        return { numberRight: number.right, numberTop: number.top, codeLeft: code.left, codeTop: code.top, numberWidth: number.width };
      });
      const anchor = getComputedStyle(document.querySelector('.lsp-line > a'));
      const digit = (() => {
        const probe = document.createElement('span');
        probe.textContent = '0';
        document.querySelector('code').append(probe);
        const width = probe.getBoundingClientRect().width;
        probe.remove();
        return width;
      })();
      const selection = getSelection();
      selection.selectAllChildren(document.querySelector('pre'));
      const copied = selection.toString();
      selection.removeAllRanges();
      const pre = document.querySelector('pre');
      return {
        rows, digit, copied, underline: anchor.textDecorationLine, userSelect: anchor.userSelect || anchor.webkitUserSelect,
        lineHeight: pre.querySelector('.lsp-line').getBoundingClientRect().height, preScrolls: pre.scrollWidth > pre.clientWidth,
      };
    });
    const [first] = layout.rows;
    for (const row of layout.rows) {
      assert.ok(Math.abs(row.numberRight - first.numberRight) < 0.5, 'the numbers end in one column');
      assert.ok(Math.abs(row.codeLeft - first.codeLeft) < 0.5, 'the code starts in one column');
      assert.ok(Math.abs(row.numberTop - row.codeTop) < layout.lineHeight / 2, 'a number stays on its line');
      assert.ok(row.codeLeft - row.numberRight >= layout.digit * 0.99, 'a gap of a character or more before the code');
    }
    assert.ok(first.numberWidth >= 6 * layout.digit - 0.5, 'room for six digits');
    assert.ok(layout.preScrolls, 'the long line is not wrapped: the block scrolls');
    assert.equal(layout.underline, 'none');
    assert.equal(layout.userSelect, 'none');
    const code = numbers.map((n, i) => `(x${i === 3 ? long : ''}\n`).join('');
    assert.equal(layout.copied.replace(/\n$/, ''), code.replace(/\n$/, ''), 'a copy of the block is the code alone');
  });
});

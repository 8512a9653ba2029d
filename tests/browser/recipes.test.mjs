// The site generators' recipes of docs/highlighter-recipes.md, built from
// that page's own files with the generators installed from npm, as
// Chromium shows them: in the AutoLISP block a built-in, a definition, a
// comment and a string each have a colour of their own, and none is the
// block's plain colour (that of a parenthesis).
//
// LSPCOLOR_GRAMMAR_DIR names the build's grammars folder; without it,
// Chromium, playwright-core or a generator the suite says it is skipped and
// why.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, symlinkSync,
  writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { browserSetup, launchBrowser, screenshotPath } from './support.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const modules = join(here, 'node_modules');
const recipesPage = join(here, '../../docs/highlighter-recipes.md');
const grammars = process.env.LSPCOLOR_GRAMMAR_DIR ?? '';
const textMate = join(grammars, 'autolisp.tmLanguage.json');
const highlightJs = join(grammars, 'autolisp.highlightjs.mjs');
const prism = join(grammars, 'autolisp.prism.mjs');

/// The files a recipe page gives: each code block right after a
/// `<!-- recipe-file: PATH... -->` line, under each path it names.
export function recipeFiles(markdown) {
  const files = new Map();
  const block = /<!-- recipe-file: ([^>]*?) -->\n(`{3,})[^\n]*\n([\s\S]*?)\n\2\n/g;
  for (const [, paths, , text] of markdown.matchAll(block)) {
    for (const path of paths.split(/\s+/)) {
      if (files.has(path)) throw new Error(`${path} is given twice`);
      files.set(path, `${text}\n`);
    }
  }
  return files;
}

// Each recipe: the generator it needs, the grammar file it takes and
// where, how it is built and the page it makes.
const recipes = [
  {
    name: 'VitePress', folder: 'vitepress', needs: 'vitepress', grammar: [textMate, '.vitepress'],
    build: [join(modules, 'vitepress/bin/vitepress.js'), 'build'], page: '.vitepress/dist/index.html',
  },
  {
    name: 'Astro', folder: 'astro', needs: 'astro', grammar: [textMate, '.'],
    build: [join(modules, 'astro/astro.js'), 'build'], page: 'dist/index.html',
    environment: { ASTRO_TELEMETRY_DISABLED: '1' },
  },
  {
    name: 'Eleventy', folder: 'eleventy', needs: '@11ty/eleventy', grammar: [highlightJs, '.'],
    build: [join(modules, '@11ty/eleventy/cmd.cjs'), '--quiet'], page: '_site/index.html',
  },
  {
    name: 'markdown-it', folder: 'markdown-it', needs: 'highlight.js', grammar: [highlightJs, '.'],
    build: ['render.mjs'], page: 'routines.html',
  },
  {
    name: 'Docusaurus', folder: 'docusaurus', needs: '@docusaurus/core', grammar: [prism, 'src'],
    build: [join(modules, '@docusaurus/core/bin/docusaurus.mjs'), 'build'], page: 'build/index.html',
    environment: { NO_UPDATE_NOTIFIER: '1' },
  },
];

const given = existsSync(recipesPage) ? recipeFiles(readFileSync(recipesPage, 'utf8')) : new Map();
const { browserPath, playwright, skipReason } = await browserSetup(textMate, [
  [grammars !== '', 'LSPCOLOR_GRAMMAR_DIR names no grammars folder'],
  [existsSync(highlightJs), `no ${highlightJs}: build the target grammars`],
  [existsSync(prism), `no ${prism}: build the target grammars`],
  ...recipes.map(({ needs }) => [existsSync(join(modules, needs)), `${needs} not installed (run: npm ci --prefix tests/browser)`]),
  [existsSync(join(modules, 'markdown-it')), 'markdown-it not installed (run: npm ci --prefix tests/browser)'],
]);
if (skipReason) console.log(`browser suite skipped: ${skipReason}`);

// The words the block is checked by, as the recipe page's fence has them.
const words = [
  { kind: 'built-in', text: 'getpoint' },
  { kind: 'definition', text: 'c:gridlbl' },
  { kind: 'comment', text: ';; Labels a grid of points.' },
  { kind: 'string', text: '"Done."' },
];

// A recipe's folder: its files from the page, the grammar file, and the
// npm folder the generators are installed in.
function makeRecipe(work, recipe) {
  const folder = join(work, recipe.folder);
  let files = 0;
  for (const [path, text] of given) {
    if (!path.startsWith(`${recipe.folder}/`)) continue;
    const target = join(work, path);
    mkdirSync(dirname(target), { recursive: true });
    writeFileSync(target, text);
    files += 1;
  }
  assert.ok(files >= 2, `the recipe page gives ${recipe.name}'s files`);
  const [grammar, into] = recipe.grammar;
  mkdirSync(join(folder, into), { recursive: true });
  copyFileSync(grammar, join(folder, into, grammar.split('/').pop()));
  symlinkSync(modules, join(folder, 'node_modules'), 'dir');
  return folder;
}

function build(folder, recipe) {
  const run = spawnSync(process.execPath, recipe.build, {
    cwd: folder, encoding: 'utf8', timeout: 240_000, env: { ...process.env, ...recipe.environment },
  });
  assert.equal(run.status, 0, `${recipe.name} builds:\n${run.stdout}\n${run.stderr}`);
  const page = join(folder, recipe.page);
  assert.ok(existsSync(page), `${recipe.name} writes ${recipe.page}`);
  return page;
}

// In the page: the block's plain colour and the colour each word is shown
// in (the element that holds just that word).
function shownColours(page) {
  return page.evaluate((words) => {
    const code = [...document.querySelectorAll('pre code, pre')].find((element) => element.textContent.includes('gridlbl'));
    if (!code) return null;
    const holder = (text) => {
      const walker = document.createTreeWalker(code, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (node.textContent.trim() === text) return node.parentElement;
      }
      return null;
    };
    const paren = holder('(') ?? code;
    return {
      plain: getComputedStyle(paren).color,
      words: words.map(({ kind, text }) => {
        const element = holder(text);
        return { kind, text, shown: element ? getComputedStyle(element).color : null };
      }),
    };
  }, words);
}

// A site over HTTP from its root, as its absolute links need.
const contentTypes = { '.html': 'text/html; charset=utf-8', '.css': 'text/css', '.js': 'text/javascript',
  '.mjs': 'text/javascript', '.svg': 'image/svg+xml', '.woff2': 'font/woff2', '.json': 'application/json' };
function serve(root) {
  return createServer((request, response) => {
    let path = normalize(join(root, decodeURIComponent(new URL(request.url, 'http://x').pathname)));
    if (existsSync(path) && statSync(path).isDirectory()) path = join(path, 'index.html');
    if (!path.startsWith(root) || !existsSync(path)) return response.writeHead(404).end();
    return response.writeHead(200, { 'Content-Type': contentTypes[extname(path)] ?? 'application/octet-stream' })
      .end(readFileSync(path));
  });
}

describe('the site generators\' recipes in Chromium', { skip: skipReason }, () => {
  let browser;
  let work;
  before(async () => {
    browser = await launchBrowser(playwright, 'chromium', browserPath);
    work = mkdtempSync(join(tmpdir(), 'lspcolor-recipes-'));
  });
  after(async () => {
    await browser?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it('reads every recipe file of the page', () => {
    const folders = new Set([...given.keys()].map((path) => path.split('/')[0]));
    assert.deepEqual([...folders].sort(), recipes.map(({ folder }) => folder).sort());
  });

  for (const recipe of recipes) {
    it(`colours AutoLISP in ${recipe.name}`, async () => {
      const folder = makeRecipe(work, recipe);
      const built = build(folder, recipe);
      const root = dirname(built);
      const server = serve(root);
      await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
      try {
        const page = await browser.newPage();
        await page.emulateMedia({ colorScheme: 'light' });
        const where = recipe.build[0] === 'render.mjs'
          ? pathToFileURL(built).href
          : `http://127.0.0.1:${server.address().port}/${built.slice(root.length + 1)}`;
        await page.goto(where);
        const colours = await shownColours(page);
        assert.ok(colours, `${recipe.name}: the page has the AutoLISP block`);
        const seen = new Set();
        for (const { kind, text, shown } of colours.words) {
          assert.ok(shown, `${recipe.name}: the ${kind} ${text} is a token of its own`);
          assert.notEqual(shown, colours.plain, `${recipe.name}: the ${kind} ${text} is coloured`);
          seen.add(shown);
        }
        assert.equal(seen.size, words.length, `${recipe.name}: each kind has a colour of its own`);
        await page.screenshot({ path: screenshotPath(`recipe-${recipe.folder}.png`), fullPage: true });
        await page.close();
      } finally {
        server.close();
      }
    });
  }
});

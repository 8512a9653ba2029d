// The Hugo recipe of hugo/ as a site uses it: Debian's hugo builds a small
// site with the render hooks, lspcolor-hugo.mjs colours its blocks with the
// npm package, and Chromium shows them in lspcolor.css's colours.
//
// LSPCOLOR_NPM_DIR names the built npm package (default ../build-wasm/npm);
// CHROMIUM the browser, else chromium on PATH, with playwright-core from
// tests/browser (npm ci --prefix tests/browser).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');
const npmDir = resolve(process.env.LSPCOLOR_NPM_DIR ?? join(root, 'build-wasm/npm'));
const skip = spawnSync('hugo', ['version']).status !== 0 ? 'no Hugo (apt-get install hugo)'
  : !existsSync(join(npmDir, 'lspcolor.wasm'))
    ? `no npm package with its WebAssembly module at ${npmDir} (make the WebAssembly build, as the README's "In the browser" says)`
    : false;
if (skip) console.log(`Hugo suite skipped: ${skip}`);

// Code whose characters Hugo escapes, a definition, a block comment; a
// dialog; and a block of another language, which the recipe leaves alone.
const autolisp = '(defun c:hi (/ a) ;| block |;\n  (setq a "<b>&amp;\\n" b \'x c T))';
const dcl = 'hi : dialog { label = "Hi & <you>"; ok_only; }';
const markdown = ['---', 'title: AutoLISP', '---', '', '```autolisp', autolisp, '```', '', '```dcl', dcl, '```', '',
  '```lisp', '(setq a 1)', '```', ''].join('\n');

describe('the Hugo recipe', { skip }, () => {
  let work;
  let site;
  const run = (command, args) => spawnSync(command, args, { cwd: site, encoding: 'utf8' });
  before(() => {
    work = mkdtempSync(join(tmpdir(), 'lspcolor-hugo-'));
    site = join(work, 'site');
    mkdirSync(join(site, 'content'), { recursive: true });
    mkdirSync(join(site, 'static'), { recursive: true });
    mkdirSync(join(site, 'node_modules'), { recursive: true });
    // What the recipe says to do: its layouts and script, the package
    // installed beside them, its stylesheet in static/.
    cpSync(join(here, 'hugo/layouts'), join(site, 'layouts'), { recursive: true });
    copyFileSync(join(here, 'hugo/lspcolor-hugo.mjs'), join(site, 'lspcolor-hugo.mjs'));
    symlinkSync(npmDir, join(site, 'node_modules/lspcolor'));
    copyFileSync(join(npmDir, 'lspcolor.css'), join(site, 'static/lspcolor.css'));
    writeFileSync(join(site, 'hugo.toml'), "baseURL = 'https://example.org/'\ndisableKinds = ['taxonomy', 'term', 'RSS', 'sitemap', '404']\n");
    writeFileSync(join(site, 'layouts/index.html'), '<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8"><title>{{ .Title }}</title>'
      + '<link rel="stylesheet" href="lspcolor.css"></head><body>{{ .Content }}</body></html>\n');
    writeFileSync(join(site, 'content/_index.md'), markdown);
  });
  after(() => { if (work) rmSync(work, { recursive: true, force: true }); });

  it('leaves the blocks for the script, and the script colours them as the package does', async () => {
    const built = run('hugo', ['--quiet', '-d', 'public']);
    assert.equal(built.status, 0, built.stderr);
    const page = join(site, 'public/index.html');
    const before = readFileSync(page, 'utf8');
    assert.equal([...before.matchAll(/<pre class="lspcolor-source" data-syntax="(autolisp|dcl)">/g)].map((m) => m[1]).join(' '), 'autolisp dcl');
    const coloured = run(process.execPath, ['lspcolor-hugo.mjs', 'public']);
    assert.equal(coloured.status, 0, coloured.stderr);
    assert.equal(coloured.stdout, 'lspcolor-hugo.mjs: code blocks coloured: 2; pages rewritten: 1\n');
    const after = readFileSync(page, 'utf8');
    // Each block is exactly the package's class markup of the code as
    // written: Hugo's escapes undone, nothing else changed.
    const { load } = await import(pathToFileURL(join(npmDir, 'lspcolor.js')).href);
    const lspcolor = await load();
    const expected = before
      .replace(/<pre class="lspcolor-source" data-syntax="autolisp">[\s\S]*?<\/pre>/, () => lspcolor.lines(autolisp, { syntax: 'autolisp', markup: 'class' }))
      .replace(/<pre class="lspcolor-source" data-syntax="dcl">[\s\S]*?<\/pre>/, () => lspcolor.lines(dcl, { syntax: 'dcl', markup: 'class' }));
    assert.equal(after, expected);
    for (const span of ['<span class="lsp-definition">c:hi</span>', '<span class="lsp-block-comment">;| block |;</span>',
      '<span class="lsp-escape">\\n</span>', '&lt;b&gt;&amp;amp;', '<span class="lsp-keyword">dialog</span>']) {
      assert.ok(after.includes(span), span);
    }
    // The other language's block is Hugo's own.
    assert.match(after, /<code class="language-lisp" data-lang="lisp">/);
    // A second run finds nothing left to colour.
    assert.equal(run(process.execPath, ['lspcolor-hugo.mjs', 'public']).stdout, 'lspcolor-hugo.mjs: code blocks coloured: 0; pages rewritten: 0\n');
  });

  it('refuses a folder it cannot read, and a missing argument', () => {
    const missing = run(process.execPath, ['lspcolor-hugo.mjs', 'no-such-folder']);
    assert.equal(missing.status, 1);
    assert.match(missing.stderr, /^lspcolor-hugo\.mjs: no-such-folder: no such folder\n$/);
    const usage = run(process.execPath, ['lspcolor-hugo.mjs']);
    assert.equal(usage.status, 2);
    assert.match(usage.stderr, /^usage: node lspcolor-hugo\.mjs SITE_FOLDER/);
  });

  it('shows the blocks in lspcolor.css\'s colours in Chromium', async (t) => {
    let support;
    try {
      support = await import(pathToFileURL(join(root, 'tests/browser/support.mjs')).href);
    } catch (error) {
      t.skip(`no browser support: ${error.message}`);
      return;
    }
    const { browserPath, playwright, skipReason } = await support.browserSetup(join(site, 'public/index.html'));
    if (skipReason) {
      t.skip(skipReason);
      return;
    }
    const browser = await support.launchBrowser(playwright, 'chromium', browserPath);
    try {
      const page = await browser.newPage();
      await page.emulateMedia({ colorScheme: 'light' });
      await page.goto(pathToFileURL(join(site, 'public/index.html')).href);
      const colours = await page.evaluate(() => Object.fromEntries(['lsp-keyword', 'lsp-definition', 'lsp-string', 'lsp-block-comment']
        .map((cls) => [cls, getComputedStyle(document.querySelector(`pre.lspcolor .${cls}`)).color])
        .concat([['text', getComputedStyle(document.querySelector('pre.lspcolor code')).color]])));
      // Each kind in a colour of its own (a definition bold in the
      // text's), so the stylesheet reached the page.
      assert.notEqual(colours['lsp-keyword'], colours.text);
      assert.notEqual(colours['lsp-string'], colours.text);
      assert.notEqual(colours['lsp-block-comment'], colours.text);
      assert.notEqual(colours['lsp-keyword'], colours['lsp-string']);
      await page.screenshot({ path: support.screenshotPath('hugo-recipe.png') });
    } finally {
      await browser.close();
    }
  });
});

// The npm package's highlighter definitions (lspcolor/grammars/*) as a
// user gets them: `npm pack` in the WebAssembly build's npm/ folder, the
// tarball installed into a fresh project, each file resolved through the
// package's exports and used in its engine: vscode-textmate's grammar
// parser, highlight.js, Prism and CodeMirror in Node.js, Monaco and the
// CodeMirror page of grammars/recipes/codemirror (bundled by esbuild) in
// Chromium. The engines are those `npm ci --prefix grammars` installs,
// linked into the project as a user's own dependencies.
// LSPCOLOR_NPM_DIR names the folder (default ../../build-wasm/npm).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { browserSetup, launchBrowser, screenshotPath } from './support.mjs';
import { openMonaco } from '../../grammars/monaco-page.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const npmDir = process.env.LSPCOLOR_NPM_DIR ?? join(root, 'build-wasm/npm');
const engines = join(root, 'grammars/node_modules');
const esbuild = join(root, 'web/node_modules/.bin/esbuild');
const npm = process.platform === 'win32' ? 'npm.cmd' : 'npm';
const enginePackages = ['highlight.js', 'prismjs', 'vscode-textmate', '@codemirror/language', '@codemirror/state',
  '@codemirror/view', '@lezer/highlight', 'monaco-editor'];
const { browserPath, playwright, skipReason } = await browserSetup(join(npmDir, 'package.json'), [
  [enginePackages.every((name) => existsSync(join(engines, name))), 'the engines are not installed: run npm ci --prefix grammars'],
  [existsSync(esbuild), 'esbuild not installed: run npm ci --prefix web'],
  [existsSync(join(npmDir, 'grammars')), `no grammars in ${npmDir}: build the WebAssembly build first`],
]);
if (skipReason) console.log(`npm package grammars suite skipped: ${skipReason}`);

const files = ['autolisp.tmLanguage.json', 'language-configuration.json', 'autolisp.highlightjs.mjs', 'autolisp.prism.mjs',
  'autolisp.codemirror.mjs', 'autolisp.monarch.mjs', 'dcl.highlightjs.mjs', 'dcl.prism.mjs', 'dcl.codemirror.mjs',
  'dcl.monarch.mjs'];
const dclSample = 'numinc : dialog { // a note\n  label = "Numbers";\n  : row { : edit_box { key = "n"; edit_width = 5; } }\n  ok_cancel;\n}\n';
const sample = '(DEFUN c:hi (/ n) ; greets\n  (setq n 2.5) (princ "hi\\n") nil)\n';

describe('the npm package\'s grammars, installed from its tarball', { skip: skipReason }, () => {
  let work;
  let project;
  let load;

  before(() => {
    work = mkdtempSync(join(tmpdir(), 'lspcolor-npm-grammars-'));
    execFileSync(npm, ['pack', '--pack-destination', work], { cwd: npmDir, stdio: 'pipe' });
    const [tarball] = readdirSync(work).filter((file) => /^lspcolor-\d+\.\d+\.\d+\.tgz$/.test(file));
    assert.ok(tarball, 'npm pack made lspcolor-VERSION.tgz');
    project = join(work, 'project');
    mkdirSync(project);
    writeFileSync(join(project, 'package.json'), JSON.stringify({ name: 'uses-lspcolor-grammars', private: true, type: 'module' }));
    execFileSync(npm, ['install', '--offline', '--no-audit', '--no-fund', join(work, tarball)], { cwd: project, stdio: 'pipe' });
    for (const name of enginePackages) {
      mkdirSync(dirname(join(project, 'node_modules', name)), { recursive: true });
      symlinkSync(join(engines, name), join(project, 'node_modules', name), 'dir');
    }
    // What the project's own code imports, resolved from the project.
    const entry = join(project, 'load.mjs');
    writeFileSync(entry, 'export const load = (name, options) => import(name, options);\n');
    return import(pathToFileURL(entry).href).then((module) => { load = module.load; });
  });

  after(() => {
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it('resolves each grammar through its exports, from ES modules and CommonJS', async () => {
    const requireFromProject = createRequire(join(project, 'index.cjs'));
    for (const file of files) {
      const resolved = requireFromProject.resolve(`lspcolor/grammars/${file}`);
      assert.equal(resolved, join(project, 'node_modules/lspcolor/grammars', file));
    }
    const grammar = requireFromProject('lspcolor/grammars/autolisp.tmLanguage.json');
    assert.equal(grammar.scopeName, 'source.autolisp');
    const configuration = (await load('lspcolor/grammars/language-configuration.json', { with: { type: 'json' } })).default;
    assert.deepEqual(configuration.comments, { lineComment: ';', blockComment: [';|', '|;'] });
    // A file that is not exported stays out of reach.
    assert.throws(() => requireFromProject.resolve('lspcolor/grammars/generate.mjs'), /ERR_PACKAGE_PATH_NOT_EXPORTED|not defined by "exports"/);
  });

  it('colours AutoLISP in highlight.js, Prism and CodeMirror as the package gives them', async () => {
    const requireFromProject = createRequire(join(project, 'index.cjs'));
    const hljs = requireFromProject('highlight.js/lib/core');
    hljs.registerLanguage('autolisp', (await load('lspcolor/grammars/autolisp.highlightjs.mjs')).default);
    const html = hljs.highlight(sample, { language: 'autolisp' }).value;
    for (const span of ['<span class="hljs-built_in">DEFUN</span>', '<span class="hljs-title function_">c:hi</span>',
      '<span class="hljs-number float_">2.5</span>', '<span class="hljs-literal">nil</span>', '<span class="hljs-comment">; greets</span>']) {
      assert.ok(html.includes(span), `${span} in ${html}`);
    }

    const Prism = requireFromProject('prismjs');
    (await load('lspcolor/grammars/autolisp.prism.mjs')).register(Prism);
    const prismHtml = Prism.highlight(sample, Prism.languages.lsp, 'autolisp');
    for (const span of ['<span class="token builtin">DEFUN</span>', '<span class="token definition function">c:hi</span>',
      '<span class="token escape char">\\n</span>', '<span class="token constant boolean">nil</span>']) {
      assert.ok(prismHtml.includes(span), `${span} in ${prismHtml}`);
    }

    const { EditorState } = await load('@codemirror/state');
    const { ensureSyntaxTree } = await load('@codemirror/language');
    const { highlightTree, classHighlighter } = await load('@lezer/highlight');
    const { autolisp } = await load('lspcolor/grammars/autolisp.codemirror.mjs');
    const state = EditorState.create({ doc: sample, extensions: [autolisp] });
    const classes = [];
    highlightTree(ensureSyntaxTree(state, state.doc.length, 10000), classHighlighter,
      (from, to, name) => classes.push([state.doc.sliceString(from, to), name]));
    for (const pair of [['DEFUN', 'tok-keyword'], ['c:hi', 'tok-variableName tok-definition'], ['2.5', 'tok-number'],
      ['; greets', 'tok-comment'], ['\\n', 'tok-string2'], ['nil', 'tok-atom']]) {
      assert.ok(classes.some(([text, name]) => text === pair[0] && name === pair[1]), `${pair} in ${JSON.stringify(classes)}`);
    }
  });

  it('colours DCL in highlight.js, Prism and CodeMirror as the package gives them', async () => {
    const requireFromProject = createRequire(join(project, 'index.cjs'));
    const hljs = requireFromProject('highlight.js/lib/core');
    hljs.registerLanguage('dcl', (await load('lspcolor/grammars/dcl.highlightjs.mjs')).default);
    const html = hljs.highlight(dclSample, { language: 'dcl' }).value;
    for (const span of ['<span class="hljs-title class_">numinc</span>', '<span class="hljs-built_in">dialog</span>',
      '<span class="hljs-built_in">ok_cancel</span>', '<span class="hljs-variable">key</span>', '<span class="hljs-number">5</span>']) {
      assert.ok(html.includes(span), `${span} in ${html}`);
    }
    const Prism = requireFromProject('prismjs');
    (await load('lspcolor/grammars/dcl.prism.mjs')).register(Prism);
    const prismHtml = Prism.highlight(dclSample, Prism.languages.dcl, 'dcl');
    for (const span of ['<span class="token definition class-name">numinc</span>', '<span class="token keyword">edit_box</span>',
      '<span class="token comment">// a note</span>']) {
      assert.ok(prismHtml.includes(span), `${span} in ${prismHtml}`);
    }
    const { EditorState } = await load('@codemirror/state');
    const { ensureSyntaxTree } = await load('@codemirror/language');
    const { highlightTree, classHighlighter } = await load('@lezer/highlight');
    const { dcl } = await load('lspcolor/grammars/dcl.codemirror.mjs');
    const state = EditorState.create({ doc: dclSample, extensions: [dcl] });
    const classes = [];
    highlightTree(ensureSyntaxTree(state, state.doc.length, 10000), classHighlighter,
      (from, to, name) => classes.push([state.doc.sliceString(from, to), name]));
    for (const pair of [['numinc', 'tok-typeName'], ['row', 'tok-keyword'], ['"Numbers"', 'tok-string'],
      ['// a note', 'tok-comment']]) {
      assert.ok(classes.some(([text, name]) => text === pair[0] && name === pair[1]), `${pair} in ${JSON.stringify(classes)}`);
    }
  });

  describe('in Chromium', () => {
    let browser;
    before(async () => { browser = await launchBrowser(playwright, 'chromium', browserPath); });
    after(async () => { await browser?.close(); });

    it('colours AutoLISP in Monaco with the package\'s Monarch definition', async () => {
      const monaco = await openMonaco(playwright, () => launchBrowser(playwright, 'chromium', browserPath),
        join(project, 'node_modules/lspcolor/grammars'), { autolisp: 'autolisp.monarch.mjs' });
      try {
        const [first] = await monaco.tokenTypes(sample, 'autolisp');
        const at = (text) => first[sample.indexOf(text)];
        assert.deepEqual([at('DEFUN'), at('c:hi'), at('; greets'), at('(/')], ['keyword', 'type.identifier', 'comment',
          'delimiter.parenthesis']);
      } finally {
        await monaco.close();
      }
    });

    it('colours DCL in Monaco with the package\'s Monarch definition', async () => {
      const monaco = await openMonaco(playwright, () => launchBrowser(playwright, 'chromium', browserPath),
        join(project, 'node_modules/lspcolor/grammars'), { dcl: 'dcl.monarch.mjs' });
      try {
        const [first, second] = await monaco.tokenTypes(dclSample, 'dcl');
        assert.deepEqual([first[0], first[dclSample.indexOf('dialog')], first[dclSample.indexOf('{')]],
          ['type.identifier', 'keyword', 'delimiter.curly']);
        assert.equal(second[2], 'identifier');
      } finally {
        await monaco.close();
      }
    });

    it('shows coloured AutoLISP in the CodeMirror page of the recipe', async () => {
      const page = join(project, 'page');
      mkdirSync(page);
      for (const file of ['index.html', 'editor.mjs']) copyFileSync(join(root, 'grammars/recipes/codemirror', file), join(page, file));
      execFileSync(esbuild, ['editor.mjs', '--bundle', '--format=iife', '--outfile=editor.js', '--log-level=warning'],
        { cwd: page, stdio: 'pipe' });
      const tab = await browser.newPage();
      const errors = [];
      tab.on('pageerror', (error) => errors.push(error.message));
      await tab.goto(pathToFileURL(join(page, 'index.html')).href);
      await tab.waitForSelector('.cm-content .cm-line');
      const colours = await tab.evaluate(() => {
        const result = {};
        const walker = document.createTreeWalker(document.querySelector('.cm-content'), NodeFilter.SHOW_TEXT);
        for (let node; (node = walker.nextNode());) {
          result[node.data] ??= getComputedStyle(node.parentElement).color;
        }
        return { result, lines: document.querySelectorAll('.cm-content .cm-line').length };
      });
      assert.deepEqual(errors, []);
      assert.equal(colours.lines, 6);
      // defaultHighlightStyle's colours (@codemirror/language 6): keyword,
      // definition, string, escape, number and comment each their own.
      const expected = { defun: 'rgb(119, 0, 136)', 'c:square': 'rgb(0, 0, 255)', '"_.RECTANG"': 'rgb(170, 17, 17)',
        '\\n': 'rgb(238, 68, 0)', '10.5': 'rgb(17, 102, 68)', '; done': 'rgb(153, 68, 0)' };
      for (const [text, colour] of Object.entries(expected)) assert.equal(colours.result[text], colour, text);
      assert.notEqual(colours.result.side, colours.result.defun, 'a symbol is not coloured as a built-in');
      await tab.screenshot({ path: screenshotPath('grammars-codemirror-page.png') });
      await tab.close();
    });
  });
});

// The generated highlighter definitions' speed on the whole corpus, each
// beside its engine's own Lisp definition, in one run (compare the ratio,
// not the seconds), and each generated file's size:
//   node bench/grammars.mjs [GRAMMAR_DIR] [CORPUS_DIR]
// GRAMMAR_DIR: the build's grammars (default build/grammars); CORPUS_DIR:
// real .lsp files (default ../shared/corpus), each read as UTF-8 when it
// is, else a byte a character, as the grammar tests read them. Needs
// `npm ci --prefix grammars`; Monaco also Chromium and playwright-core
// (`npm ci --prefix tests/browser`), else it is left out, saying why.
// Each figure is the median of RUNS (default 5) passes over every file,
// a file at a time, as a site or an editor opens them:
//   highlight.js  hljs.highlight (HTML out): autolisp against lisp
//   Prism         Prism.highlight (HTML out): autolisp against lisp
//   CodeMirror    an EditorState parsed to its end and its tree
//                 highlighted (classHighlighter): autolisp against
//                 legacy-modes' commonLisp, both StreamLanguages
//   Monaco        monaco.editor.tokenize in Chromium: autolisp against
//                 Monaco's scheme (it has no Common Lisp)
import { copyFileSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';
import { lspFilesUnder } from '../tests/support/corpus.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const [grammarDir = join(root, 'build/grammars'), corpusDir = resolve(root, '../shared/corpus')] = process.argv.slice(2);
const runs = Number(process.env.RUNS ?? 5);
const grammars = join(root, 'grammars');
const engines = join(grammars, 'node_modules');
if (!existsSync(join(engines, 'prismjs'))) throw new Error(`no engines in ${engines}: npm ci --prefix grammars`);
const require = createRequire(join(grammars, 'package.json'));

const decode = (bytes) => {
  try {
    return new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    return Buffer.from(bytes).toString('latin1');
  }
};
const texts = lspFilesUnder(corpusDir).map((file) => decode(readFileSync(file)));
const characters = texts.reduce((sum, text) => sum + text.length, 0);
console.log(`corpus: ${texts.length} files, ${characters} characters; medians of ${runs} runs`);

console.log('\nsizes (bytes, gzip -9 bytes):');
for (const file of readdirSync(grammarDir).filter((name) => /\.(json|mjs)$/.test(name)).sort()) {
  const bytes = readFileSync(join(grammarDir, file));
  console.log(`  ${file.padEnd(30)} ${String(bytes.length).padStart(7)} ${String(gzipSync(bytes, { level: 9 }).length).padStart(7)}`);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
/// The median time of `pass` (all files once), ours and theirs alternating.
async function race(engine, pairs) {
  const times = new Map(pairs.map(([name]) => [name, []]));
  for (const [, pass] of pairs) await pass();  // warm up
  for (let run = 0; run < runs; ++run) {
    for (const [name, pass] of pairs) {
      const start = performance.now();
      await pass();
      times.get(name).push(performance.now() - start);
    }
  }
  console.log(`\n${engine}:`);
  const [first] = pairs[0];
  for (const [name] of pairs) {
    const ms = median(times.get(name));
    const ratio = name === first ? '' : `  (${(ms / median(times.get(first))).toFixed(2)} x ${first})`;
    console.log(`  ${name.padEnd(34)} ${ms.toFixed(0).padStart(6)} ms  ${(characters / ms / 1000).toFixed(1).padStart(6)} M characters/s${ratio}`);
  }
}

const hljs = require('highlight.js/lib/core');
hljs.registerLanguage('autolisp', (await import(pathToFileURL(join(grammarDir, 'autolisp.highlightjs.mjs')).href)).default);
hljs.registerLanguage('lisp', require('highlight.js/lib/languages/lisp'));
const highlightAll = (language) => () => { for (const text of texts) hljs.highlight(text, { language, ignoreIllegals: true }); };
await race('highlight.js 11', [['autolisp (generated)', highlightAll('autolisp')], ['lisp (highlight.js\'s own)', highlightAll('lisp')]]);

const Prism = require('prismjs');
require('prismjs/components/prism-lisp');
(await import(pathToFileURL(join(grammarDir, 'autolisp.prism.mjs')).href)).register(Prism);
const prismAll = (name) => () => { for (const text of texts) Prism.highlight(text, Prism.languages[name], name); };
await race('Prism 1.30', [['autolisp (generated)', prismAll('autolisp')], ['lisp (Prism\'s own)', prismAll('lisp')]]);

// The CodeMirror module imports @codemirror/language as a project does:
// from a folder whose node_modules are these.
const project = mkdtempSync(join(tmpdir(), 'lspcolor-grammar-bench-'));
try {
  symlinkSync(engines, join(project, 'node_modules'), 'dir');
  copyFileSync(join(grammarDir, 'autolisp.codemirror.mjs'), join(project, 'autolisp.codemirror.mjs'));
  writeFileSync(join(project, 'load.mjs'), 'export const load = (name) => import(name);\n');
  const { load } = await import(pathToFileURL(join(project, 'load.mjs')).href);
  const { autolisp } = await load('./autolisp.codemirror.mjs');
  const { EditorState } = await load('@codemirror/state');
  const { StreamLanguage, ensureSyntaxTree } = await load('@codemirror/language');
  const { highlightTree, classHighlighter } = await load('@lezer/highlight');
  const { commonLisp } = await load('@codemirror/legacy-modes/mode/commonlisp');
  const commonLispLanguage = StreamLanguage.define(commonLisp);
  const parseAll = (language) => () => {
    for (const text of texts) {
      const state = EditorState.create({ doc: text, extensions: [language] });
      highlightTree(ensureSyntaxTree(state, state.doc.length, 1e9), classHighlighter, () => {});
    }
  };
  await race('CodeMirror 6 (@codemirror/language 6.13)', [['autolisp (generated)', parseAll(autolisp)],
    ['commonLisp (legacy-modes)', parseAll(commonLispLanguage)]]);
} finally {
  rmSync(project, { recursive: true, force: true });
}

const support = join(root, 'tests/browser/support.mjs');
const { browserSetup, launchBrowser } = await import(pathToFileURL(support).href);
const { browserPath, playwright, skipReason } = await browserSetup(join(engines, 'monaco-editor/package.json'));
if (skipReason) {
  console.log(`\nMonaco left out: ${skipReason}`);
} else {
  const { openMonaco } = await import(pathToFileURL(join(grammars, 'monaco-page.mjs')).href);
  const monaco = await openMonaco(playwright, () => launchBrowser(playwright, 'chromium', browserPath), grammarDir,
    { autolisp: 'autolisp.monarch.mjs' });
  try {
    await monaco.tab.evaluate(async (texts) => {
      window.corpus = texts;
      // Scheme's tokenizer is loaded when first asked for.
      window.monaco.editor.createModel('(define x 1)', 'scheme');
      for (let tries = 0; tries < 100; ++tries) {
        const [tokens] = window.monaco.editor.tokenize('(define x 1)', 'scheme');
        if (tokens.some((token) => token.type.endsWith('.scheme'))) return;
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      throw new Error('Monaco did not load its scheme tokenizer');
    }, texts);
    const tokenizeAll = (id) => () => monaco.tab.evaluate((id) => {
      const start = performance.now();
      for (const text of window.corpus) window.monaco.editor.tokenize(text, id);
      return performance.now() - start;
    }, id);
    // Timed in the page, without the round trip.
    const times = { autolisp: [], scheme: [] };
    for (const id of Object.keys(times)) await tokenizeAll(id)();
    for (let run = 0; run < runs; ++run) for (const id of Object.keys(times)) times[id].push(await tokenizeAll(id)());
    console.log('\nMonaco 0.58 (Chromium):');
    for (const [id, label] of [['autolisp', 'autolisp (generated)'], ['scheme', 'scheme (Monaco\'s own)']]) {
      const ms = median(times[id]);
      const ratio = id === 'autolisp' ? '' : `  (${(ms / median(times.autolisp)).toFixed(2)} x autolisp (generated))`;
      console.log(`  ${label.padEnd(34)} ${ms.toFixed(0).padStart(6)} ms  ${(characters / ms / 1000).toFixed(1).padStart(6)} M characters/s${ratio}`);
    }
  } finally {
    await monaco.close();
  }
}

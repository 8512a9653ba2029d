// The generated definitions in their real engines, installed by `npm ci`
// here: the TextMate grammar in vscode-textmate on vscode-oniguruma (as VS
// Code and shiki run it) and the highlight.js module in highlight.js. The
// kind each gives each character must be the autolisp reading's, as the C
// library's tokens say (lspcolor_token_dump), on made-up text and on the
// corpus.
//
// LSPCOLOR_GRAMMAR_DIR names the generated grammars (default ../build/grammars),
// LSPCOLOR_TOKEN_DUMP the token dump (default ../build/lspcolor_token_dump),
// LSPCOLOR_CORPUS_DIR a folder of real .lsp files (default ../../shared/corpus).
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { describeAgreement, grammarDir, kindOfScopes, plainLineEnds, tokenDump } from './agreement.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const grammarFile = join(grammarDir, 'autolisp.tmLanguage.json');
const require = createRequire(import.meta.url);

const hljsFile = join(grammarDir, 'autolisp.highlightjs.mjs');
const skipReason = ['vscode-textmate', 'vscode-oniguruma', 'highlight.js'].some((name) => !existsSync(join(here, 'node_modules', name)))
  ? 'vscode-textmate, vscode-oniguruma or highlight.js not installed (run: npm ci --prefix grammars)'
  : !existsSync(grammarFile) || !existsSync(hljsFile)
    ? `no grammars in ${grammarDir}: build the target grammars first`
    : !existsSync(tokenDump)
      ? `no token dump at ${tokenDump}: build with -DLSPCOLOR_BUILD_TESTS=ON first`
      : false;
if (skipReason) console.log(`grammar suite skipped: ${skipReason}`);

/// The kind of a highlight.js span's classes.
const hljsKinds = new Map([
  ['hljs-char escape_', 'escape'], ['hljs-string', 'string'], ['hljs-comment block_', 'block-comment'],
  ['hljs-comment', 'comment'], ['hljs-title function_', 'definition'], ['hljs-built_in', 'keyword'],
  ['hljs-literal', 'constant'], ['hljs-number', 'number'], ['hljs-number float_', 'real'],
  ['hljs-punctuation', 'parenthesis'], ['hljs-operator', 'operator'], ['hljs-variable', 'symbol'],
]);
const entities = { '&amp;': '&', '&lt;': '<', '&gt;': '>', '&quot;': '"', '&#x27;': "'" };

/// Each character's kind in highlight.js's markup of `text`, the innermost
/// span's; line ends are plain, whatever span holds them.
function hljsKindsOf(html, text) {
  const kinds = [];
  const open = [];
  for (const [piece] of html.matchAll(/<span class="([^"]*)">|<\/span>|&[a-z#0-9]+;|[^<&]+/g)) {
    if (piece.startsWith('<span')) {
      const kind = hljsKinds.get(/class="([^"]*)"/.exec(piece)[1]);
      if (kind === undefined) throw new Error(`an unknown class in ${piece}`);
      open.push(kind);
    } else if (piece === '</span>') open.pop();
    else {
      const chars = piece.startsWith('&') ? entities[piece] : piece;
      if (chars === undefined) throw new Error(`an unknown entity ${piece}`);
      for (let i = 0; i < chars.length; ++i) kinds.push(open.at(-1) ?? 'plain');
    }
  }
  if (kinds.length !== text.length) throw new Error(`highlight.js gave ${kinds.length} characters of ${text.length}`);
  return plainLineEnds(kinds, text);
}

/// vscode-textmate's kinds: the grammar loaded as VS Code loads it, the
/// text given a line at a time (a CR before the LF is the line end's, as
/// the reading has it).
async function textMateKinds() {
  const textmate = require('vscode-textmate');
  const oniguruma = require('vscode-oniguruma');
  const wasm = readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scopeName) => scopeName === 'source.autolisp'
      ? textmate.parseRawGrammar(readFileSync(grammarFile, 'utf8'), grammarFile)
      : null,
  });
  const grammar = await registry.loadGrammar('source.autolisp');
  return { kinds: (text) => {
    const kinds = new Array(text.length).fill('plain');
    let state = textmate.INITIAL;
    let lineStart = 0;
    for (const line of text.split('\n')) {
      const body = line.endsWith('\r') ? line.slice(0, -1) : line;
      const { tokens, ruleStack } = grammar.tokenizeLine(body, state);
      for (const token of tokens) {
        const kind = kindOfScopes(token.scopes);
        const end = Math.min(token.endIndex, body.length);
        for (let i = token.startIndex; i < end; ++i) kinds[lineStart + i] = kind;
      }
      state = ruleStack;
      lineStart += line.length + 1;
    }
    return kinds;
  } };
}

/// highlight.js's kinds: the module registered as its README says, the
/// whole text highlighted at once.
async function highlightJsKinds() {
  const hljs = require('highlight.js/lib/core');
  const { default: autolisp } = await import(pathToFileURL(hljsFile).href);
  hljs.registerLanguage('autolisp', autolisp);
  return { kinds: (text) => hljsKindsOf(hljs.highlight(text, { language: 'autolisp', ignoreIllegals: true }).value, text) };
}

describeAgreement({ engine: 'the TextMate grammar in vscode-textmate', load: textMateKinds, skip: skipReason });
describeAgreement({
  engine: 'the highlight.js module in highlight.js', load: highlightJsKinds, skip: skipReason,
  commentedDefun: [['symbol read as definition', 4]],
});

// The generated DCL grammar in its real engine, vscode-textmate on
// vscode-oniguruma (npm ci here): the kind it gives each character must be
// the dcl reading's, as the C library's tokens say
// (lspcolor_token_dump syntax=dcl), on made-up text and on the dialogs
// that the corpus's AutoLISP files write out.
//
// LSPCOLOR_GRAMMAR_DIR names the generated grammars (default ../build/grammars),
// LSPCOLOR_TOKEN_DUMP the token dump (default ../build/lspcolor_token_dump),
// LSPCOLOR_CORPUS_DIR a folder of real .lsp files (default ../../shared/corpus).
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describeDclAgreement } from './dcl_agreement.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');
const grammarDir = process.env.LSPCOLOR_GRAMMAR_DIR ?? join(root, 'build/grammars');
const tokenDump = process.env.LSPCOLOR_TOKEN_DUMP ?? join(root, 'build/lspcolor_token_dump');
const grammarFile = join(grammarDir, 'dcl.tmLanguage.json');
const require = createRequire(import.meta.url);

const skipReason = ['vscode-textmate', 'vscode-oniguruma'].some((name) => !existsSync(join(here, 'node_modules', name)))
  ? 'vscode-textmate or vscode-oniguruma not installed (run: npm ci --prefix grammars)'
  : !existsSync(grammarFile)
    ? `no DCL grammar in ${grammarDir}: build the target grammars first`
    : !existsSync(tokenDump)
      ? `no token dump at ${tokenDump}: build with -DLSPCOLOR_BUILD_TESTS=ON first`
      : false;
if (skipReason) console.log(`grammar suite skipped: ${skipReason}`);

/// The reading's kind of a character's scopes, the innermost that names one.
const scopeKinds = [
  ['constant.character.escape', 'escape'],
  ['string.quoted.double', 'string'],
  ['comment.block', 'block-comment'],
  ['comment.line', 'comment'],
  ['entity.name.type', 'definition'],
  ['support.type.tile', 'keyword'],
  ['keyword.control.directive', 'keyword'],
  ['constant.language', 'constant'],
  ['constant.numeric.integer', 'number'],
  ['constant.numeric.float', 'real'],
  ['punctuation.section.block', 'parenthesis'],
  ['keyword.operator', 'operator'],
  ['punctuation.terminator', 'operator'],
  ['variable.other', 'symbol'],
];
export function dclKindOfScopes(scopes) {
  for (let i = scopes.length - 1; i >= 0; --i) {
    const found = scopeKinds.find(([prefix]) => scopes[i].startsWith(`${prefix}.`));
    if (found) return found[1];
  }
  return 'plain';
}

/// The grammar loaded as VS Code loads it; a function from a text to its
/// kinds, the text given a line at a time without its line end.
export async function loadDclGrammar(file) {
  const textmate = require('vscode-textmate');
  const oniguruma = require('vscode-oniguruma');
  const wasm = readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scopeName) => (scopeName === 'source.dcl' ? textmate.parseRawGrammar(readFileSync(file, 'utf8'), file) : null),
  });
  const grammar = await registry.loadGrammar('source.dcl');
  return (text) => {
    const kinds = new Array(text.length).fill('plain');
    let state = textmate.INITIAL;
    let lineStart = 0;
    for (const line of text.split('\n')) {
      const body = line.endsWith('\r') ? line.slice(0, -1) : line;
      const { tokens, ruleStack } = grammar.tokenizeLine(body, state);
      for (const token of tokens) {
        const kind = dclKindOfScopes(token.scopes);
        for (let i = token.startIndex; i < Math.min(token.endIndex, body.length); ++i) kinds[lineStart + i] = kind;
      }
      state = ruleStack;
      lineStart += line.length + 1;
    }
    return kinds;
  };
}

describeDclAgreement({
  engine: 'the DCL grammar in vscode-textmate', skip: skipReason,
  load: async () => ({ kinds: await loadDclGrammar(grammarFile) }),
});

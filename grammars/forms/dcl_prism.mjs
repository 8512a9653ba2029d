// The DCL Prism language definition (ES module source). Prism takes the
// tokens in the order listed; the greedy ones (comments, strings, then a
// ":" with the name before it and the tile type after it) are matched
// over the whole text, the one that starts first winning, and the others
// inside what is left, a piece at a time, so a piece's start is a word's.
import { blockComment, gap, integer, lineBlanks, lineComment, real, string, escape, tileAlternation, word, wordEnd,
  wordStart } from './dcl-rules.mjs';

export function prismDclGrammarSource(tileTypes) {
  const tiles = tileAlternation(tileTypes);
  const whole = (body) => `/${wordStart}(?:${body})${wordEnd}/`;
  const comments = [
    ['block-comment', `{ pattern: /${blockComment}/, greedy: true, alias: 'comment' }`],
    ['comment', `{ pattern: /${lineComment}/, greedy: true }`],
  ];
  // A ":" and what stands around it: the name before it on its line, the
  // blanks, comments and line ends after it and the tile type they lead
  // to. Numbers stand first.
  const tileInside = [
    ...comments,
    ['number', whole(integer)],
    ['real', `{ pattern: ${whole(real)}, alias: 'number' }`],
    ['definition', `{ pattern: /^${word}(?=${lineBlanks}:)/, alias: 'class-name' }`],
    ['operator', '/:/'],
    ['keyword', whole(tiles)],
    ['symbol', `{ pattern: /${word}/, alias: 'variable' }`],
  ];
  const entries = [
    ...comments,
    ['string', `{ pattern: /${string}/, greedy: true, inside: { escape: { pattern: /${escape}/, alias: 'char' } } }`],
    ['tile', `{ pattern: /(?:${word}${lineBlanks})?:${gap}*(?:${word})?/, greedy: true, inside: {\n${
      tileInside.map(([name, value]) => `    '${name}': ${value},`).join('\n')}\n  } }`],
    ['punctuation', '/[{}]/'],
    ['number', whole(integer)],
    ['real', `{ pattern: ${whole(real)}, alias: 'number' }`],
    // Before the "=" is taken: a piece's expression sees no further.
    ['attribute', `{ pattern: /${word}(?=${lineBlanks}=)/, alias: 'attr-name' }`],
    ['operator', '/[=;]/'],
    ['constant', `{ pattern: ${whole('true|false')}, alias: 'boolean' }`],
    ['keyword', `[${whole('@include')}, ${whole(tiles)}]`],
    ['symbol', `{ pattern: /${word}/, alias: 'variable' }`],
  ];
  return `{\n${entries.map(([name, value]) => `  '${name}': ${value},`).join('\n')}\n}`;
}

export function makeDclPrismModule(tileTypes) {
  return `// DCL for Prism, made by lspcolor's grammars/generate.mjs from the dcl
// reading's tile types (src/lexers/dcl_lexer.h): do not edit.
//   import Prism from 'prismjs';
//   import { register } from './dcl.prism.mjs';
//   register(Prism);  // Prism.languages.dcl
//   Prism.highlight(text, Prism.languages.dcl, 'dcl');
export const dcl = ${prismDclGrammarSource(tileTypes)};

export function register(Prism) {
  Prism.languages.dcl = dcl;
  return dcl;
}
export default register;
`;
}

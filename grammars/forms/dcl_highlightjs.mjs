// The DCL highlight.js language module (ES module source). highlight.js
// joins the modes into one expression and takes the leftmost match, the
// first listed where two start together, so a word is always met at its
// start. A ":" opens a mode of its own that waits, over blanks, comments
// and line ends, for the tile type after it.
import { escape, integer, lineBlanks, lineComment, real, tileAlternation, word, wordEnd } from './dcl-rules.mjs';

// highlight.js compiles with the `m` flag, where "$" would also stand
// before a lone CR: line ends are spelled out.
const beforeLineEnd = '(?=\\r?\\n)';

export function makeDclHighlightJsModule(tileTypes) {
  const tiles = tileAlternation(tileTypes);
  const comments = [
    { scope: 'comment.block', begin: '\\/\\*', end: '\\*\\/' },
    { scope: 'comment', match: lineComment },
  ];
  // After ":" a number stays a number; a word ends the wait.
  const tileType = {
    begin: ':', beginScope: 'operator', end: '(?=[^ \\t\\r\\n\\v\\f])',
    contains: [
      ...comments,
      { scope: 'number', match: `${integer}${wordEnd}`, endsParent: true },
      { scope: 'number.float', match: `${real}${wordEnd}`, endsParent: true },
      { scope: 'built_in', match: `(?:${tiles})${wordEnd}`, endsParent: true },
      { scope: 'variable', match: word, endsParent: true },
    ],
  };
  const modes = [
    ...comments,
    { scope: 'string', begin: '"', end: `"|${beforeLineEnd}`, contains: [{ scope: 'char.escape', match: escape }] },
    tileType,
    { scope: 'punctuation', match: '[{}]' },
    { scope: 'operator', match: '[=;]' },
    { scope: 'number', match: `${integer}${wordEnd}` },
    { scope: 'number.float', match: `${real}${wordEnd}` },
    // The name a dialog or a prototype defines: its ":" on its line.
    { scope: 'title.class', match: `${word}(?=${lineBlanks}:)` },
    // An attribute: what it is set to is what stands out.
    { scope: 'variable', match: `${word}(?=${lineBlanks}=)` },
    { scope: 'literal', match: `(?:true|false)${wordEnd}` },
    { scope: 'keyword', match: `@include${wordEnd}` },
    { scope: 'built_in', match: `(?:${tiles})${wordEnd}` },
    { scope: 'variable', match: word },
  ];
  const language = { name: 'DCL', aliases: ['dcl'], contains: modes };
  return `// DCL for highlight.js, made by lspcolor's grammars/generate.mjs from the
// dcl reading's tile types (src/lexers/dcl_lexer.h): do not edit.
//   import hljs from 'highlight.js/lib/core';
//   import dcl from './dcl.highlightjs.mjs';
//   hljs.registerLanguage('dcl', dcl);
export default function dcl() {
  return ${JSON.stringify(language, null, 2).replace(/\n/g, '\n  ')};
}
`;
}

// The DCL Monarch definition for the Monaco Editor (ES module source).
// Monarch reads a line at a time from a stack of states: a block comment,
// a string (which a rule at the next line's start ends) and the wait for
// the tile type after ":", over blanks, comments and line ends.
import { escape, integer, lineBlanks, real, stringText, tileAlternation, word, wordEnd } from './dcl-rules.mjs';

// The token each kind gets (Monarch adds the postfix ".dcl").
export const dclMonarchTokens = {
  keyword: 'keyword',
  definition: 'type.identifier',
  constant: 'constant',
  number: 'number',
  real: 'number.float',
  string: 'string',
  escape: 'string.escape',
  comment: 'comment',
  'block-comment': 'comment.block',
  parenthesis: 'delimiter.curly',
  operator: 'operator',
  symbol: 'identifier',
};

export function monarchDclLanguageSource(tileTypes) {
  const t = dclMonarchTokens;
  const q = JSON.stringify;
  // Each state starts at a token's start, so a word needs no look-behind;
  // Monarch reads "@name" as one of the definition's attributes.
  const whole = (body) => `/(?:${body})${wordEnd}/`;
  const tiles = tileAlternation(tileTypes);
  const blanks = "[/[ \\t\\r\\v\\f]+/, '']";
  const comments = [
    `[/\\/\\*/, ${q(t['block-comment'])}, '@blockComment']`,
    `[/\\/\\/[\\s\\S]*/, ${q(t.comment)}]`,
  ];
  const numbers = [`[${whole(integer)}, ${q(t.number)}]`, `[${whole(real)}, ${q(t.real)}]`];
  const states = {
    root: [
      blanks, ...comments,
      `[/"/, ${q(t.string)}, '@string']`,
      `[/:/, ${q(t.operator)}, '@afterColon']`,
      `[/[=;]/, ${q(t.operator)}]`,
      `[/[{}]/, ${q(t.parenthesis)}]`,
      ...numbers,
      `[/${word}(?=${lineBlanks}:)/, ${q(t.definition)}]`,
      `[/${word}(?=${lineBlanks}=)/, ${q(t.symbol)}]`,
      `[${whole('true|false')}, ${q(t.constant)}]`,
      `[${whole('@@include')}, ${q(t.keyword)}]`,
      `[${whole(tiles)}, ${q(t.keyword)}]`,
      `[/${word}/, ${q(t.symbol)}]`,
    ],
    // After ":": the next word is the tile type (a number stays a
    // number); anything else is read in root.
    afterColon: [
      blanks, ...comments,
      ...[`[${whole(integer)}, { token: ${q(t.number)}, next: '@pop' }]`, `[${whole(real)}, { token: ${q(t.real)}, next: '@pop' }]`],
      `[${whole(tiles)}, { token: ${q(t.keyword)}, next: '@pop' }]`,
      `[/${word}/, { token: ${q(t.symbol)}, next: '@pop' }]`,
      "[/(?=[\\s\\S])/, { token: '', next: '@pop' }]",
    ],
    // The "*" of the opening "/*" is not the closing one's.
    blockComment: [
      `[/[^*]+/, ${q(t['block-comment'])}]`,
      `[/\\*\\//, ${q(t['block-comment'])}, '@pop']`,
      `[/\\*/, ${q(t['block-comment'])}]`,
    ],
    string: [
      "[/^/, { token: '', next: '@pop' }]",
      `[/${stringText}+/, ${q(t.string)}]`,
      `[/${escape}/, ${q(t.escape)}]`,
      `[/"/, ${q(t.string)}, '@pop']`,
    ],
  };
  const body = Object.entries(states)
    .map(([name, rules]) => `    ${name}: [\n${rules.map((rule) => `      ${rule},`).join('\n')}\n    ],`).join('\n');
  return `{
  defaultToken: '',
  tokenPostfix: '.dcl',
  brackets: [{ open: '{', close: '}', token: ${q(t.parenthesis)} }],
  tokenizer: {
${body}
  },
}`;
}

export function makeDclMonarchModule(tileTypes) {
  return `// DCL for the Monaco Editor (Monarch), made by lspcolor's
// grammars/generate.mjs from the dcl reading's tile types
// (src/lexers/dcl_lexer.h): do not edit.
//   import * as monaco from 'monaco-editor';
//   import { language, configuration } from './dcl.monarch.mjs';
//   monaco.languages.register({ id: 'dcl', extensions: ['.dcl'] });
//   monaco.languages.setMonarchTokensProvider('dcl', language);
//   monaco.languages.setLanguageConfiguration('dcl', configuration);
export const language = ${monarchDclLanguageSource(tileTypes)};

export const configuration = {
  comments: { lineComment: '//', blockComment: ['/*', '*/'] },
  brackets: [['{', '}']],
  autoClosingPairs: [{ open: '{', close: '}' }, { open: '"', close: '"', notIn: ['string', 'comment'] }],
  surroundingPairs: [{ open: '{', close: '}' }, { open: '"', close: '"' }],
};
export default language;
`;
}

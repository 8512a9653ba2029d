// The Monaco Editor's Monarch definition (ES module source). Monarch
// reads a line at a time from a stack of states: a block comment and a
// string are states of their own, and so are the wait after "(" and the
// wait for the name after "(defun", over blanks, comments and line ends.
import { builtinAlternation, escape, integer, prefixedSymbol, real, symbolBody, symbolEnd } from './rules.mjs';

// The token each kind gets, as Monaco's themes colour them (Monarch adds
// the postfix ".autolisp").
export const monarchTokens = {
  keyword: 'keyword',
  definition: 'type.identifier',
  constant: 'constant',
  number: 'number',
  real: 'number.float',
  string: 'string',
  escape: 'string.escape',
  comment: 'comment',
  'block-comment': 'comment.block',
  parenthesis: 'delimiter.parenthesis',
  operator: 'operator',
  symbol: 'identifier',
};

export function monarchLanguageSource(names, prefixes) {
  const t = monarchTokens;
  const q = JSON.stringify;
  // Each state starts at a token's start, so an atom needs no look-behind.
  const whole = (body) => `/(?:${body})${symbolEnd}/`;
  const blanks = "[/[ \\t\\r\\v\\f]+/, '']";
  const comments = [
    `[/;\\|/, ${q(t['block-comment'])}, '@blockComment']`,
    `[/;[\\s\\S]*/, ${q(t.comment)}]`,
  ];
  const atoms = [
    `[${whole(integer)}, ${q(t.number)}]`,
    `[${whole(real)}, ${q(t.real)}]`,
    `[${whole('t|nil')}, ${q(t.constant)}]`,
    `[${whole('\\.')}, ${q(t.operator)}]`,
    // Monarch reads "@name" as one of the definition's attributes.
    `[${whole(builtinAlternation(names).replace(/@/g, '@@'))}, ${q(t.keyword)}]`,
    `[/${prefixedSymbol(prefixes).replace(/@/g, '@@')}/, ${q(t.keyword)}]`,
    `[/${symbolBody}/, ${q(t.symbol)}]`,
  ];
  const states = {
    root: [
      blanks, ...comments,
      `[/"/, ${q(t.string)}, '@string']`,
      `[/\\(/, ${q(t.parenthesis)}, '@afterOpen']`,
      `[/\\)/, ${q(t.parenthesis)}]`,
      `[/'/, ${q(t.operator)}]`,
      ...atoms,
    ],
    // After "(": blanks and comments keep the wait; "defun" starts the
    // wait for its name; anything else is read in root.
    afterOpen: [
      blanks, ...comments,
      `[${whole('defun(?:-q)?')}, { token: ${q(t.keyword)}, switchTo: '@awaitingName' }]`,
      "[/(?=[\\s\\S])/, { token: '', next: '@pop' }]",
    ],
    // The next symbol is the name; a number stays a number; a
    // parenthesis, a quote or a string defines nothing.
    awaitingName: [
      blanks, ...comments,
      `[${whole(integer)}, { token: ${q(t.number)}, next: '@pop' }]`,
      `[${whole(real)}, { token: ${q(t.real)}, next: '@pop' }]`,
      `[/${symbolBody}/, { token: ${q(t.definition)}, next: '@pop' }]`,
      "[/(?=[\\s\\S])/, { token: '', next: '@pop' }]",
    ],
    // The "|" of the opening ";|" is not the closing one's.
    blockComment: [
      `[/[^|]+/, ${q(t['block-comment'])}]`,
      `[/\\|;/, ${q(t['block-comment'])}, '@pop']`,
      `[/\\|/, ${q(t['block-comment'])}]`,
    ],
    string: [
      `[/[^"\\\\]+/, ${q(t.string)}]`,
      `[/${escape}/, ${q(t.escape)}]`,
      `[/"/, ${q(t.string)}, '@pop']`,
    ],
  };
  const body = Object.entries(states)
    .map(([name, rules]) => `    ${name}: [\n${rules.map((rule) => `      ${rule},`).join('\n')}\n    ],`).join('\n');
  return `{
  // Names in any ASCII letter case: \`i\` without \`u\` folds ASCII alone.
  ignoreCase: true,
  defaultToken: '',
  tokenPostfix: '.autolisp',
  brackets: [{ open: '(', close: ')', token: ${q(t.parenthesis)} }],
  tokenizer: {
${body}
  },
}`;
}

export function makeMonarchModule(names, prefixes) {
  return `// AutoLISP for the Monaco Editor (Monarch), made by lspcolor's
// grammars/generate.mjs from the autolisp reading's built-in list: do not edit.
//   import * as monaco from 'monaco-editor';
//   import { language, configuration } from './autolisp.monarch.mjs';
//   monaco.languages.register({ id: 'autolisp', extensions: ['.lsp', '.mnl'] });
//   monaco.languages.setMonarchTokensProvider('autolisp', language);
//   monaco.languages.setLanguageConfiguration('autolisp', configuration);
export const language = ${monarchLanguageSource(names, prefixes)};

export const configuration = {
  comments: { lineComment: ';', blockComment: [';|', '|;'] },
  brackets: [['(', ')']],
  autoClosingPairs: [{ open: '(', close: ')' }, { open: '"', close: '"', notIn: ['string', 'comment'] }],
  surroundingPairs: [{ open: '(', close: ')' }, { open: '"', close: '"' }],
  wordPattern: /[^\\s()'";]+/,
};
export default language;
`;
}

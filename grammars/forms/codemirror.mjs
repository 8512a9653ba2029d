// The CodeMirror 6 language (ES module source): a stream parser for
// StreamLanguage of @codemirror/language. CodeMirror gives it a line at a
// time; its state carries a block comment, a string and the wait for the
// name after "(defun" over line ends.
import { escape, integer, prefixedSymbol, real, symbolBody } from './rules.mjs';

// What each kind is called to CodeMirror: tags of @lezer/highlight, which
// the themes colour.
export const codeMirrorTokens = {
  keyword: 'keyword',
  definition: 'variableName.definition',
  constant: 'atom',
  number: 'integer',
  real: 'float',
  string: 'string',
  escape: 'escape',
  comment: 'lineComment',
  'block-comment': 'blockComment',
  parenthesis: 'paren',
  operator: 'operator',
  symbol: 'variableName',
};

export function makeCodeMirrorModule(names, prefixes) {
  const t = codeMirrorTokens;
  const q = JSON.stringify;
  return `// AutoLISP for CodeMirror 6, made by lspcolor's grammars/generate.mjs from
// the autolisp reading's built-in list: do not edit.
//   import { EditorView, basicSetup } from 'codemirror';
//   import { autolisp } from './autolisp.codemirror.mjs';
//   new EditorView({ doc: text, extensions: [basicSetup, autolisp], parent: document.body });
import { StreamLanguage } from '@codemirror/language';

// Lower case; a symbol is looked up in lower case only when it is ASCII,
// as the reading folds ASCII letters alone.
const builtins = new Set(${q(names)});
const ascii = /^[\\x21-\\x7e]+$/;
const integer = /^${integer}$/;
const real = /^${real}$/;
const prefixed = /^${prefixedSymbol(prefixes)}$/i;
const symbol = /^${symbolBody}/;
const blanks = /^[ \\t\\r\\v\\f]+/;
const escape = /^${escape}/;
const stringText = /^[^"\\\\]+/;

function atomKind(text) {
  if (integer.test(text)) return ${q(t.number)};
  if (real.test(text)) return ${q(t.real)};
  const lower = ascii.test(text) ? text.toLowerCase() : null;
  if (lower === 't' || lower === 'nil') return ${q(t.constant)};
  if (text === '.') return ${q(t.operator)};
  if ((lower !== null && builtins.has(lower)) || prefixed.test(text)) return ${q(t.keyword)};
  return ${q(t.symbol)};
}

function inBlockComment(stream, state) {
  // The "|" of the opening ";|" is not the closing one's.
  while (!stream.eol()) {
    if (stream.match('|;')) { state.inBlockComment = false; break; }
    stream.next();
  }
  return ${q(t['block-comment'])};
}

function inString(stream, state) {
  if (stream.match(escape)) return ${q(t.escape)};
  if (stream.eat('"')) { state.inString = false; return ${q(t.string)}; }
  stream.match(stringText);
  return ${q(t.string)};
}

export const autolispStreamParser = {
  name: 'autolisp',
  // afterOpen: a "(" was the last token that counts; awaitingName: so was
  // the "defun" after it. Blanks, comments and line ends do not count.
  startState: () => ({ inBlockComment: false, inString: false, afterOpen: false, awaitingName: false }),
  token(stream, state) {
    if (state.inBlockComment) return inBlockComment(stream, state);
    if (state.inString) return inString(stream, state);
    if (stream.match(blanks)) return null;
    if (stream.match(';|')) { state.inBlockComment = true; return inBlockComment(stream, state); }
    if (stream.eat(';')) { stream.skipToEnd(); return ${q(t.comment)}; }
    const afterOpen = state.afterOpen;
    const awaitingName = state.awaitingName;
    state.afterOpen = false;
    state.awaitingName = false;
    if (stream.eat('"')) { state.inString = true; return ${q(t.string)}; }
    if (stream.eat('(')) { state.afterOpen = true; return ${q(t.parenthesis)}; }
    if (stream.eat(')')) return ${q(t.parenthesis)};
    if (stream.eat("'")) return ${q(t.operator)};
    const text = stream.match(symbol)[0];
    const kind = atomKind(text);
    if (awaitingName && kind !== ${q(t.number)} && kind !== ${q(t.real)}) return ${q(t.definition)};
    if (afterOpen && /^defun(?:-q)?$/i.test(text)) state.awaitingName = true;
    return kind;
  },
  languageData: {
    commentTokens: { line: ';', block: { open: ';|', close: '|;' } },
    closeBrackets: { brackets: ['(', '"'] },
    wordChars: '-+*/<>=!?~@#$%^&_.:|\\\\',
  },
};

export const autolisp = StreamLanguage.define(autolispStreamParser);
export default autolisp;
`;
}

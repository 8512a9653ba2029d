// The DCL CodeMirror 6 language (ES module source): a stream parser for
// StreamLanguage of @codemirror/language. CodeMirror gives it a line at a
// time; its state carries a block comment over line ends, a string to its
// line's end and the wait for the tile type after ":" over blanks,
// comments and line ends.
import { escape, integer, lineBlanks, real, stringText, tileAlternation, word, wordEnd } from './dcl-rules.mjs';

// What each kind is called to CodeMirror: tags of @lezer/highlight.
export const dclCodeMirrorTokens = {
  keyword: 'keyword',
  definition: 'typeName.definition',
  constant: 'bool',
  number: 'integer',
  real: 'float',
  string: 'string',
  escape: 'escape',
  comment: 'lineComment',
  'block-comment': 'blockComment',
  parenthesis: 'brace',
  operator: 'operator',
  symbol: 'variableName',
};

export function makeDclCodeMirrorModule(tileTypes) {
  const t = dclCodeMirrorTokens;
  const q = JSON.stringify;
  return `// DCL for CodeMirror 6, made by lspcolor's grammars/generate.mjs from the
// dcl reading's tile types (src/lexers/dcl_lexer.h): do not edit.
//   import { EditorView, basicSetup } from 'codemirror';
//   import { dcl } from './dcl.codemirror.mjs';
//   new EditorView({ doc: text, extensions: [basicSetup, dcl], parent: document.body });
import { StreamLanguage } from '@codemirror/language';

const number = /^${integer}${wordEnd}/;
const real = /^${real}${wordEnd}/;
const tile = /^(?:${tileAlternation(tileTypes)})${wordEnd}/;
const constant = /^(?:true|false)${wordEnd}/;
const include = /^@include${wordEnd}/;
const word = /^${word}/;
const definition = /^${word}(?=${lineBlanks}:)/;
const attribute = /^${word}(?=${lineBlanks}=)/;
const blanks = /^[ \\t\\r\\v\\f]+/;
const escape = /^${escape}/;
const stringText = /^${stringText}+/;

function inBlockComment(stream, state) {
  // The "*" of the opening "/*" is not the closing one's.
  while (!stream.eol()) {
    if (stream.match('*/')) { state.inBlockComment = false; break; }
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

export const dclStreamParser = {
  name: 'dcl',
  // afterColon: a ":" was the last token that counts; blanks, comments
  // and line ends do not count.
  startState: () => ({ inBlockComment: false, inString: false, afterColon: false }),
  token(stream, state) {
    // A string ends with its line.
    if (stream.sol()) state.inString = false;
    if (state.inBlockComment) return inBlockComment(stream, state);
    if (state.inString) return inString(stream, state);
    if (stream.match(blanks)) return null;
    if (stream.match('/*')) { state.inBlockComment = true; return inBlockComment(stream, state); }
    if (stream.match('//')) { stream.skipToEnd(); return ${q(t.comment)}; }
    const afterColon = state.afterColon;
    state.afterColon = false;
    if (stream.eat('"')) { state.inString = true; return ${q(t.string)}; }
    if (stream.eat(':')) { state.afterColon = true; return ${q(t.operator)}; }
    if (stream.eat('=') || stream.eat(';')) return ${q(t.operator)};
    if (stream.eat('{') || stream.eat('}')) return ${q(t.parenthesis)};
    if (stream.match(number)) return ${q(t.number)};
    if (stream.match(real)) return ${q(t.real)};
    if (afterColon) {
      if (stream.match(tile)) return ${q(t.keyword)};
      stream.match(word);
      return ${q(t.symbol)};
    }
    if (stream.match(definition)) return ${q(t.definition)};
    if (stream.match(attribute)) return ${q(t.symbol)};
    if (stream.match(constant)) return ${q(t.constant)};
    if (stream.match(include) || stream.match(tile)) return ${q(t.keyword)};
    stream.match(word);
    return ${q(t.symbol)};
  },
  languageData: {
    commentTokens: { line: '//', block: { open: '/*', close: '*/' } },
    closeBrackets: { brackets: ['{', '"'] },
  },
};

export const dcl = StreamLanguage.define(dclStreamParser);
export default dcl;
`;
}

// A Chroma lexer for AutoLISP in Chroma's XML form (as its embedded
// lexers are), made from the autolisp reading's built-in list and
// prefixes. Chroma lexes the whole text with regexp2; names match
// case-blind only in a symbol of printable ASCII, as the reading folds.
import * as p from './autolisp-patterns.mjs';
import * as d from './dcl-patterns.mjs';

const attribute = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
  .replace(/"/g, '&quot;').replace(/'/g, '&#39;');

// One rule: a pattern (or none: it always matches, consuming nothing), the
// token type it emits (or none: the text gets no token) and its mutator.
const rule = (pattern, type, mutator = '') => {
  const inner = `${type ? `<token type="${type}"/>` : ''}${mutator}`;
  const open = pattern === null ? '<rule>' : `<rule pattern="${attribute(pattern)}">`;
  return `      ${open}${inner}</rule>`;
};
const include = (state) => `      <rule><include state="${state}"/></rule>`;
const push = (state) => `<push state="${state}"/>`;
const pop = (depth) => `<pop depth="${depth}"/>`;

/// The lexer's XML: autolisp.xml.
export function makeChromaLexer(names, prefixes) {
  const builtins = p.longestFirst(names).map(p.escapeRegex).join('|');
  // Each letter of a prefix in both cases, written out: no folding beyond ASCII.
  const prefixed = p.longestFirst(prefixes).map((prefix) => [...prefix]
    .map((c) => (/[a-z]/i.test(c) ? `[${c.toLowerCase()}${c.toUpperCase()}]` : p.escapeRegex(c))).join('')).join('|');
  const end = p.symbolEnd;
  const states = {
    // What the reading does not count as text: everything from the first
    // NUL, and a final run of end-of-file marks with the line ends among
    // them. It is consumed and gets no token.
    'text-end': [rule(p.droppedEndOfFile, null), rule(p.droppedAfterNul, null)],
    comments: [
      rule(';\\|', 'CommentMultiline', push('block-comment')),
      rule(p.lineComment, 'CommentSingle'),
    ],
    atom: [
      rule(`${p.integer}${end}`, 'LiteralNumberInteger'),
      rule(`${p.real}${end}`, 'LiteralNumberFloat'),
      rule(`${p.asciiSymbol}(?i:t|nil)${end}`, 'KeywordConstant'),
      rule(`\\.${end}`, 'Operator'),
      rule(`${p.asciiSymbol}(?i:${builtins})${end}`, 'NameBuiltin'),
      // A prefix and more after it.
      rule(`(?:${prefixed})${p.symbolChar}+`, 'NameBuiltin'),
      rule(p.symbol, 'Name'),
    ],
    root: [
      include('text-end'),
      include('comments'),
      rule('"', 'LiteralStringDouble', push('string')),
      rule('\\(', 'Punctuation', push('after-open')),
      rule('\\)', 'Punctuation'),
      rule("'", 'Operator'),
      rule(p.blanks, 'TextWhitespace'),
      include('atom'),
    ],
    // After a "(", over blanks and comments: a defun there names the
    // symbol after it.
    'after-open': [
      include('text-end'),
      rule(p.blanks, 'TextWhitespace'),
      include('comments'),
      rule(`${p.asciiSymbol}(?i:defun(?:-q)?)${end}`, 'NameBuiltin', push('defun-name')),
      rule(null, null, pop(1)),
    ],
    // The next symbol is the name (a number stays a number); a
    // parenthesis, a quote or a string defines nothing.
    'defun-name': [
      include('text-end'),
      rule(p.blanks, 'TextWhitespace'),
      include('comments'),
      rule(`${p.integer}${end}`, 'LiteralNumberInteger', pop(2)),
      rule(`${p.real}${end}`, 'LiteralNumberFloat', pop(2)),
      rule(p.symbol, 'NameFunction', pop(2)),
      rule(null, null, pop(2)),
    ],
    string: [
      include('text-end'),
      rule('"', 'LiteralStringDouble', pop(1)),
      rule(p.escape, 'LiteralStringEscape'),
      rule(p.lineEnd, 'TextWhitespace'),
      rule(p.stringText, 'LiteralStringDouble'),
    ],
    'block-comment': [
      include('text-end'),
      rule('\\|;', 'CommentMultiline', pop(1)),
      rule(p.lineEnd, 'TextWhitespace'),
      rule(p.blockCommentText, 'CommentMultiline'),
    ],
  };
  return lexerXml(states, `<!-- AutoLISP for Chroma, made by lspcolor's grammars/generate.mjs from the
     autolisp reading's built-in list: do not edit. -->`, `    <name>AutoLISP</name>
    <alias>autolisp</alias>
    <alias>lsp</alias>
    <filename>*.lsp</filename>
    <filename>*.mnl</filename>
    <mime_type>text/x-autolisp</mime_type>`);
}

function lexerXml(states, comment, config) {
  const body = Object.entries(states)
    .map(([name, rules]) => `    <state name="${name}">\n${rules.join('\n')}\n    </state>`).join('\n');
  return `${comment}
<lexer>
  <config>
${config}
  </config>
  <rules>
${body}
  </rules>
</lexer>
`;
}

/// The DCL lexer's XML: dcl.xml. Words are read in their letter case; a
/// word's kind is where it stands: right after a ":" (over blanks and
/// comments) a tile type, before ":" on its line the name defined, before
/// "=" an attribute.
export function makeChromaDclLexer(tileTypes) {
  const tiles = p.longestFirst(tileTypes).map(p.escapeRegex).join('|');
  const end = d.wordEnd;
  const numbers = (mutator) => [
    rule(`${d.integer}${end}`, 'LiteralNumberInteger', mutator),
    rule(`${d.real}${end}`, 'LiteralNumberFloat', mutator),
  ];
  const states = {
    'text-end': [rule(d.droppedEndOfFile, null), rule(d.droppedAfterNul, null)],
    comments: [
      rule('/\\*', 'CommentMultiline', push('block-comment')),
      rule(d.lineComment, 'CommentSingle'),
    ],
    root: [
      include('text-end'),
      include('comments'),
      rule('"', 'LiteralStringDouble', push('string')),
      rule('[{}]', 'Punctuation'),
      rule(':', 'Operator', push('tile-type')),
      rule('[=;]', 'Operator'),
      rule(d.blanks, 'TextWhitespace'),
      ...numbers(''),
      rule(`${d.word}${d.before(':')}`, 'NameFunction'),
      rule(`${d.word}${d.before('=')}`, 'Name'),
      rule(`(?:true|false)${end}`, 'KeywordConstant'),
      rule(`(?:@include|${tiles})${end}`, 'NameBuiltin'),
      rule(d.word, 'Name'),
    ],
    // After a ":", over blanks, comments and line ends: a tile type.
    'tile-type': [
      include('text-end'),
      rule(d.blanks, 'TextWhitespace'),
      include('comments'),
      rule(':', 'Operator'),
      ...numbers(pop(1)),
      rule(`(?:${tiles})${end}`, 'NameBuiltin', pop(1)),
      rule(d.word, 'Name', pop(1)),
      rule(null, null, pop(1)),
    ],
    // A string ends at its line end.
    string: [
      include('text-end'),
      rule('"', 'LiteralStringDouble', pop(1)),
      rule(d.escape, 'LiteralStringEscape'),
      rule(d.lineEnd, 'TextWhitespace', pop(1)),
      rule(d.stringText, 'LiteralStringDouble'),
    ],
    'block-comment': [
      include('text-end'),
      rule('\\*/', 'CommentMultiline', pop(1)),
      rule(d.lineEnd, 'TextWhitespace'),
      rule(d.blockCommentText, 'CommentMultiline'),
    ],
  };
  return lexerXml(states, `<!-- DCL for Chroma, made by lspcolor's grammars/generate.mjs from the dcl
     reading's tile types: do not edit. -->`, `    <name>DCL</name>
    <alias>dcl</alias>
    <filename>*.dcl</filename>
    <mime_type>text/x-dcl</mime_type>`);
}

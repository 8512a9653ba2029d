// Makes the AutoLISP definitions for other highlighters from the autolisp
// reading's own sources: the built-in names of autolisp_builtins.txt and
// the prefixes of autolisp_builtins.h. Run by the build (target
// `grammars`); what it writes is never edited by hand.
//
//   node generate.mjs BUILTINS_TXT BUILTINS_H OUT_DIR [VERSION [DCL_H]]
//
// Writes into OUT_DIR the TextMate grammar (autolisp.tmLanguage.json), its
// language configuration, the highlight.js module and the forms of
// forms/: Prism, CodeMirror 6 and Monaco's Monarch; the Rouge gem's folder
// OUT_DIR/rouge-autolisp (VERSION its version) and OUT_DIR/chroma/autolisp.xml;
// with DCL_H (dcl_lexer.h, its tile types) the DCL lexers too, in the gem
// as OUT_DIR/chroma/dcl.xml and as dcl.highlightjs.mjs, dcl.prism.mjs,
// dcl.codemirror.mjs and dcl.monarch.mjs.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { makeChromaDclLexer, makeChromaLexer } from './forms/chroma.mjs';
import { makeCodeMirrorModule } from './forms/codemirror.mjs';
import { makeDclCodeMirrorModule } from './forms/dcl_codemirror.mjs';
import { makeDclHighlightJsModule } from './forms/dcl_highlightjs.mjs';
import { makeDclMonarchModule } from './forms/dcl_monarch.mjs';
import { makeDclPrismModule } from './forms/dcl_prism.mjs';
import { makeMonarchModule } from './forms/monarch.mjs';
import { makePrismModule } from './forms/prism.mjs';
import { makeRougeGem } from './forms/rouge.mjs';
import { readDclTileTypes } from './forms/dcl-patterns.mjs';

/// The names of a built-in list: a name a line, lower case; lines that
/// start with ";" and blank lines say nothing.
export function readBuiltinNames(text) {
  const names = [];
  for (const [index, raw] of text.split('\n').entries()) {
    const line = raw.replace(/\r$/, '');
    if (line === '' || line.startsWith(';')) continue;
    if (line !== line.toLowerCase() || /[\s()'";]/.test(line)) {
      throw new Error(`line ${index + 1}: "${line}" is not one lower-case name`);
    }
    if (names.includes(line)) throw new Error(`line ${index + 1}: "${line}" is listed twice`);
    names.push(line);
  }
  if (names.length === 0) throw new Error('no names in the list');
  return names;
}

/// The extension prefixes as the C header lists them (kBuiltinPrefixes).
export function readBuiltinPrefixes(header) {
  const found = /kBuiltinPrefixes\s*=\s*\{([^}]*)\}/.exec(header);
  if (!found) throw new Error('no kBuiltinPrefixes in the header');
  const prefixes = [...found[1].matchAll(/"([^"]*)"/g)].map((m) => m[1]);
  if (prefixes.length === 0) throw new Error('kBuiltinPrefixes lists no prefix');
  return prefixes;
}

const escapeRegex = (text) => text.replace(/[\\^$.*+?()[\]{}|\/-]/g, '\\$&');

// The bytes that end a symbol: blanks, parentheses, the quote, the double
// quote and the semicolon. The engine gives each line with its line feed,
// which is a blank here: it ends a symbol and does not count after "(".
const blank = ' \\t\\r\\n\\x0B\\x0C';
const delimiter = `${blank}()'"\\;`;
const symbolStart = `(?<![^${delimiter}])`;
const symbolEnd = `(?![^${delimiter}])`;
const symbolBody = `[^${delimiter}]+`;
// Names match in any ASCII letter case, as the reading folds them; (?i)
// folds further (\u017F as s, \u00DF as ss), so a name matches only a
// symbol of printable ASCII, checked outside the (?i).
const asciiSymbol = `(?=[\\x21\\x23-\\x26\\x2A-\\x3A\\x3C-\\x7E]+${symbolEnd})`;
// ASCII digits only, as the reading has them (\d would take others).
const integer = '[+-]?[0-9]+';
const real = '[+-]?(?:[0-9]+\\.[0-9]*(?:[eE][+-]?[0-9]+)?|\\.[0-9]+(?:[eE][+-]?[0-9]+)?|[0-9]+[eE][+-]?[0-9]+)';

/// The TextMate grammar, scope per kind as the common themes colour them.
export function makeTextMateGrammar(names, prefixes) {
  const longestFirst = [...names].sort((a, b) => b.length - a.length || (a < b ? -1 : 1));
  const builtins = longestFirst.map(escapeRegex).join('|');
  const prefixed = prefixes.map(escapeRegex).join('|');
  return {
    name: 'autolisp',
    displayName: 'AutoLISP',
    scopeName: 'source.autolisp',
    fileTypes: ['lsp', 'mnl'],
    patterns: [{ include: '#code' }],
    repository: {
      code: {
        patterns: [
          { include: '#comments' },
          { include: '#string' },
          { include: '#open' },
          { match: '\\)', name: 'punctuation.section.parens.end.autolisp' },
          { match: "'", name: 'keyword.operator.quote.autolisp' },
          { include: '#atom' },
        ],
      },
      comments: {
        patterns: [
          // ";|" opens a block; its "|" cannot close it, so ";|;" goes on.
          { begin: ';\\|', end: '\\|;', name: 'comment.block.autolisp' },
          { match: ';.*$', name: 'comment.line.semicolon.autolisp' },
        ],
      },
      string: {
        begin: '"',
        end: '"',
        name: 'string.quoted.double.autolisp',
        patterns: [
          // Up to three octal digits, else the one character after; a
          // backslash at the line end stands alone.
          { match: '\\\\(?:[0-7]{1,3}|.)?', name: 'constant.character.escape.autolisp' },
        ],
      },
      // A "(" and what may follow it up to the next token that counts: a
      // "defun" there names the definition after it. Blanks, comments and
      // line ends do not count.
      open: {
        begin: '\\(',
        beginCaptures: { 0: { name: 'punctuation.section.parens.begin.autolisp' } },
        end: `(?=[^${blank};])|(?<=[^${delimiter}])`,
        applyEndPatternLast: true,
        patterns: [{ include: '#comments' }, { include: '#defun' }],
      },
      defun: {
        begin: `${symbolStart}${asciiSymbol}((?i:defun(?:-q)?))${symbolEnd}`,
        beginCaptures: { 1: { name: 'support.function.autolisp' } },
        // The next symbol is the name (a number stays a number); a
        // parenthesis, a quote or a string defines nothing.
        end: `(?=[()'"])|(${integer})${symbolEnd}|(${real})${symbolEnd}|(${symbolBody})`,
        endCaptures: {
          1: { name: 'constant.numeric.integer.autolisp' },
          2: { name: 'constant.numeric.float.autolisp' },
          3: { name: 'entity.name.function.autolisp' },
        },
        patterns: [{ include: '#comments' }],
      },
      atom: {
        patterns: [
          { match: `${symbolStart}${integer}${symbolEnd}`, name: 'constant.numeric.integer.autolisp' },
          { match: `${symbolStart}${real}${symbolEnd}`, name: 'constant.numeric.float.autolisp' },
          { match: `${symbolStart}${asciiSymbol}(?i:t|nil)${symbolEnd}`, name: 'constant.language.autolisp' },
          { match: `${symbolStart}\\.${symbolEnd}`, name: 'keyword.operator.dot.autolisp' },
          { match: `${symbolStart}${asciiSymbol}(?i:${builtins})${symbolEnd}`, name: 'support.function.autolisp' },
          { match: `(?i)${symbolStart}(?:${prefixed})${symbolBody}`, name: 'support.function.autolisp' },
          { match: symbolBody, name: 'variable.other.autolisp' },
        ],
      },
    },
  };
}

/// A highlight.js language module (ES module source): the same rules as
/// JavaScript regular expressions, which highlight.js joins into one, so
/// the whole language is case-insensitive (`i` without `u` folds ASCII
/// letters only with ASCII names). The name after "(defun" is found by a
/// look-behind over blanks and comments.
export function makeHighlightJsModule(names, prefixes) {
  const longestFirst = [...names].sort((a, b) => b.length - a.length || (a < b ? -1 : 1));
  const jsDelimiter = ` \\t\\r\\n\\v\\f()'";`;
  const start = `(?<![^${jsDelimiter}])`;
  const end = `(?![^${jsDelimiter}])`;
  const body = `[^${jsDelimiter}]+`;
  // A block comment ends at its first "|;": looking back, a lazy body
  // would run over several.
  const gap = `(?:[ \\t\\r\\n\\v\\f]|;\\|(?:[^|]|\\|(?!;))*\\|;|;(?!\\|)[^\\n]*\\n)`;
  const modes = [
    { scope: 'comment.block', begin: ';\\|', end: '\\|;' },
    // To the line end, the CR of a CR LF left out.
    { scope: 'comment', match: `;(?:[^\\r\\n]|\\r(?!\\n))*` },
    {
      scope: 'string', begin: '"', end: '"',
      contains: [{ scope: 'char.escape', match: `\\\\(?:[0-7]{1,3}|[\\uD800-\\uDBFF][\\uDC00-\\uDFFF]|\\r(?!\\n)|[^\\r\\n])?` }],
    },
    { scope: 'punctuation', match: '[()]' },
    { scope: 'operator', match: "'" },
    { scope: 'number', match: `${start}${integer}${end}` },
    { scope: 'number.float', match: `${start}${real}${end}` },
    { scope: 'title.function', match: `(?<=\\(${gap}*defun(?:-q)?${gap}+)${body}` },
    { scope: 'literal', match: `${start}(?:t|nil)${end}` },
    { scope: 'operator', match: `${start}\\.${end}` },
    { scope: 'built_in', match: `${start}(?:${longestFirst.map(escapeRegex).join('|')})${end}` },
    { scope: 'built_in', match: `${start}(?:${prefixes.map(escapeRegex).join('|')})${body}` },
    { scope: 'variable', match: body },
  ];
  const language = { name: 'AutoLISP', aliases: ['autolisp', 'lsp'], case_insensitive: true, contains: modes };
  return `// AutoLISP for highlight.js, made by lspcolor's grammars/generate.mjs from
// the autolisp reading's built-in list: do not edit.
//   import hljs from 'highlight.js/lib/core';
//   import autolisp from './autolisp.highlightjs.mjs';
//   hljs.registerLanguage('autolisp', autolisp);
export default function autolisp() {
  return ${JSON.stringify(language, null, 2).replace(/\n/g, '\n  ')};
}
`;
}

/// VS Code's language configuration: comments, brackets, pairs, folding.
export function makeLanguageConfiguration() {
  return {
    comments: { lineComment: ';', blockComment: [';|', '|;'] },
    brackets: [['(', ')']],
    autoClosingPairs: [
      { open: '(', close: ')' },
      { open: '"', close: '"', notIn: ['string', 'comment'] },
      { open: ';|', close: '|;', notIn: ['string', 'comment'] },
    ],
    surroundingPairs: [['(', ')'], ['"', '"']],
    folding: { markers: { start: '^\\s*;+\\s*#?region\\b', end: '^\\s*;+\\s*#?endregion\\b' } },
    // A word is a symbol: everything but blanks, parentheses, quotes and ";".
    wordPattern: `[^\\s()'"\\;]+`,
  };
}

function main([builtinsFile, headerFile, outDir, version = '0.0.0', dclHeaderFile]) {
  if (!builtinsFile || !headerFile || !outDir) {
    process.stderr.write('usage: node generate.mjs BUILTINS_TXT BUILTINS_H OUT_DIR [VERSION [DCL_H]]\n');
    return 2;
  }
  let names;
  let prefixes;
  let tileTypes = null;
  for (const [file, read] of [[builtinsFile, (text) => { names = readBuiltinNames(text); }],
    [headerFile, (text) => { prefixes = readBuiltinPrefixes(text); }],
    ...(dclHeaderFile ? [[dclHeaderFile, (text) => { tileTypes = readDclTileTypes(text); }]] : [])]) {
    try {
      read(readFileSync(file, 'utf8'));
    } catch (error) {
      process.stderr.write(`generate.mjs: ${file}: ${error.message}\n`);
      return 1;
    }
  }
  mkdirSync(outDir, { recursive: true });
  const json = (value) => `${JSON.stringify(value, null, 2)}\n`;
  writeFileSync(join(outDir, 'autolisp.tmLanguage.json'), json(makeTextMateGrammar(names, prefixes)));
  writeFileSync(join(outDir, 'language-configuration.json'), json(makeLanguageConfiguration()));
  writeFileSync(join(outDir, 'autolisp.highlightjs.mjs'), makeHighlightJsModule(names, prefixes));
  writeFileSync(join(outDir, 'autolisp.prism.mjs'), makePrismModule(names, prefixes));
  writeFileSync(join(outDir, 'autolisp.codemirror.mjs'), makeCodeMirrorModule(names, prefixes));
  writeFileSync(join(outDir, 'autolisp.monarch.mjs'), makeMonarchModule(names, prefixes));
  const write = (path, text) => { mkdirSync(dirname(join(outDir, path)), { recursive: true }); writeFileSync(join(outDir, path), text); };
  const gem = { ...makeRougeGem(names, prefixes, version, tileTypes), LICENSE: readFileSync(new URL('../LICENSE', import.meta.url), 'utf8') };
  for (const [path, text] of Object.entries(gem)) write(join('rouge-autolisp', path), text);
  write('chroma/autolisp.xml', makeChromaLexer(names, prefixes));
  if (tileTypes) {
    write('chroma/dcl.xml', makeChromaDclLexer(tileTypes));
    write('dcl.highlightjs.mjs', makeDclHighlightJsModule(tileTypes));
    write('dcl.prism.mjs', makeDclPrismModule(tileTypes));
    write('dcl.codemirror.mjs', makeDclCodeMirrorModule(tileTypes));
    write('dcl.monarch.mjs', makeDclMonarchModule(tileTypes));
  }
  return 0;
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) process.exitCode = main(process.argv.slice(2));

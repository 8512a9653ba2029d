// The dcl reading as a TextMate grammar (scopeName source.dcl) and VS
// Code's language configuration for it, made from the reading's rules
// (docs/dcl-reading.md) and the tile types of kDclTileTypes in
// src/lexers/dcl_lexer.h. Run by the build (target `grammars`); what it
// writes is never edited by hand.
//
//   node dcl_textmate.mjs DCL_LEXER_H OUT_DIR
//
// Writes OUT_DIR/dcl.tmLanguage.json and OUT_DIR/dcl.language-configuration.json.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

/// The tile types AutoCAD defines, as the C header lists them.
export function readDclTileTypes(header) {
  const found = /kDclTileTypes\s*=\s*\{([^}]*)\}/.exec(header);
  if (!found) throw new Error('no kDclTileTypes in the header');
  const types = [...found[1].matchAll(/"([^"]*)"/g)].map((m) => m[1]);
  if (types.length === 0) throw new Error('kDclTileTypes lists no tile type');
  for (const type of types) {
    if (!/^[a-z0-9_]+$/.test(type)) throw new Error(`"${type}" is not a tile type's name`);
  }
  return types;
}

// Blanks as the reading has them; the engine gives each line with its
// line feed, which ends a word as a blank does and is no blank to "name :".
const blank = ' \\t\\r\\x0B\\x0C';
// A byte of a word: anything but blanks, braces, ":", "=", ";", '"', the
// line feed and a "/" that opens a comment.
const wordByte = `(?:[^${blank}\\n{}:=;"/]|/(?![/*]))`;
const word = `(?>${wordByte}+)`;
const wordEnd = `(?!${wordByte})`;
// Numbers as in the autolisp reading, ASCII digits only.
const integer = '[+-]?[0-9]+';
const real = '[+-]?(?:[0-9]+\\.[0-9]*(?:[eE][+-]?[0-9]+)?|\\.[0-9]+(?:[eE][+-]?[0-9]+)?|[0-9]+[eE][+-]?[0-9]+)';

/// The TextMate grammar, scope per kind as the common themes colour them.
export function makeDclTextMateGrammar(tileTypes) {
  const longestFirst = [...tileTypes].sort((a, b) => b.length - a.length || (a < b ? -1 : 1));
  const tiles = longestFirst.join('|');
  return {
    name: 'dcl',
    displayName: 'DCL',
    scopeName: 'source.dcl',
    fileTypes: ['dcl'],
    patterns: [{ include: '#code' }],
    repository: {
      code: {
        patterns: [
          { include: '#comments' },
          { include: '#string' },
          { include: '#type' },
          { match: '\\{', name: 'punctuation.section.block.begin.dcl' },
          { match: '\\}', name: 'punctuation.section.block.end.dcl' },
          { match: '=', name: 'keyword.operator.assignment.dcl' },
          { match: ';', name: 'punctuation.terminator.dcl' },
          { include: '#word' },
        ],
      },
      comments: {
        patterns: [
          // The "*" of "/*" cannot close it: "/*/" goes on.
          { begin: '/\\*', end: '\\*/', name: 'comment.block.dcl' },
          { match: '//.*$', name: 'comment.line.double-slash.dcl' },
        ],
      },
      string: {
        // Ends on its line, closed or not.
        begin: '"',
        end: '"|$',
        name: 'string.quoted.double.dcl',
        patterns: [
          // A backslash and the character after it; at a line end alone.
          { match: '\\\\.?', name: 'constant.character.escape.dcl' },
        ],
      },
      // A ":" and the tile type after it, over blanks, comments and line
      // ends; any other token there ends it with no type.
      type: {
        begin: ':',
        beginCaptures: { 0: { name: 'keyword.operator.colon.dcl' } },
        end: `(${integer})${wordEnd}|(${real})${wordEnd}|((?:${tiles})${wordEnd})|(${word})|(?=[^${blank}\\n])`,
        // A comment there is a comment, not the token that ends it.
        applyEndPatternLast: true,
        endCaptures: {
          1: { name: 'constant.numeric.integer.dcl' },
          2: { name: 'constant.numeric.float.dcl' },
          3: { name: 'support.type.tile.dcl' },
          4: { name: 'variable.other.dcl' },
        },
        patterns: [{ include: '#comments' }],
      },
      word: {
        patterns: [
          { match: `${integer}${wordEnd}`, name: 'constant.numeric.integer.dcl' },
          { match: `${real}${wordEnd}`, name: 'constant.numeric.float.dcl' },
          // Before ":" on its line: the name a dialog or a prototype defines.
          { match: `${word}(?=[${blank}]*:)`, name: 'entity.name.type.dcl' },
          // Before "=": an attribute.
          { match: `${word}(?=[${blank}]*=)`, name: 'variable.other.dcl' },
          { match: `(?:true|false)${wordEnd}`, name: 'constant.language.dcl' },
          { match: `@include${wordEnd}`, name: 'keyword.control.directive.include.dcl' },
          { match: `(?:${tiles})${wordEnd}`, name: 'support.type.tile.dcl' },
          { match: word, name: 'variable.other.dcl' },
        ],
      },
    },
  };
}

/// VS Code's language configuration: comments, braces, pairs.
export function makeDclLanguageConfiguration() {
  return {
    comments: { lineComment: '//', blockComment: ['/*', '*/'] },
    brackets: [['{', '}']],
    autoClosingPairs: [
      { open: '{', close: '}' },
      { open: '"', close: '"', notIn: ['string', 'comment'] },
      { open: '/*', close: ' */', notIn: ['string', 'comment'] },
    ],
    surroundingPairs: [['{', '}'], ['"', '"']],
    // A word as the reading has it.
    wordPattern: '(?:[^\\s{}:=;"/]|/(?![/*]))+',
  };
}

function main([headerFile, outDir]) {
  if (!headerFile || !outDir) {
    process.stderr.write('usage: node dcl_textmate.mjs DCL_LEXER_H OUT_DIR\n');
    return 2;
  }
  let tileTypes;
  try {
    tileTypes = readDclTileTypes(readFileSync(headerFile, 'utf8'));
  } catch (error) {
    process.stderr.write(`dcl_textmate.mjs: ${headerFile}: ${error.message}\n`);
    return 1;
  }
  mkdirSync(outDir, { recursive: true });
  const json = (value) => `${JSON.stringify(value, null, 2)}\n`;
  writeFileSync(join(outDir, 'dcl.tmLanguage.json'), json(makeDclTextMateGrammar(tileTypes)));
  writeFileSync(join(outDir, 'dcl.language-configuration.json'), json(makeDclLanguageConfiguration()));
  return 0;
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) process.exitCode = main(process.argv.slice(2));

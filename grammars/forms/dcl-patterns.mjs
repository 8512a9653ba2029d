// The dcl reading's rules as regular expressions for Rouge's Onigmo and
// Chroma's regexp2: its words, comments and strings; the end of the text,
// numbers and line ends are the autolisp reading's.
import { textChar } from './autolisp-patterns.mjs';

export { blanks, droppedAfterNul, droppedEndOfFile, escapeRegex, integer, lineEnd, real } from './autolisp-patterns.mjs';

/// The tile types of the header's kDclTileTypes.
export function readDclTileTypes(header) {
  const found = /kDclTileTypes\s*=\s*\{([^}]*)\}/.exec(header);
  if (!found) throw new Error('no kDclTileTypes in the header');
  const types = [...found[1].matchAll(/"([^"]*)"/g)].map((m) => m[1]);
  if (types.length === 0) throw new Error('kDclTileTypes lists no tile type');
  return types;
}

// A word: a run of characters other than blanks (a lone CR among them),
// { } : = ; " and a "/" that opens a comment ("//", "/*").
export const wordChar = `(?:${textChar(` \\t\\x0B\\x0C{}:=;"/`, false)}|/(?![/*]))`;
export const wordEnd = `(?!${wordChar})`;
export const word = `${wordChar}+${wordEnd}`;
// What follows a word on its line, past blanks.
export const lineBlanks = '[ \\t\\r\\x0B\\x0C]*';
export const before = (sign) => `(?=${lineBlanks}${sign})`;

export const lineComment = `//${textChar('')}*`;
// A block comment's "*" that opens it cannot close it.
export const blockCommentText = `${textChar('*')}+|\\*`;
// A string ends with its line; an escape is a backslash and the character
// after it, or a backslash alone at the line end.
export const stringText = `${textChar('"\\\\')}+`;
export const escape = `\\\\${textChar('')}?`;

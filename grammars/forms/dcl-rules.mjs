// The dcl reading's rules as JavaScript regular expression sources, shared
// by the DCL forms whose engines run JavaScript expressions (highlight.js,
// Prism, CodeMirror, Monaco). No `i` flag: words are read in their case.
import { escapeRegex, integer, real } from './rules.mjs';

export { integer, real };

/// What ends a word: blanks (a lone CR among them; the line feed a
/// whole-text engine sees), braces, ":", "=", ";" and '"'; a "/" ends one
/// only where it opens a comment.
export const delimiter = ' \\t\\r\\n\\v\\f{}:=;"';
export const wordChar = `(?:[^${delimiter}/]|\\/(?![/*]))`;
export const wordEnd = `(?!${wordChar})`;
export const word = `${wordChar}+`;
/// Where a word may start inside a piece of text that starts at a token's
/// start: after a delimiter (a "/" before it would be the word's).
export const wordStart = `(?<![^${delimiter}])`;
/// Blanks on a line, between a word and the ":" or "=" after it.
export const lineBlanks = '[ \\t\\r\\v\\f]*';
/// A comment to its line end, the CR of a CR LF left out.
export const lineComment = '\\/\\/(?:[^\\r\\n]|\\r(?!\\n))*';
/// A block comment: its opening "*" cannot close it; one left open runs
/// to the end of the text.
export const blockComment = '\\/\\*[\\s\\S]*?(?:\\*\\/|$)';
/// An escape: a backslash and the character after it (a whole surrogate
/// pair, a lone CR); a backslash at a line end stands alone.
export const escape = '\\\\(?:[\\uD800-\\uDBFF][\\uDC00-\\uDFFF]|\\r(?!\\n)|[^\\r\\n])?';
/// A string's text, which ends with its line.
export const stringText = '(?:[^"\\\\\\r\\n]|\\r(?!\\n))';
export const string = `"(?:${stringText}|${escape})*"?`;
/// What may stand between ":" and its tile type: blanks, line ends and
/// comments.
export const gap = `(?:[ \\t\\r\\n\\v\\f]+|${lineComment}|${blockComment})`;

/// The tile types as one alternation, longest first.
export function tileAlternation(tileTypes) {
  return [...tileTypes].sort((a, b) => b.length - a.length || (a < b ? -1 : 1)).map(escapeRegex).join('|');
}

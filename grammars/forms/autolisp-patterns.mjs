// The autolisp reading's rules as regular expressions for engines that
// lex the whole text at once (Rouge's Onigmo, Chroma's regexp2): the
// syntax both take, so that each rule is written here once.

// Blanks, which end a symbol: space, tab, CR, LF, vertical tab, form feed.
export const blankClass = ' \\t\\r\\n\\x0B\\x0C';
// The library's text ends at its first NUL, and before a final run of
// end-of-file marks (Ctrl-Z) that only line ends and further marks follow.
// `finalTail` is what follows such a mark.
export const finalTail = '(?:\\x1A|\\r?\\n)*(?:\\x00|\\z)';
export const droppedEndOfFile = `\\x1A${finalTail.replace('(?:\\x00|\\z)', '(?=\\x00|\\z)')}`;
export const droppedAfterNul = '\\x00[\\s\\S]*';

/// A character of the text that is none of `excluded` (a class body) and
/// no line end: a mark that is not the final one is text, and so is a lone
/// CR unless `loneCR` is false.
export const textChar = (excluded, loneCR = true) =>
  `(?:[^${excluded}\\r\\n\\x00\\x1A]${loneCR ? '|\\r(?!\\n)' : ''}|\\x1A(?!${finalTail}))`;

// A symbol: a run of characters other than blanks (a lone CR among them),
// ( ) ' " and ;.
export const symbolChar = textChar(` \\t\\x0B\\x0C()'";`, false);
export const symbolEnd = `(?!${symbolChar})`;
export const symbol = `${symbolChar}+`;
// A symbol of printable ASCII, where a name may be matched case-blind
// (both engines fold further than ASCII: the Kelvin sign as k).
export const asciiSymbol = `(?=[\\x21\\x23-\\x26\\x2A-\\x3A\\x3C-\\x7E]+${symbolEnd})`;

// ASCII digits only, as the reading has them.
export const integer = '[+-]?[0-9]+';
export const real = '[+-]?(?:[0-9]+\\.[0-9]*(?:[eE][+-]?[0-9]+)?|\\.[0-9]+(?:[eE][+-]?[0-9]+)?|[0-9]+[eE][+-]?[0-9]+)';

// A line end: the CR before an LF belongs to it.
export const lineEnd = '\\r?\\n';
export const blanks = `[${blankClass}]+`;
// A line comment runs to its line end; a block comment's "|" that opens
// it cannot close it.
export const lineComment = `;${textChar('')}*`;
export const blockCommentText = `${textChar('|')}+|\\|`;
export const stringText = `${textChar('"\\\\')}+`;
// Up to three octal digits, else the one character after; a backslash at
// a line end stands alone.
export const escape = `\\\\(?:[0-7]{1,3}|${textChar('')})?`;

export const escapeRegex = (text) => text.replace(/[\\^$.*+?()[\]{}|\/-]/g, '\\$&');
export const longestFirst = (names) => [...names].sort((a, b) => b.length - a.length || (a < b ? -1 : 1));

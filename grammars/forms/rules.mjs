// The autolisp reading's rules as JavaScript regular expression sources,
// shared by the forms whose engines run JavaScript expressions (Prism,
// CodeMirror, Monaco). Without the `u` flag, `i` folds ASCII letters only
// into ASCII ones (\u017F is no `s`), as the reading folds names.

export const escapeRegex = (text) => text.replace(/[\\^$.*+?()[\]{}|\/-]/g, '\\$&');

/// Blanks: space, tab, CR, vertical tab, form feed (and the line feed a
/// whole-text engine sees).
export const blank = ' \\t\\r\\n\\v\\f';
/// What ends a symbol: blanks, parentheses, the quote, the double quote, ";".
export const delimiter = `${blank}()'";`;
export const symbolStart = `(?<![^${delimiter}])`;
export const symbolEnd = `(?![^${delimiter}])`;
export const symbolBody = `[^${delimiter}]+`;
// ASCII digits only, as the reading has them (\d is ASCII in JavaScript,
// spelled out to say so).
export const integer = '[+-]?[0-9]+';
export const real = '[+-]?(?:[0-9]+\\.[0-9]*(?:[eE][+-]?[0-9]+)?|\\.[0-9]+(?:[eE][+-]?[0-9]+)?|[0-9]+[eE][+-]?[0-9]+)';
/// An escape in a string: a backslash and up to three octal digits, else
/// the one character after it (a whole surrogate pair; a lone CR, not the
/// CR of a CR LF); a backslash at a line end stands alone.
export const escape = '\\\\(?:[0-7]{1,3}|[\\uD800-\\uDBFF][\\uDC00-\\uDFFF]|\\r(?!\\n)|[^\\r\\n])?';
/// A comment to its line end, the CR of a CR LF left out.
export const lineComment = ';(?:[^\\r\\n]|\\r(?!\\n))*';
/// What may stand between "(" and "defun" and between "defun" and its
/// name: blanks, line ends, comments. A block comment ends at its first
// "|;"; a line comment (not ";|") at its line feed.
export const gap = `(?:[${blank}]|;\\|(?:[^|]|\\|(?!;))*\\|;|;(?!\\|)[^\\n]*\\n)`;

/// The built-in names as one alternation, longest first.
export function builtinAlternation(names) {
  return [...names].sort((a, b) => b.length - a.length || (a < b ? -1 : 1)).map(escapeRegex).join('|');
}

/// A symbol that starts with an extension prefix and has more after it.
export function prefixedSymbol(prefixes) {
  return `(?:${prefixes.map(escapeRegex).join('|')})${symbolBody}`;
}

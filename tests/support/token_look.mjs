// Checks tokens against the lines they stand for, for the Node.js suites:
// an independent reading of the lines' markup, font by font.

// How the lines show a byte of each kind: its font's colour, bold or not.
const lookOfKind = {
  plain: '', keyword: '#0000FF bold', hash: '#0000FF bold', comment: '#008000', string: '#FF0000',
  number: '#800080', operator: '#800000',
};

// How each shown byte of `lines` (the module's lines, as a latin1 string)
// looks, in order, line ends left out.
function looks(lines) {
  const fonts = [];
  let bold = 0;
  const shown = [];
  for (const [piece] of lines.matchAll(/<[^>]*>|&[a-z]+;|[^\n]/gs)) {
    const font = /^<FONT COLOR="([^"]*)">$/.exec(piece);
    if (font) fonts.push(font[1]);
    else if (piece === '</FONT>') fonts.pop();
    else if (piece === '<B>') bold += 1;
    else if (piece === '</B>') bold -= 1;
    else if (!piece.startsWith('<')) shown.push(`${fonts.at(-1) ?? ''}${bold > 0 ? ' bold' : ''}`);
  }
  return shown;
}

/// What is wrong with `tokens` ({ kind, start, end }) as the tokens of
/// `text` (a string, offsets in its code units, or bytes) given the lines
/// for the same text and settings, or '': they must follow each other from
/// 0 to the first NUL (or a final end-of-file mark before it), none empty; each line end ("\n", "\r\n") be a token
/// of its own, no other hold a line feed; no two neighbours of a line share
/// a kind; and each byte look as the lines show it.
export function tokensProblem(text, tokens, lines) {
  const piece = (start, end) => (typeof text === 'string' ? text.slice(start, end) : Buffer.from(text.subarray(start, end)).toString('latin1'));
  const nul = text.indexOf(typeof text === 'string' ? '\0' : 0);
  // Before the NUL, a DOS end-of-file mark that only line ends and further
  // marks follow ends the text too.
  const mark = /\x1a(?:\r\n|\n|\x1a)*$/.exec(piece(0, nul < 0 ? text.length : nul));
  const length = mark ? mark.index : nul < 0 ? text.length : nul;
  let next = 0;
  const kinds = [];
  for (const [i, { kind, start, end }] of tokens.entries()) {
    if (start !== next || end <= start) return `token ${i} does not follow at ${next}`;
    const own = piece(start, end);
    if (kind === 'line-end') {
      if (own !== '\n' && own !== '\r\n') return `line end ${JSON.stringify(own)} at ${start}`;
    } else {
      if (own.includes('\n')) return `token ${i} crosses a line end`;
      if (i > 0 && tokens[i - 1].kind === kind) return `token ${i} not merged with its neighbour`;
      if (!(kind in lookOfKind)) return `token ${i} of no kind (${kind})`;
      // A string's text is looked at in UTF-8, as the lines show it.
      const bytes = typeof text === 'string' ? new TextEncoder().encode(own).length : own.length;
      for (let b = 0; b < bytes; b += 1) kinds.push(kind);
    }
    next = end;
  }
  if (next !== length) return `tokens end at ${next}, the text at ${length}`;
  const shown = looks(lines);
  if (shown.length !== kinds.length) return `${kinds.length} bytes in tokens, ${shown.length} in the lines`;
  const differs = kinds.findIndex((kind, at) => lookOfKind[kind] !== shown[at]);
  return differs < 0 ? '' : `byte ${differs} (outside line ends): ${kinds[differs]}, shown as "${shown[differs]}"`;
}

// The dialogs that real AutoLISP files write out as lists of strings, for
// the Node.js suites that need real DCL text: read as the C++ suite's
// DialogsWrittenBy (tests/support/dcl_check.cc) reads them, from the C
// library's autolisp tokens (lspcolor_token_dump).
import { readFileSync } from 'node:fs';
import { libraryTokensOf } from './token_dump.mjs';

/// The C library's autolisp tokens of each file, as { kind, start, end }.
export const autolispTokensOf = (tokenDump, files) => libraryTokensOf(tokenDump, files, 'autolisp');

/// The text of the dialogs a file writes (bytes, a Buffer): each run of
/// one-line strings with only blanks, line ends and comments between them,
/// each string a line, that holds "dialog"; an escape stands for the
/// character after its backslash. Empty when there is none.
export function dialogsWrittenBy(bytes, tokens) {
  const pieces = [];
  let run = [];
  const endRun = () => {
    if (Buffer.concat(run).includes('dialog')) pieces.push(...run);
    run = [];
  };
  let inString = false;
  let line = [];
  for (const { kind, start, end } of tokens) {
    let piece = bytes.subarray(start, end);
    if (kind === 'string') {
      if (!inString) {
        piece = piece.subarray(1);
        line = [];
        inString = true;
      }
      if (piece.length > 0 && piece[piece.length - 1] === 0x22) {
        line.push(piece.subarray(0, piece.length - 1));
        run.push(...line, Buffer.from('\n'));
        inString = false;
      } else {
        line.push(piece);
      }
    } else if (kind === 'escape') {
      line.push(piece.subarray(piece.length > 1 ? 1 : 0));
    } else if (kind === 'line-end') {
      if (inString) endRun();
      inString = false;
    } else if (kind !== 'plain' && kind !== 'comment' && kind !== 'block-comment') {
      endRun();
    }
  }
  endRun();
  return Buffer.concat(pieces);
}

/// The dialogs each of `files` writes, as { file, dialogs } for those that
/// write any; files that start as UTF-16 are left out, as the C++ suite
/// leaves them.
export function dialogsOfFiles(tokenDump, files) {
  const tokens = autolispTokensOf(tokenDump, files);
  const found = [];
  for (const [index, file] of files.entries()) {
    const bytes = readFileSync(file);
    if (bytes.length >= 2 && ((bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff))) continue;
    const dialogs = dialogsWrittenBy(bytes, tokens[index]);
    if (dialogs.length > 0) found.push({ file, dialogs });
  }
  return found;
}

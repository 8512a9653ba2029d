// The C library's tokens as lspcolor_token_dump prints them, for the
// Node.js suites that hold another reading to them: per file a line
// "file NAME", then "KIND START END" per token (byte offsets), or
// "refused".
import { execFileSync } from 'node:child_process';

/// The tokens of each of `files` in `syntax`, as { kind, start, end }; a
/// run of the dump per 200 files.
export function libraryTokensOf(tokenDump, files, syntax) {
  const result = [];
  for (let first = 0; first < files.length; first += 200) {
    const out = execFileSync(tokenDump, [`syntax=${syntax}`, ...files.slice(first, first + 200)],
      { maxBuffer: 1 << 30, encoding: 'latin1' });
    let tokens = null;
    for (const line of out.split('\n')) {
      if (line.startsWith('file ')) { tokens = []; result.push(tokens); continue; }
      if (line === '' || tokens === null) continue;
      if (line === 'refused') throw new Error(`the library refused ${files[result.length - 1]}`);
      const [kind, start, end] = line.split(' ');
      tokens.push({ kind, start: Number(start), end: Number(end) });
    }
  }
  return result;
}

/// The kind of each byte of each file; a line end is plain, as every
/// other engine has it; past the text (from a NUL, a final end-of-file
/// mark) a byte has none.
export function libraryKindsOf(tokenDump, files, syntax) {
  return libraryTokensOf(tokenDump, files, syntax).map((tokens) => {
    const kinds = [];
    for (const { kind, start, end } of tokens) for (let b = start; b < end; ++b) kinds[b] = kind === 'line-end' ? 'plain' : kind;
    return kinds;
  });
}

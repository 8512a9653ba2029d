// How a generated definition's kinds, in its real engine, compare with the
// autolisp reading's, character by character: the harness each engine's
// test runs (engines.test.mjs and the others beside it). The library's
// kinds come from its tokens (lspcolor_token_dump syntax=autolisp).
//
// LSPCOLOR_TOKEN_DUMP names the token dump (default ../build/lspcolor_token_dump),
// LSPCOLOR_CORPUS_DIR a folder of real .lsp files (default ../../shared/corpus).
import { describe, it, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { lspFilesUnder } from '../tests/support/corpus.mjs';
import { libraryKindsOf } from '../tests/support/token_dump.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');
export const grammarDir = process.env.LSPCOLOR_GRAMMAR_DIR ?? join(root, 'build/grammars');
export const tokenDump = process.env.LSPCOLOR_TOKEN_DUMP ?? join(root, 'build/lspcolor_token_dump');
const corpusDir = process.env.LSPCOLOR_CORPUS_DIR ?? resolve(root, '../shared/corpus');

/// Why an engine's suite cannot run (false when it can): the first of its
/// npm packages that `npm ci` here has not installed, its generated file
/// and the token dump that is missing.
export function skipReasonFor(packages, files) {
  const missing = packages.find((name) => !existsSync(join(here, 'node_modules', name)));
  if (missing) return `${missing} not installed (run: npm ci --prefix grammars)`;
  const absent = files.find((file) => !existsSync(join(grammarDir, file)));
  if (absent) return `no ${absent} in ${grammarDir}: build the target grammars first`;
  if (!existsSync(tokenDump)) return `no token dump at ${tokenDump}: build with -DLSPCOLOR_BUILD_TESTS=ON first`;
  return false;
}

/// The kind a character's scopes stand for, the innermost that names one
/// first; blanks and line ends are plain.
const scopeKinds = [
  ['constant.character.escape', 'escape'],
  ['string.quoted.double', 'string'],
  ['comment.block', 'block-comment'],
  ['comment.line', 'comment'],
  ['entity.name.function', 'definition'],
  ['support.function', 'keyword'],
  ['constant.language', 'constant'],
  ['constant.numeric.integer', 'number'],
  ['constant.numeric.float', 'real'],
  ['punctuation.section.parens', 'parenthesis'],
  ['keyword.operator', 'operator'],
  ['variable.other', 'symbol'],
];
/// (the TextMate grammar's scopes, in vscode-textmate and in shiki)
export function kindOfScopes(scopes) {
  for (let i = scopes.length - 1; i >= 0; --i) {
    const found = scopeKinds.find(([prefix]) => scopes[i] === `${prefix}.autolisp` || scopes[i].startsWith(`${prefix}.`));
    if (found) return found[1];
  }
  return 'plain';
}

/// Line ends are plain whatever token holds them, as the library has them.
export function plainLineEnds(kinds, text) {
  for (let i = 0; i < text.length; ++i) {
    if (text[i] === '\n' || (text[i] === '\r' && text[i + 1] === '\n')) kinds[i] = 'plain';
  }
  return kinds;
}

/// Each line as an editor that splits lines at LF, CR LF and a lone CR
/// (CodeMirror, Monaco) has it: [start, text] in the whole text.
export function editorLines(text) {
  const lines = [];
  const lineEnd = /\r\n?|\n/g;
  let start = 0;
  for (let found; (found = lineEnd.exec(text)) !== null; start = lineEnd.lastIndex) {
    lines.push([start, text.slice(start, found.index)]);
  }
  lines.push([start, text.slice(start)]);
  return lines;
}

/// The text as an editor gets it: UTF-8 when it is, else a character a
/// byte (the reading's rules are ASCII's). `offsets[i]` is the byte where
/// character i starts.
function decode(bytes) {
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    return { text: Buffer.from(bytes).toString('latin1'), offsets: null };
  }
  const offsets = [];
  let at = 0;
  for (let i = 0; i < text.length; ++i) {
    const code = text.charCodeAt(i);
    offsets.push(at);
    if (code >= 0xd800 && code < 0xdc00) { offsets.push(at); at += 4; ++i; }
    else at += code < 0x80 ? 1 : code < 0x800 ? 2 : 3;
  }
  return { text, offsets };
}

/// The C library's kind of each byte, for each file in order.
const libraryKinds = (files) => libraryKindsOf(tokenDump, files, 'autolisp');

// What an engine reads otherwise in a "(defun" that stands in a line
// comment: an engine that looks behind the name over the text, not over
// the tokens, takes the next line's first symbol for its name.
const inCommentedDefun = '; (defun\nname x)\n';

/// The engine's suite: `load()` gives the engine's kinds of a text (an
/// array, a kind per UTF-16 unit; may be async) and what `close()`s it.
/// `commentedDefun` and `loneCarriageReturn` are the mismatches the engine
/// is known to make on those cases ([pair, count] rows); an engine that
/// splits lines at a lone CR gets no lone CR in its random text.
/// `lineLimit`: the engine reads a line no further than that many
/// characters (the differences past it are counted apart).
export function describeAgreement({ engine, load, skip, commentedDefun = [], loneCarriageReturn = null, lineLimit = 0 }) {
  describe(engine, { skip }, async () => {
    const loaded = skip ? null : await load();
    const engineKinds = loaded?.kinds;
    after(() => loaded?.close?.());

    /// How the engine's kinds compare with the library's, character by
    /// character (a character is counted at its first byte; a low surrogate
    /// is not one).
    const compare = async (bytes, byteKinds, tally) => {
      const { text, offsets } = decode(bytes);
      const kinds = await engineKinds(text);
      for (let i = 0; i < text.length; ++i) {
        const code = text.charCodeAt(i);
        if (offsets && code >= 0xdc00 && code < 0xe000) continue;
        // No kind: past the library's text (a trailing Ctrl-Z, or a NUL and
        // what follows it), which the grammar cannot tell from text.
        const expected = byteKinds[offsets ? offsets[i] : i] ?? 'not text';
        const got = kinds[i];
        const row = tally.perKind.get(expected) ?? { characters: 0, agreed: 0 };
        row.characters += 1;
        if (got === expected) row.agreed += 1;
        else {
          const column = i - text.lastIndexOf('\n', i) - 1;
          const pair = `${expected} read as ${got}${lineLimit && column >= lineLimit ? ` past column ${lineLimit}` : ''}`;
          tally.mismatches.set(pair, (tally.mismatches.get(pair) ?? 0) + 1);
          const seen = tally.examplesOf.get(pair) ?? 0;
          tally.examplesOf.set(pair, seen + 1);
          if (seen < 3) {
            const lineStart = text.lastIndexOf('\n', i) + 1;
            const lineEnd = text.indexOf('\n', i);
            tally.examples.push(`${tally.file}: ${pair} at "${text.slice(lineStart, lineEnd < 0 ? undefined : lineEnd).slice(0, 120)}"`);
          }
        }
        tally.perKind.set(expected, row);
      }
    };
    const newTally = () => ({ perKind: new Map(), mismatches: new Map(), examples: [], examplesOf: new Map(), file: '' });
    const totals = (tally) => {
      let characters = 0;
      let agreed = 0;
      for (const row of tally.perKind.values()) { characters += row.characters; agreed += row.agreed; }
      return { characters, agreed };
    };

    it('gives each made-up case the reading\'s kinds', async () => {
      // Each rule at its edges, and across lines where the reading carries
      // state: strings, block comments, the name after a defun.
      const cases = [
        '(defun c:MyCmd (/ a) (princ "hi\\n") (setq a 1.5e-3 b -3 c .5 d 5. e +.) (princ))',
        '(DEFUN foo () (SETQ x T y NIL z nil2 w t1))',
        '(defun-q bar ()) (defun-q-list-ref \'bar) \'defun x (list defun y)',
        '(defun\n  ;; a comment\n  ;| a block |;\n  spread-name (a) a)',
        '(\n defun across () nil)',
        '(defun 12 ()) (defun "s") (defun \'q) (defun (x)) (defun nil) (defun . x)',
        '(defun foo defun bar)',
        '(vl-load-com) (vla-get-Name o) (VLAX-Get-Property o) (vlr-x) vl- vla- vlax- vl-- vlx-a',
        '(1+ 1) (1- 2) (/= a b) (*error* "x") acad_strlsort @::prompt a|b #x ..',
        String.raw`(setq s "a\101b\"c\\d\é\") ; in the string` + '\n"closed" after)',
        '"unclosed \\\n over lines \\\r\n\tto here"',
        ';| block\n(setq not code)\n ends |; (setq code 1) ;|;still|| open\n|;',
        ';||; (setq x 0x1F 1e3 1E+3 1e3d 1e 2pi 10e-1)',
        'line one\r\nline two;\r\n;\r\n(setq\tq\x0B1\x0C2)\r\n',
        '(princ "ünïcode ✓ 😀") (setq ключ "значение") ; 注释',
        '(ßget ſetq ſſget nıl) (ſetq a) (defun ſ x) (dеfun y)',
        ')) unmatched (( (',
        '(a\x1Ab)\x1A\n(c)\n',
      ];
      const work = mkdtempSync(join(tmpdir(), 'lspcolor-grammar-'));
      try {
        const files = cases.map((text, index) => {
          const file = join(work, `case${index}.lsp`);
          writeFileSync(file, text);
          return file;
        });
        const kinds = libraryKinds(files);
        for (const [index, file] of files.entries()) {
          const tally = newTally();
          tally.file = file;
          await compare(readFileSync(file), kinds[index], tally);
          assert.deepEqual(tally.examples, [], `the engine's kinds differ from the library's`);
          assert.ok(totals(tally).characters > 0);
        }
        // The one rule past a grammar: Ctrl-Z marks after the last line, and
        // the line ends after them, are no text to the library; to the
        // engine they are a symbol and line ends.
        const file = join(work, 'end-mark.lsp');
        writeFileSync(file, '(princ)\r\n\x1A\x1A\r\n');
        const tally = newTally();
        await compare(readFileSync(file), libraryKinds([file])[0], tally);
        assert.deepEqual([...tally.mismatches], [['not text read as symbol', 2], ['not text read as plain', 2]]);
        const commented = join(work, 'commented-defun.lsp');
        writeFileSync(commented, inCommentedDefun);
        const commentedTally = newTally();
        await compare(readFileSync(commented), libraryKinds([commented])[0], commentedTally);
        assert.deepEqual([...commentedTally.mismatches], commentedDefun);
        // A lone CR is a blank to the reading; an editor that splits lines
        // at it ends a comment, a block comment's line or a string's there.
        const carriage = join(work, 'lone-cr.lsp');
        writeFileSync(carriage, '; one\rtwo\n"a\rb" ;|c\rd|; x\r(y)\n');
        const carriageTally = newTally();
        await compare(readFileSync(carriage), libraryKinds([carriage])[0], carriageTally);
        assert.deepEqual([...carriageTally.mismatches], loneCarriageReturn ?? []);
      } finally {
        rmSync(work, { recursive: true, force: true });
      }
    });

    it('gives text made of random pieces the reading\'s kinds', async () => {
      // A fixed seed: the same 60,000 pieces each run, joined by random
      // blanks and line ends, each rule's pieces beside every other's.
      let seed = 0x2545f491;
      const random = (n) => {
        seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
        return (seed >>> 8) % n;
      };
      const listed = readFileSync(join(root, 'src/lexers/autolisp_builtins.txt'), 'utf8').split('\n')
        .filter((line) => line !== '' && !line.startsWith(';'));
      const anyCase = (word) => [...word].map((c) => (random(2) ? c.toUpperCase() : c)).join('');
      const pieces = [
        () => anyCase(listed[random(listed.length)]),
        () => anyCase(['vl-', 'vla-', 'vlax-', 'vlr-', 'vl', 'vla'][random(6)]) + ['', 'get-Name', 'x', '-'][random(4)],
        () => ['(', ')', "'", '.', '..', '(defun', '(DeFun-Q', '(  defun', '(\ndefun', 'defun'][random(10)],
        () => ['12', '-3', '+4', '2.5', '.5', '5.', '-1.5e-3', '1e3', '1E+3', '1+', '2pi', '1e3d', '1e', '0x1F', '+.', '-'][random(16)],
        () => anyCase(['t', 'nil', 'nil2', 't1', 'ſetq', 'ßget'][random(6)]),
        () => ['my-name', 'c:Cmd', '*error*', 'a|b', '#x', 'ключ', '😀', 'x\x01y'][random(8)],
        () => `"${['a', '\\n', '\\"', '\\\\', '\\101', '\\7', '\\é', '\\\n', '(', ';', ' ', 'é', '\n'].slice(random(6)).slice(0, 1 + random(4)).join('')}"`,
        () => `; ${['a note', 'x', ';', '|', '(a)'][random(5)]}${random(2) ? '\r\n' : '\n'}`,
        () => `;|${['', ' a ', ';', '|', '\n', ' x\r\n y '][random(6)]}|;`,
      ];
      const joins = [' ', ' ', ' ', '', '\n', '\r\n', '\t', ' \x0B', '\x0C', ...(loneCarriageReturn ? [] : ['\r'])];
      let text = '';
      for (let i = 0; i < 60000; ++i) text += pieces[random(pieces.length)]() + joins[random(joins.length)];
      const work = mkdtempSync(join(tmpdir(), 'lspcolor-grammar-'));
      try {
        const file = join(work, 'random.lsp');
        writeFileSync(file, text);
        const tally = newTally();
        tally.file = file;
        await compare(readFileSync(file), libraryKinds([file])[0], tally);
        assert.deepEqual(tally.examples, []);
        for (const kind of ['keyword', 'definition', 'constant', 'number', 'real', 'string', 'escape', 'comment', 'block-comment',
          'parenthesis', 'operator', 'symbol']) assert.ok(tally.perKind.get(kind)?.characters > 0, kind);
      } finally {
        rmSync(work, { recursive: true, force: true });
      }
    });

    it('names every built-in of the list in any letter case, and no part of a symbol', async () => {
      const listed = readFileSync(join(root, 'src/lexers/autolisp_builtins.txt'), 'utf8').split('\n')
        .filter((line) => line !== '' && !line.startsWith(';'));
      const upper = (name) => name.toUpperCase();
      const mixed = (name) => [...name].map((c, i) => (i % 2 ? c.toUpperCase() : c)).join('');
      const lines = listed.map((name) => `(x ${name} ${upper(name)} ${mixed(name)} ~${name} ${name}~)`);
      const work = mkdtempSync(join(tmpdir(), 'lspcolor-grammar-'));
      try {
        const file = join(work, 'builtins.lsp');
        writeFileSync(file, lines.join('\n'));
        const tally = newTally();
        tally.file = file;
        await compare(readFileSync(file), libraryKinds([file])[0], tally);
        assert.deepEqual(tally.examples, []);
        assert.equal(tally.perKind.get('keyword').characters, listed.reduce((sum, name) => sum + 3 * name.length, 0));
      } finally {
        rmSync(work, { recursive: true, force: true });
      }
    });

    it('agrees with the library on 99.9 % of the corpus\' characters', { skip: !existsSync(corpusDir) && `no corpus at ${corpusDir}` }, async () => {
      const files = lspFilesUnder(corpusDir);
      assert.ok(files.length > 0, `no .lsp file under ${corpusDir}`);
      const kinds = libraryKinds(files);
      const tally = newTally();
      for (const [index, file] of files.entries()) {
        tally.file = file;
        await compare(readFileSync(file), kinds[index], tally);
      }
      const { characters, agreed } = totals(tally);
      const percent = (a, n) => (100 * a / n).toFixed(4);
      const lines = [`${engine}: ${files.length} files, ${characters} characters, ${agreed} agreed: ${percent(agreed, characters)} %`];
      for (const [kind, row] of [...tally.perKind].sort((a, b) => b[1].characters - a[1].characters)) {
        lines.push(`  ${kind}: ${row.agreed} of ${row.characters} (${percent(row.agreed, row.characters)} %)`);
      }
      const pairs = [...tally.mismatches].sort((a, b) => b[1] - a[1]);
      const past = pairs.filter(([pair]) => pair.startsWith('not text '));
      const pastLimit = pairs.filter(([pair]) => !pair.startsWith('not text ') && pair.endsWith(`past column ${lineLimit}`));
      const other = pairs.filter(([pair]) => !pair.startsWith('not text ') && !pastLimit.some(([p]) => p === pair));
      lines.push(`what a grammar cannot express: the end of the file, before which the library drops a Ctrl-Z mark ` +
        `(only line ends after it): ${past.reduce((sum, [, count]) => sum + count, 0)} characters read as text`);
      for (const [pair, count] of past) lines.push(`  ${pair}: ${count}`);
      if (lineLimit) {
        lines.push(`what the engine does not read: lines past column ${lineLimit}: ` +
          `${pastLimit.reduce((sum, [, count]) => sum + count, 0)} characters`);
        for (const [pair, count] of pastLimit) lines.push(`  ${pair}: ${count}`);
      }
      lines.push(`other differences: ${other.reduce((sum, [, count]) => sum + count, 0)} characters`);
      for (const [pair, count] of other) lines.push(`  ${pair}: ${count}`);
      for (const example of tally.examples.filter((e) => !e.includes(': not text ') && !e.includes(' past column '))) {
        lines.push(`  e.g. ${example}`);
      }
      console.log(lines.join('\n'));
      assert.ok(agreed / characters >= 0.999, lines.join('\n'));
    });
  });
}

// How a generated DCL definition's kinds, in its real engine, compare
// with the dcl reading's, character by character, as the C library's
// tokens say (lspcolor_token_dump syntax=dcl): made-up text at each rule's
// edges, every tile type, random pieces (a fixed seed) and the dialogs
// that the corpus's AutoLISP files write out. The harness each DCL
// engine's test runs (dcl_engine.test.mjs and the dcl_*.test.mjs beside it).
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
import { dialogsOfFiles } from '../tests/support/dialogs.mjs';
import { libraryKindsOf } from '../tests/support/token_dump.mjs';
import { readDclTileTypes } from './forms/dcl-patterns.mjs';
import { tokenDump } from './agreement.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');
const corpusDir = process.env.LSPCOLOR_CORPUS_DIR ?? resolve(root, '../shared/corpus');
const tileTypes = readDclTileTypes(readFileSync(join(root, 'src/lexers/dcl_lexer.h'), 'utf8'));

/// The library's kind of each byte of each file.
const libraryKinds = (files) => libraryKindsOf(tokenDump, files, 'dcl');

/// The engine's suite: `load()` gives the engine's kinds of a text (an
/// array, a kind per UTF-16 unit; may be async) and what `close()`s it. An
/// engine that splits lines at a lone CR gets none in its random text: a
/// comment or string there ends at it, the mismatches `loneCarriageReturn`
/// lists ([pair, count] rows) on a case of its own.
export function describeDclAgreement({ engine, load, skip, loneCarriageReturn = null }) {
  const splitsAtLoneCR = loneCarriageReturn !== null;
  describe(engine, { skip }, async () => {
  const loaded = skip ? null : await load();
  const engineKinds = loaded?.kinds;
  after(() => loaded?.close?.());

  /// Where the engine's kinds differ from the library's on each text (a
  /// string, or bytes read as UTF-8 when they are, else a character a
  /// byte), a few examples per text; and the characters of each kind.
  const differences = async (texts) => {
    const work = mkdtempSync(join(tmpdir(), 'lspcolor-dcl-grammar-'));
    try {
      const files = texts.map((text, index) => {
        const file = join(work, `case${index}.dcl`);
        writeFileSync(file, text);
        return file;
      });
      const byteKinds = libraryKinds(files);
      const found = [];
      const pairs = new Map();
      const perKind = new Map();
      for (const [index, file] of files.entries()) {
        const bytes = readFileSync(file);
        let text;
        let utf8 = true;
        try {
          text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
        } catch {
          text = bytes.toString('latin1');
          utf8 = false;
        }
        const kinds = await engineKinds(text);
        let byte = 0;
        let shown = 0;
        for (let i = 0; i < text.length; ++i) {
          const code = text.codePointAt(i);
          const expected = byteKinds[index][byte];
          perKind.set(expected, (perKind.get(expected) ?? 0) + 1);
          if (kinds[i] !== expected) pairs.set(`${expected} read as ${kinds[i]}`, (pairs.get(`${expected} read as ${kinds[i]}`) ?? 0) + 1);
          if (kinds[i] !== expected && shown++ < 3) {
            const lineStart = text.lastIndexOf('\n', i) + 1;
            const lineEnd = text.indexOf('\n', i);
            found.push(`${expected} read as ${kinds[i]} at ${i} of ${JSON.stringify(text.slice(lineStart, lineEnd < 0 ? undefined : lineEnd).slice(0, 100))}`);
          }
          byte += utf8 ? Buffer.byteLength(String.fromCodePoint(code)) : 1;
          if (code > 0xffff) ++i;
        }
      }
      return { found, perKind, pairs: [...pairs].sort() };
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
  };

  it('gives each made-up case the reading\'s kinds', async () => {
    const cases = [
      'numinc : dialog {\n  label = "Numbers";\n  : row { : edit_box { key = "n"; edit_width = 5; } }\n  ok_cancel;\n}\n',
      'my_button : button { label = "x"; }\nd : dialog { : my_button { key = k; } spacer_1; errtile; my_button; }',
      '@include "acad.dcl"\n@include\t"x.dcl" // a note\n',
      'a :\n  // a comment\n  /* a block\n over lines */ row {}\n',
      ': /* c */ toggle { value = true; is_enabled = false; fixed_width = true; }',
      ': /* c */ true {} : // x\n  false {} :\n\n /* a\n b */ true;',
      'true : dialog {} false; true = 1; x : true {} : 12 {} : -1.5 {}',
      'n = 20; m = -1; r = 5.5; s = .5; t = 1e3; u = 1e; v = 5.; w = +.; x = 2pi; y = 1.5e-3;',
      'name\n: dialog {}  name2 : : row {} : {} : ; : = x',
      'Dialog : dialog { : Row {} OK_CANCEL; ok_cancel_x; xok_cancel; ok_cancel/; }',
      'a/b : dyn-flg { x/y = a/b; z = a//b; w = a/*c*/d; }',
      '"esc \\" \\\\ \\n \\é end" "open at the line end\nx = "a\\\n"',
      '/* /*/ still open */ x; /**/ y; /***/ z; /* open to the end\n x : dialog {}\n',
      '}} unmatched {{ {\n}\n',
      'x : dialog {\r\n  key = "crlf";\r\n}\r\n\tk\x0B=\x0Cv;\r',
      'ключ : dialog { label = "значение ✓ 😀"; } // 注释\n',
      ':row{:column{label="a";}}ok_only;',
    ];
    const { found } = await differences(cases);
    assert.deepEqual(found, []);
  });

  it('names each tile type after ":" and as "type;", in its letter case only and never inside a word', async () => {
    const lines = tileTypes.map((type) =>
      `: ${type} {} ${type}; ${type.toUpperCase()}; x${type}; ${type}x; : ${type}_2 {} ${type} : x {} ${type} = 1;`);
    const { found, perKind } = await differences([lines.join('\n')]);
    assert.deepEqual(found, []);
    assert.equal(perKind.get('keyword'), tileTypes.reduce((sum, type) => sum + 2 * type.length, 0));
  });

  it('reads a lone CR as a blank, and in a comment or a string as their text, or as the engine is known to', async () => {
    const { pairs } = await differences(['a\r: dialog // lone\rcr\nlabel = "a\rb";\n']);
    assert.deepEqual(pairs, loneCarriageReturn ?? []);
  });

  it('gives text made of random pieces the reading\'s kinds', async () => {
    let seed = 0x5eed1dc1;
    const random = (n) => {
      seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
      return (seed >>> 8) % n;
    };
    const pick = (list) => list[random(list.length)];
    const pieces = [
      () => pick(tileTypes),
      () => pick(['my_tile', 'Dialog', 'a/b', 'x-y', '@include', '@includes', 'true', 'false', 'True', 'ключ', '😀', '/']),
      () => pick(['12', '-3', '+4', '2.5', '.5', '5.', '-1.5e-3', '1e3', '1E+3', '2pi', '1e', '+.', '-']),
      () => pick([':', '=', ';', '{', '}', ': ', ' :', '=', ';']),
      () => `"${['a', '\\"', '\\\\', '\\n', '\\é', '\\', '{', '//', ' ', ':'].slice(random(5)).slice(0, 1 + random(4)).join('')}${random(4) ? '"' : ''}`,
      () => `// ${pick(['note', ':', '"', '/*'])}${random(2) ? '\r\n' : '\n'}`,
      () => `/*${pick(['', ' a ', '/', '*', '\n', ' x\r\n y ', ':'])}*/`,
    ];
    const joins = [' ', ' ', '', '', '\n', '\r\n', '\t', ' \x0B', '\x0C', ...(splitsAtLoneCR ? [] : ['\r'])];
    let text = '';
    for (let i = 0; i < 30000; ++i) text += pieces[random(pieces.length)]() + pick(joins);
    const { found, perKind } = await differences([text]);
    assert.deepEqual(found, []);
    for (const kind of ['keyword', 'definition', 'constant', 'number', 'real', 'string', 'escape', 'comment', 'block-comment',
      'parenthesis', 'operator', 'symbol']) assert.ok(perKind.get(kind) > 0, kind);
  });

  it('gives the dialogs that the corpus\'s AutoLISP files write the reading\'s kinds', {
    skip: !existsSync(corpusDir) && `no corpus at ${corpusDir}`,
  }, async () => {
    const written = dialogsOfFiles(tokenDump, lspFilesUnder(corpusDir));
    const { found, perKind } = await differences(written.map(({ dialogs }) => dialogs));
    const characters = [...perKind.values()].reduce((sum, count) => sum + count, 0);
    console.log(`the dialogs of ${written.length} corpus files: ${characters} characters, ${found.length ? 'some differ' : 'none differs'}`);
    assert.ok(written.length > 40, `${written.length} files`);
    assert.deepEqual(found, []);
  });
});
}

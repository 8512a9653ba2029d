// The generated Rouge gem and Chroma lexer in their real engines, as
// Debian packages them: ruby-rouge, and Chroma's Go sources
// (golang-github-alecthomas-chroma-v2-dev) built offline into a small
// program. The kind each engine gives each character must be the autolisp
// reading's, as the C library's tokens say (lspcolor_token_dump), on
// made-up text and on the corpus. The gem is built with `gem build` and
// installed offline, and a Jekyll site is built with it.
//
// LSPCOLOR_GRAMMAR_DIR names the generated grammars (default ../build/grammars),
// LSPCOLOR_TOKEN_DUMP the token dump (default ../build/lspcolor_token_dump),
// LSPCOLOR_CORPUS_DIR a folder of real .lsp files (default ../../shared/corpus),
// LSPCOLOR_GOPATH where Chroma's sources are (default /usr/share/gocode),
// LSPCOLOR_NATIVE_ENGINE `rouge` or `chroma` to test that engine alone.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gunzipSync } from 'node:zlib';
import { lspFilesUnder } from '../tests/support/corpus.mjs';
import { dialogsOfFiles } from '../tests/support/dialogs.mjs';
import { libraryKindsOf } from '../tests/support/token_dump.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');
const grammarDir = resolve(process.env.LSPCOLOR_GRAMMAR_DIR ?? join(root, 'build/grammars'));
const tokenDump = process.env.LSPCOLOR_TOKEN_DUMP ?? join(root, 'build/lspcolor_token_dump');
const corpusDir = process.env.LSPCOLOR_CORPUS_DIR ?? resolve(root, '../shared/corpus');
const goPath = process.env.LSPCOLOR_GOPATH ?? '/usr/share/gocode';
const gemDir = join(grammarDir, 'rouge-autolisp');
const chromaXml = join(grammarDir, 'chroma/autolisp.xml');

const runs = (command, args, options = {}) => spawnSync(command, args, { encoding: 'utf8', ...options }).status === 0;
const commonSkip = !existsSync(tokenDump)
  ? `no token dump at ${tokenDump}: build with -DLSPCOLOR_BUILD_TESTS=ON first`
  : !existsSync(gemDir) || !existsSync(chromaXml) ? `no Rouge gem or Chroma lexer in ${grammarDir}: build the target grammars first` : false;
const rougeSkip = commonSkip
  || (!runs('ruby', ['--version']) ? 'no Ruby (apt-get install ruby ruby-rouge)'
    : !runs('ruby', ['-e', 'require "rouge"']) ? 'no Rouge for Ruby (apt-get install ruby-rouge)'
      : !runs('gem', ['--version']) ? 'no gem command (apt-get install ruby)' : false);
const jekyllSkip = rougeSkip || (!runs('jekyll', ['--version']) ? 'no Jekyll (apt-get install jekyll)' : false);
const chromaSkip = commonSkip
  || (!runs('go', ['version']) ? 'no Go (apt-get install golang-go)'
    : !existsSync(join(goPath, 'src/github.com/alecthomas/chroma/v2/lexer.go'))
      ? `no Chroma sources under ${goPath} (apt-get install golang-github-alecthomas-chroma-v2-dev)` : false);
const only = process.env.LSPCOLOR_NATIVE_ENGINE;
for (const [what, reason] of [['Rouge', rougeSkip], ['Jekyll', jekyllSkip], ['Chroma', chromaSkip]]) {
  const engine = what === 'Chroma' ? 'chroma' : 'rouge';
  if (reason && (!only || only === engine)) console.log(`${what} suite skipped: ${reason}`);
}
const notAsked = (engine) => only && only !== engine && `LSPCOLOR_NATIVE_ENGINE=${only}`;

/// The C library's kind of each byte of each file.
const libraryKinds = (files, syntax) => libraryKindsOf(tokenDump, files, syntax);

/// Each engine's token types as the reading's kinds: Rouge's qualified
/// names, Chroma's type names.
const rougeTypes = new Map([
  ['Text.Whitespace', 'plain'], ['Name.Builtin', 'keyword'], ['Name.Function', 'definition'],
  ['Keyword.Constant', 'constant'], ['Literal.Number.Integer', 'number'], ['Literal.Number.Float', 'real'],
  ['Literal.String.Double', 'string'], ['Literal.String.Escape', 'escape'], ['Comment.Single', 'comment'],
  ['Comment.Multiline', 'block-comment'], ['Punctuation', 'parenthesis'], ['Operator', 'operator'], ['Name', 'symbol'],
]);
const chromaTypes = new Map([...rougeTypes].map(([type, kind]) => [type.replace(/^Text\./, 'Text').replace(/\./g, ''), kind]));

/// Each file's kinds per byte from an engine program's "file" and
/// "TYPE BYTES" lines; bytes that got no token have none.
function parseEngineTokens(out, files, types) {
  const result = [];
  let kinds = null;
  for (const line of out.split('\n')) {
    if (line === 'file') {
      kinds = [];
      result.push(kinds);
      continue;
    }
    if (line === '') continue;
    const [type, bytes] = line.split(' ');
    const kind = types.get(type);
    if (kind === undefined) throw new Error(`${files[result.length - 1]}: an unknown token type ${type}`);
    for (let i = 0; i < Number(bytes); ++i) kinds.push(kind);
  }
  assert.equal(result.length, files.length, 'a file a "file" line');
  return result;
}

/// Where each character starts: every byte of a file that is not UTF-8
/// (the engines read it a byte a character), else each UTF-8 lead byte.
function characterStarts(bytes) {
  try {
    new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    return null;
  }
  return (at) => (bytes[at] & 0xc0) !== 0x80;
}

const newTally = () => ({ perKind: new Map(), mismatches: new Map(), examples: [], examplesOf: new Map() });
const totals = (tally) => {
  let characters = 0;
  let agreed = 0;
  for (const row of tally.perKind.values()) { characters += row.characters; agreed += row.agreed; }
  return { characters, agreed };
};

/// The engine's kinds against the library's, a character at a time.
function compare(file, bytes, expectedKinds, gotKinds, tally) {
  if (gotKinds.length > bytes.length) throw new Error(`${file}: the engine gave ${gotKinds.length} bytes of ${bytes.length}`);
  const starts = characterStarts(bytes);
  for (let at = 0; at < bytes.length; ++at) {
    if (starts && !starts(at)) continue;
    const expected = expectedKinds[at] ?? 'not text';
    const got = gotKinds[at] ?? 'not text';
    const row = tally.perKind.get(expected) ?? { characters: 0, agreed: 0 };
    row.characters += 1;
    tally.perKind.set(expected, row);
    if (got === expected) {
      row.agreed += 1;
      continue;
    }
    const pair = `${expected} read as ${got}`;
    tally.mismatches.set(pair, (tally.mismatches.get(pair) ?? 0) + 1);
    const seen = tally.examplesOf.get(pair) ?? 0;
    tally.examplesOf.set(pair, seen + 1);
    if (seen < 3) {
      const lineStart = bytes.lastIndexOf(10, at) + 1;
      const lineEnd = bytes.indexOf(10, at);
      const line = Buffer.from(bytes.subarray(lineStart, lineEnd < 0 ? undefined : lineEnd)).toString('utf8').slice(0, 120);
      tally.examples.push(`${file}: ${pair} at byte ${at} of ${JSON.stringify(line)}`);
    }
  }
}

/// Compares the engine with the library on `files`, in `syntax`.
function compareFiles(engineKinds, files, syntax) {
  const expected = libraryKinds(files, syntax);
  const got = engineKinds(files, syntax);
  const tally = newTally();
  for (const [index, file] of files.entries()) compare(file, readFileSync(file), expected[index], got[index], tally);
  return tally;
}

// Each rule at its edges, and across lines where the reading carries
// state (strings, block comments, the name after a defun), and the end of
// the text: a NUL, end-of-file marks that are the last and that are not.
const madeUpCases = [
  '(defun c:MyCmd (/ a) (princ "hi\\n") (setq a 1.5e-3 b -3 c .5 d 5. e +.) (princ))',
  '(DEFUN foo () (SETQ x T y NIL z nil2 w t1))',
  '(defun-q bar ()) (defun-q-list-ref \'bar) \'defun x (list defun y)',
  '(defun\n  ;; a comment\n  ;| a block |;\n  spread-name (a) a)',
  '(\n defun across () nil)',
  '(defun 12 ()) (defun 1.5) (defun "s") (defun \'q) (defun (x)) (defun nil) (defun . x) (defun)',
  '(defun foo defun bar) (defun;c\nname) (defun;|b|;name)',
  '(vl-load-com) (vla-get-Name o) (VLAX-Get-Property o) (vlr-x) vl- vla- vlax- vl-- vlx-a vla-é',
  '(1+ 1) (1- 2) (/= a b) (*error* "x") acad_strlsort @::prompt a|b #x .. . \'(a . b)',
  String.raw`(setq s "a\101b\"c\\d\é\") ; in the string` + '\n"closed" after)',
  '"unclosed \\\n over lines \\\r\n\tto here"',
  ';| block\n(setq not code)\n ends |; (setq code 1) ;|;still|| open\n|;',
  ';||; (setq x 0x1F 1e3 1E+3 1e3d 1e 2pi 10e-1)',
  'line one\r\nline two;\r\n;\r\n(setq\tq\x0B1\x0C2)\r\n\r',
  '(princ "ünïcode ✓ 😀") (setq ключ "значение") ; 注释',
  '(ßget ſetq ſſget nıl \u212Aill) (ſetq a) (defun ſ x) (dеfun y) (\u0130f a)',
  ')) unmatched (( (',
  '(a\x1Ab)\x1A\n(c)\n',
  '(princ)\r\n\x1A\x1A\r\n',
  '(setq a "open\x1A\n',
  '; note\x1A\n\x1A',
  ';| open\x1A',
  '(setq a 1)\x00(setq b 2)',
  '"a\\\x00b"',
  '(x\x1A\n\x00 rest)',
  '(\x1A',
];

// A lone CR, which is text in a comment or a string, and a blank after an
// end-of-file mark that it keeps from being the last. Chroma, by default
// (and in Hugo), makes it a line end before it lexes: the comment ends,
// what follows is code, and the mark is dropped.
const loneCarriageReturn = '; lone\rcr\n(princ "a\rb")\n(princ)\x1A\r';

/// Random text from every rule's pieces, joined by random blanks and line
/// ends: the same text each run (a fixed seed). `loneCR`: a CR inside
/// comments and strings too.
function randomText(count, loneCR) {
  let seed = 0x1b873593;
  const random = (n) => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return (seed >>> 8) % n;
  };
  const listed = readFileSync(join(root, 'src/lexers/autolisp_builtins.txt'), 'utf8').split('\n')
    .filter((line) => line !== '' && !line.startsWith(';'));
  const anyCase = (word) => [...word].map((c) => (random(2) ? c.toUpperCase() : c)).join('');
  const pieces = [
    () => anyCase(listed[random(listed.length)]),
    () => anyCase(['vl-', 'vla-', 'vlax-', 'vlr-', 'vl', 'vla'][random(6)]) + ['', 'get-Name', 'x', '-', 'é'][random(5)],
    () => ['(', ')', "'", '.', '..', '(defun', '(DeFun-Q', '(  defun', '(\ndefun', 'defun', '(defun ;c\n', '(defun;|b|;'][random(12)],
    () => ['12', '-3', '+4', '2.5', '.5', '5.', '-1.5e-3', '1e3', '1E+3', '1+', '2pi', '1e3d', '1e', '0x1F', '+.', '-'][random(16)],
    () => anyCase(['t', 'nil', 'nil2', 't1', 'ſetq', 'ßget', '\u212Aill'][random(7)]),
    () => ['my-name', 'c:Cmd', '*error*', 'a|b', '#x', 'ключ', '😀', 'x\x01y', 'a\x1Ab'][random(9)],
    () => `"${['a', '\\n', '\\"', '\\\\', '\\101', '\\7', '\\é', '\\\n', '(', ';', ' ', 'é', '\n', '\\\r\n', '\x1A', loneCR ? '\r' : '\t'].slice(random(8)).slice(0, 1 + random(4)).join('')}"`,
    () => `; ${['a note', 'x', ';', '|', '(a)', loneCR ? 'a\rb' : 'a\tb'][random(6)]}${random(2) ? '\r\n' : '\n'}`,
    () => `;|${['', ' a ', ';', '|', '\n', ' x\r\n y ', '||'][random(7)]}|;`,
  ];
  const joins = [' ', ' ', ' ', '', '\n', '\r\n', '\t', ' \x0B', '\x0C', '\r'];
  let text = '';
  for (let i = 0; i < count; ++i) text += pieces[random(pieces.length)]() + joins[random(joins.length)];
  return text;
}

/// The tests every engine's AutoLISP lexer gets: made-up cases, random text, every listed
/// name, and the corpus. `loneCR`: the mismatches the engine makes of a
/// lone CR's text, or null when it reads no lone CR as the reading does.
function autolispSuite(engine, engineKinds, loneCR) {
  const work = () => mkdtempSync(join(tmpdir(), 'lspcolor-native-'));
  const writeCases = (dir, texts) => texts.map((text, index) => {
    const file = join(dir, `case${index}.lsp`);
    writeFileSync(file, text);
    return file;
  });

  it('gives each made-up case the reading\'s kinds, to the end of the text', () => {
    const dir = work();
    try {
      const tally = compareFiles(engineKinds, writeCases(dir, madeUpCases), 'autolisp');
      assert.deepEqual(tally.examples, []);
      // The end of the text is tested: some characters are none.
      assert.ok(tally.perKind.get('not text')?.characters > 0);
      const crTally = compareFiles(engineKinds, writeCases(dir, [loneCarriageReturn]), 'autolisp');
      assert.deepEqual([...crTally.mismatches], loneCR ?? []);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it('gives text made of random pieces the reading\'s kinds', () => {
    const dir = work();
    try {
      const tally = compareFiles(engineKinds, writeCases(dir, [randomText(40000, loneCR === null)]), 'autolisp');
      assert.deepEqual(tally.examples, []);
      for (const kind of ['keyword', 'definition', 'constant', 'number', 'real', 'string', 'escape', 'comment', 'block-comment',
        'parenthesis', 'operator', 'symbol']) assert.ok(tally.perKind.get(kind)?.characters > 0, kind);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it('names every built-in of the list in any letter case, and no part of a symbol', () => {
    const listed = readFileSync(join(root, 'src/lexers/autolisp_builtins.txt'), 'utf8').split('\n')
      .filter((line) => line !== '' && !line.startsWith(';'));
    const mixed = (name) => [...name].map((c, i) => (i % 2 ? c.toUpperCase() : c)).join('');
    const dir = work();
    try {
      const text = listed.map((name) => `(x ${name} ${name.toUpperCase()} ${mixed(name)} ~${name} ${name}~)`).join('\n');
      const tally = compareFiles(engineKinds, writeCases(dir, [text]), 'autolisp');
      assert.deepEqual(tally.examples, []);
      assert.equal(tally.perKind.get('keyword').characters, listed.reduce((sum, name) => sum + 3 * name.length, 0));
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it('agrees with the library on 99.9 % of the corpus\' characters', { skip: !existsSync(corpusDir) && `no corpus at ${corpusDir}` }, () => {
    const files = lspFilesUnder(corpusDir);
    assert.ok(files.length > 0, `no .lsp file under ${corpusDir}`);
    const tally = compareFiles(engineKinds, files, 'autolisp');
    const { characters, agreed } = totals(tally);
    const percent = (a, n) => (100 * a / n).toFixed(4);
    const lines = [`${engine}: ${files.length} files, ${characters} characters, ${agreed} agreed: ${percent(agreed, characters)} %`];
    for (const [kind, row] of [...tally.perKind].sort((a, b) => b[1].characters - a[1].characters)) {
      lines.push(`  ${kind}: ${row.agreed} of ${row.characters} (${percent(row.agreed, row.characters)} %)`);
    }
    const pairs = [...tally.mismatches].sort((a, b) => b[1] - a[1]);
    lines.push(`differences: ${pairs.reduce((sum, [, count]) => sum + count, 0)} characters`);
    for (const [pair, count] of pairs) lines.push(`  ${pair}: ${count}`);
    for (const example of tally.examples) lines.push(`  e.g. ${example}`);
    console.log(lines.join('\n'));
    assert.ok(agreed / characters >= 0.999, lines.join('\n'));
  });
}

// The dcl reading's rules at their edges: a word's place (after ":", over
// blanks and comments; before ":" or "=" on its line), tiles in their
// letter case, strings that end with their line, "/" in a word, block
// comments, the end of the text.
const dclCases = [
  'numinc : dialog {\n  label = "Numbers";\n  : row { : edit_box { key = "n"; edit_width = 5; } }\n  ok_cancel;\n}',
  'd:dialog{:row{key="r";}}',
  'name\n: dialog',
  ': /* c */ row : // c\n button :\n\n toggle',
  'a/b dyn-flg @include "x.dcl"; x//c\n y/*c*/z a/ /',
  '/*/ still */ /**/ a */ /* over\nlines */ b',
  'label = "a\\"b\\\\c\\é\\n"; s = "open\n next = "x\\\n y',
  'Dialog OK_CANCEL ok_cancel; spacer_1; true false True 12 -1 5.5 .5 1e3 2x : 12 : my_button : : row',
  'x = true; y : row; z = 12 ; w=false; dialog = 1; row : x',
  'a : dialog {\r\n key = "k";\r\n}\r\n',
  'a\t\x0B\x0C: dialog',
  '}}{ unmatched } {',
  'ключ = "значение 😀"; // 注释\nимя : dialog',
  'a : dialog {}\x1A\n',
  '"s\x00x"',
  'a\x1A\r\n\x1A',
  '/* open\x1A',
  'a\x1Ab : row',
];
// A lone CR: a blank between words, text in a comment or a string; Chroma
// makes it a line end first, so that a name no longer shares its line with
// its ":".
const dclLoneCarriageReturn = 'a\r: dialog // lone\rcr\nlabel = "a\rb";\n';

/// Random dialog text from every rule's pieces: a fixed seed.
function randomDclText(count, tileTypes, loneCR) {
  let seed = 0x5bd1e995;
  const random = (n) => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return (seed >>> 8) % n;
  };
  const pieces = [
    () => tileTypes[random(tileTypes.length)],
    () => [':', ': ', '=', ';', '{', '}', ' : ', ' = '][random(8)],
    () => ['key', 'label', 'my_tile', 'Dialog', 'ROW', 'true', 'false', '@include', 'a/b', 'x-y', 'ключ', '😀', 'a\x1Ab'][random(13)],
    () => ['12', '-1', '5.5', '.5', '1e3', '2x', '+', '0x1F'][random(8)],
    () => `"${['a', '\\"', '\\\\', '\\n', '\\é', ' ', 'é', '{', ':', '//'].slice(random(6)).slice(0, 1 + random(4)).join('')}${['"', '"', '"', '\n', '\\\n'][random(5)]}`,
    () => `//${[' a note', '', ' /* x', loneCR ? ' a\rb' : ' a\tb'][random(4)]}${random(2) ? '\r\n' : '\n'}`,
    () => `/*${['', ' a ', '/', '*', '\n', ' x\r\n y ', '**'][random(7)]}*/`,
  ];
  const joins = [' ', ' ', '', '', '\n', '\r\n', '\t', '\x0B', '\x0C', loneCR ? '\r' : ' '];
  let text = '';
  for (let i = 0; i < count; ++i) text += pieces[random(pieces.length)]() + joins[random(joins.length)];
  return text;
}

const dclTileTypes = () => {
  const header = readFileSync(join(root, 'src/lexers/dcl_lexer.h'), 'utf8');
  return [.../kDclTileTypes\s*=\s*\{([^}]*)\}/.exec(header)[1].matchAll(/"([^"]*)"/g)].map((m) => m[1]);
};

/// The tests every engine's DCL lexer gets: made-up cases, random text,
/// every tile type in each place, and the dialogs the corpus writes out.
function dclSuite(engine, engineKinds, loneCR) {
  const withFiles = (texts, check) => {
    const dir = mkdtempSync(join(tmpdir(), 'lspcolor-native-'));
    try {
      const files = texts.map((text, index) => {
        const file = join(dir, `case${index}.dcl`);
        writeFileSync(file, text);
        return file;
      });
      return check(files);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  };

  it('gives each made-up dialog the reading\'s kinds, to the end of the text', () => withFiles(dclCases, (files) => {
    const tally = compareFiles(engineKinds, files, 'dcl');
    assert.deepEqual(tally.examples, []);
    for (const kind of ['definition', 'keyword', 'symbol', 'constant', 'number', 'real', 'string', 'escape', 'comment',
      'block-comment', 'parenthesis', 'operator', 'not text']) assert.ok(tally.perKind.get(kind)?.characters > 0, kind);
    const crTally = withFiles([dclLoneCarriageReturn], (crFiles) => compareFiles(engineKinds, crFiles, 'dcl'));
    assert.deepEqual([...crTally.mismatches], loneCR ?? []);
  }));

  it('gives dialog text made of random pieces the reading\'s kinds', () => withFiles(
    [randomDclText(40000, dclTileTypes(), loneCR === null)], (files) => {
      const tally = compareFiles(engineKinds, files, 'dcl');
      assert.deepEqual(tally.examples, []);
      for (const kind of ['definition', 'keyword', 'symbol', 'constant', 'number', 'string', 'escape', 'comment', 'block-comment']) {
        assert.ok(tally.perKind.get(kind)?.characters > 0, kind);
      }
    },
  ));

  it('reads every tile type in its place and its letter case', () => {
    const tiles = dclTileTypes();
    const text = tiles.map((t) => `: ${t} { x = ${t}; } ${t}; ${t.toUpperCase()}; ${t}x; ${t} : p; :/**/${t}`).join('\n');
    withFiles([text], (files) => {
      const tally = compareFiles(engineKinds, files, 'dcl');
      assert.deepEqual(tally.examples, []);
      // A keyword after ":" (over a comment too), as a value and as "type;";
      // before ":" a definition; in upper case or longer, a symbol.
      assert.equal(tally.perKind.get('keyword').characters, tiles.reduce((sum, t) => sum + 4 * t.length, 0));
      assert.equal(tally.perKind.get('definition').characters, tiles.reduce((sum, t) => sum + t.length, 0));
    });
  });

  it('agrees with the library on 99.9 % of the corpus\' dialogs', { skip: !existsSync(corpusDir) && `no corpus at ${corpusDir}` }, () => {
    const dialogs = dialogsOfFiles(tokenDump, lspFilesUnder(corpusDir)).map((found) => found.dialogs);
    assert.ok(dialogs.length > 3, `only ${dialogs.length} files write dialogs`);
    withFiles(dialogs, (files) => {
      const tally = compareFiles(engineKinds, files, 'dcl');
      const { characters, agreed } = totals(tally);
      const lines = [`${engine}: the dialogs of ${files.length} corpus files, ${characters} characters, ${agreed} agreed: `
        + `${(100 * agreed / characters).toFixed(4)} %`];
      for (const [pair, count] of tally.mismatches) lines.push(`  ${pair}: ${count}`);
      for (const example of tally.examples) lines.push(`  e.g. ${example}`);
      console.log(lines.join('\n'));
      assert.ok(agreed / characters >= 0.999, lines.join('\n'));
    });
  });
}

describe('the Rouge gem in Debian\'s Rouge', { skip: notAsked('rouge') || rougeSkip }, () => {
  let work;
  let gemPath;
  let gemFile;
  // Gems go to GEM_HOME; a GEM_PATH that ends in the separator keeps
  // Debian's gems (rouge) after it.
  const gemEnv = () => ({ ...process.env, GEM_PATH: `${gemPath}${delimiter}`, GEM_HOME: gemPath });
  before(() => {
    work = mkdtempSync(join(tmpdir(), 'lspcolor-rouge-'));
    gemPath = join(work, 'gems');
    // The gem as `gem build` makes it and `gem install` installs it,
    // offline: its one dependency, rouge, is Debian's.
    cpSync(gemDir, join(work, 'src'), { recursive: true });
    execFileSync('gem', ['build', 'rouge-autolisp.gemspec'], { cwd: join(work, 'src'), encoding: 'utf8', stdio: 'pipe' });
    const built = readdirSync(join(work, 'src')).filter((name) => name.endsWith('.gem'));
    assert.equal(built.length, 1, `gem build made ${built.join(', ')}`);
    gemFile = join(work, 'src', built[0]);
    execFileSync('gem', ['install', '--local', '--no-document', gemFile],
      { env: gemEnv(), encoding: 'utf8', stdio: 'pipe' });
  });
  after(() => { if (work) rmSync(work, { recursive: true, force: true }); });

  it('is a gem with the lexer, its licence and a dependency on rouge alone', () => {
    // A .gem is a tar archive; its metadata.gz is the gem's description in YAML.
    const gemDescription = gunzipSync(execFileSync('tar', ['-xOf', gemFile, 'metadata.gz'], { maxBuffer: 1 << 24 })).toString('utf8');
    for (const file of ['lib/rouge/lexers/autolisp.rb', 'lib/rouge/lexers/dcl.rb', 'lib/rouge-autolisp.rb', 'LICENSE']) assert.match(gemDescription, new RegExp(`- ${file}\\n`));
    assert.match(gemDescription, /license[s]?:\s*\n?\s*-?\s*MIT/);
    assert.deepEqual([...gemDescription.matchAll(/^- !ruby\/object:Gem::Dependency\n\s+name: (\S+)/gm)].map((m) => m[1]), ['rouge']);
  });

  it('is found by its tag, its alias and a file name in any letter case', () => {
    const found = execFileSync('ruby', ['-e', `require 'rouge-autolisp'
      puts Rouge::Lexer.find('autolisp').name, Rouge::Lexer.find('lsp').name, Rouge::Lexer.guess_by_filename('a.LSP').name,
           Rouge::Lexer.find('dcl').name`],
    { env: gemEnv(), encoding: 'utf8' });
    assert.deepEqual(found.trim().split('\n'), [...Array(3).fill('Rouge::Lexers::AutoLISP'), 'Rouge::Lexers::DCL']);
  });

  const rougeKinds = (files, syntax) => {
    const kinds = [];
    for (let start = 0; start < files.length; start += 200) {
      const chunk = files.slice(start, start + 200);
      const out = execFileSync('ruby', [join(here, 'engines/rouge-kinds.rb'), syntax, ...chunk],
        { env: gemEnv(), maxBuffer: 1 << 30, encoding: 'utf8' });
      kinds.push(...parseEngineTokens(out, chunk, rougeTypes));
    }
    return kinds;
  };
  describe('the AutoLISP lexer', () => autolispSuite('Rouge with the rouge-autolisp gem', rougeKinds, null));
  describe('the DCL lexer', () => dclSuite('Rouge with the gem\'s DCL lexer', rougeKinds, null));

  describe('in a Jekyll site', { skip: jekyllSkip }, () => {
    it('colours autolisp and dcl code blocks with the lexers\' classes', () => {
      const site = join(work, 'site');
      mkdirSync(site, { recursive: true });
      writeFileSync(join(site, '_config.yml'), 'markdown: kramdown\nhighlighter: rouge\nplugins:\n  - rouge-autolisp\n');
      // A theme of Rouge's own colours the classes, as a site's would.
      writeFileSync(join(site, 'syntax.css'), execFileSync('rougify', ['style', 'github'], { env: gemEnv(), encoding: 'utf8' }));
      mkdirSync(join(site, '_layouts'));
      writeFileSync(join(site, '_layouts/default.html'), '<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8"><title>{{ page.title }}</title>'
        + '<link rel="stylesheet" href="syntax.css"></head><body>{{ content }}</body></html>\n');
      writeFileSync(join(site, 'index.md'), [
        '---', 'title: AutoLISP', 'layout: default', '---', '',
        '```autolisp',
        '(DEFUN c:hi (/ a) ;| block |;',
        '  (setq a "hi\\n" n 12 r 1.5 x T)',
        "  (vla-get-Name 'sym)) ; done",
        '```', '',
        '```dcl',
        'hi : dialog { label = "Hi"; ok_only; }',
        '```', '',
      ].join('\n'));
      const result = spawnSync('jekyll', ['build', '--quiet', '-s', site, '-d', join(site, '_site')],
        { env: gemEnv(), encoding: 'utf8' });
      assert.equal(result.status, 0, result.stderr + result.stdout);
      const page = readFileSync(join(site, '_site/index.html'), 'utf8');
      assert.match(page, /<div class="language-autolisp highlighter-rouge">/);
      for (const [cls, text] of [['nb', 'DEFUN'], ['nf', 'c:hi'], ['cm', ';| block |;'], ['nb', 'setq'], ['s2', '"hi'],
        ['se', '\\n'], ['mi', '12'], ['mf', '1.5'], ['kc', 'T'], ['nb', 'vla-get-Name'], ['o', "'"], ['n', 'sym'],
        ['c1', '; done'], ['p', '('], ['nf', 'hi'], ['nb', 'dialog'], ['nb', 'ok_only'], ['n', 'label']]) {
        assert.ok(page.includes(`<span class="${cls}">${text}</span>`), `no <span class="${cls}">${text}</span> in\n${page}`);
      }
    });

    it('shows the page in the theme\'s colours in Chromium', async (t) => {
      const pageFile = join(work, 'site/_site/index.html');
      let support;
      try {
        support = await import(pathToFileURL(join(root, 'tests/browser/support.mjs')).href);
      } catch (error) {
        t.skip(`no browser support: ${error.message}`);
        return;
      }
      const { browserPath, playwright, skipReason } = await support.browserSetup(pageFile);
      if (skipReason) {
        t.skip(skipReason);
        return;
      }
      const browser = await support.launchBrowser(playwright, 'chromium', browserPath);
      try {
        const page = await browser.newPage();
        await page.goto(pathToFileURL(pageFile).href);
        const style = await page.evaluate(() => Object.fromEntries(['nb', 'nf', 's2', 'cm', 'c1', 'kc', 'mi', 'n']
          .map((cls) => {
            const { color, fontWeight } = getComputedStyle(document.querySelector(`.highlight .${cls}`));
            return [cls, `${color} ${fontWeight}`];
          })));
        // Built-ins, strings, comments, numbers, constants and the name
        // defined each stand out from the symbols, so the lexer's classes
        // meet the theme's (github's constants and names are bold black).
        for (const cls of ['nb', 'nf', 's2', 'cm', 'c1', 'kc', 'mi']) assert.notEqual(style[cls], style.n, cls);
        assert.notEqual(style.nb, style.s2);
        await page.screenshot({ path: support.screenshotPath('jekyll-rouge.png') });
      } finally {
        await browser.close();
      }
    });
  });
});

describe('the Chroma lexer in Debian\'s Chroma', { skip: notAsked('chroma') || chromaSkip }, () => {
  let work;
  let program;
  before(() => {
    // The program is built offline from Debian's Go sources (GOPATH mode:
    // no module is downloaded).
    work = mkdtempSync(join(tmpdir(), 'lspcolor-chroma-'));
    program = join(work, 'chroma-kinds');
    execFileSync('go', ['build', '-o', program, '.'], {
      cwd: join(here, 'engines/chroma-kinds'),
      env: { ...process.env, GO111MODULE: 'off', GOPATH: goPath, GOFLAGS: '', GOPROXY: 'off',
        GOCACHE: process.env.GOCACHE ?? join(work, 'go-cache') },
      encoding: 'utf8', stdio: 'pipe',
    });
  });
  after(() => { if (work) rmSync(work, { recursive: true, force: true }); });

  it('refuses a lexer file it cannot read, saying which', () => {
    const result = spawnSync(program, [join(work, 'missing.xml'), chromaXml], { encoding: 'utf8' });
    assert.equal(result.status, 1);
    assert.match(result.stderr, /missing\.xml/);
  });

  const chromaKinds = (files, syntax) => {
    const kinds = [];
    for (let start = 0; start < files.length; start += 200) {
      const chunk = files.slice(start, start + 200);
      const out = execFileSync(program, [join(grammarDir, `chroma/${syntax}.xml`), ...chunk], { maxBuffer: 1 << 30, encoding: 'utf8' });
      kinds.push(...parseEngineTokens(out, chunk, chromaTypes));
    }
    return kinds;
  };
  describe('autolisp.xml', () => autolispSuite('Chroma with autolisp.xml', chromaKinds,
    [['comment read as plain', 1], ['comment read as symbol', 2], ['string read as plain', 1],
      ['symbol read as not text', 1], ['plain read as not text', 1]]));
  describe('dcl.xml', () => dclSuite('Chroma with dcl.xml', chromaKinds,
    [['definition read as symbol', 1], ['comment read as plain', 1], ['comment read as symbol', 2], ['string read as plain', 1],
      ['string read as symbol', 1], ['operator read as string', 1]]));
});

// lspcolor.wasm without a browser: every page it makes must be the
// command line's page for the same bytes, name and background.
//
// LSPCOLOR_WASM names the module (default ../../build-wasm/web/lspcolor.wasm),
// LSPCOLOR the native program (default ../../build/lspcolor),
// LSPCOLOR_CORPUS_DIR a folder of real .lsp files (default ../../../shared/corpus).
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { lspFilesUnder } from '../support/corpus.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const wasmPath = process.env.LSPCOLOR_WASM ?? join(root, 'build-wasm/web/lspcolor.wasm');
const program = process.env.LSPCOLOR ?? join(root, 'build/lspcolor');
const corpusDir = process.env.LSPCOLOR_CORPUS_DIR ?? resolve(root, '../shared/corpus');

const skipReason = !existsSync(wasmPath)
  ? `no module at ${wasmPath}: build it (cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake)`
  : !existsSync(program)
    ? `no program at ${program}: build it first`
    : false;
if (skipReason) console.log(`module suite skipped: ${skipReason}`);

const bytes = (text) => new TextEncoder().encode(text);
const nativePage = (file, background) =>
  execFileSync(program, background === undefined ? [basename(file)] : [basename(file), background], {
    cwd: dirname(file),
    env: { ...process.env, LSPCOLOR_TRACE: 'off' },
    maxBuffer: 1 << 30,
  });

describe('lspcolor.wasm', { skip: skipReason }, async () => {
  // The module's own JavaScript, from the folder the page is served from.
  const { loadConverter } = skipReason ? {} : await import(pathToFileURL(join(dirname(wasmPath), 'lspcolor.js')));
  const converter = skipReason ? null : await loadConverter(readFileSync(wasmPath));
  const work = mkdtempSync(join(tmpdir(), 'lspcolor-wasm-'));

  const expectSamePage = (file, background) => {
    const text = readFileSync(file);
    const { status, bytes: page } = converter.page(new Uint8Array(text), bytes(basename(file)), bytes(background ?? ''));
    assert.equal(status, 0, file);
    const expected = nativePage(file, background);
    assert.ok(Buffer.from(page).equals(expected), `${file}: the module's page differs from the program's`);
  };

  it('says its version', () => assert.match(converter.version, /^\d+\.\d+\.\d+$/));

  it('makes the program\'s page for awkward texts, names and backgrounds', () => {
    const cases = [
      ['plain.lsp', '(defun c:x () (princ "a<b>&\\"q\\"")) ; done\r\n', undefined],
      ['<b>a&b "q".lsp', '(car x)\n', '"><img src=x onerror=alert(1)>'],
      ['nul.lsp', Buffer.from('(car x)\r\n\0(cdr y)\r\n', 'latin1'), 'paper.gif'],
      ['eight-bit.lsp', Buffer.from([0x63, 0x61, 0x66, 0xe9, 0x0d, 0x0a, 0x22, 0xff, 0x0a]), undefined],
      ['empty.lsp', '', undefined],
      ['no-line-end.lsp', '(princ "open', ' '],
    ];
    for (const [name, text, background] of cases) {
      const file = join(work, name);
      writeFileSync(file, text);
      expectSamePage(file, background);
    }
  });

  // Before the large texts: a process that holds much memory spawns slowly.
  it('makes the program\'s page for every real AutoLISP file', { skip: !existsSync(corpusDir) && `no corpus at ${corpusDir}` }, () => {
    const files = lspFilesUnder(corpusDir);
    assert.ok(files.length > 0);
    for (const file of files) expectSamePage(file);
  });

  it('makes the program\'s page for the shipped example and a 20 MB file', () => {
    expectSamePage(join(root, 'examples/gridlbl.lsp'));
    const example = readFileSync(join(root, 'examples/gridlbl.lsp'));
    const big = join(work, 'big.lsp');
    writeFileSync(big, Buffer.concat(Array(Math.ceil((20 << 20) / example.length)).fill(example)));
    expectSamePage(big);
  });

  it('gives the lines alone as they stand in the page', () => {
    const text = bytes('(setq a "x\ny") ; c\n#\n');
    const { status, bytes: lines } = converter.lines(text);
    assert.equal(status, 0);
    const page = Buffer.from(converter.page(text, bytes('n'), new Uint8Array()).bytes).toString('latin1');
    const start = page.indexOf('<PRE>\n') + 6;
    assert.equal(Buffer.from(lines).toString('latin1'), page.slice(start, page.indexOf('</PRE>\n')));
  });

  it('refuses a text whose page might not fit, before trying', () => {
    // 40 bytes of markup per byte at most, twice over while growing: 60 MB
    // cannot be promised within the 4 GiB the module may have.
    const { status } = converter.page(new Uint8Array(60 << 20).fill(0x20), bytes('huge.lsp'), new Uint8Array());
    assert.equal(status, 3);
    const after = converter.page(bytes('(car x)\n'), bytes('small.lsp'), new Uint8Array());
    assert.equal(after.status, 0, 'the module must still work afterwards');
  });

  it('cleans up', () => rmSync(work, { recursive: true, force: true }));
});

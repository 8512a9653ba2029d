// lspcolor.wasm without a browser: every page it makes must be the
// command line's page for the same bytes, name and background.
//
// LSPCOLOR_WASM names the module (default ../../build-wasm/web/lspcolor.wasm),
// LSPCOLOR the native program (default ../../build/lspcolor),
// LSPCOLOR_CORPUS_DIR a folder of real .lsp files (default ../../../shared/corpus).
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { commandEnvironment } from '../support/command_environment.mjs';
import { lspFilesUnder } from '../support/corpus.mjs';
import { tokensProblem } from '../support/token_look.mjs';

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
// A string's UTF-16 code units as little-endian bytes, and those bytes with
// the byte-order mark first (big-endian with `swap`).
const u16 = (text) => new Uint8Array(Buffer.from(text, 'utf16le'));
const utf16 = (units, swap = false) => {
  const marked = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(units)]);
  return new Uint8Array(swap ? marked.swap16() : marked);
};
// The program's page, with the module's options as its environment.
const nativePage = (file, background, options = {}) =>
  execFileSync(program, background === undefined ? [basename(file)] : [basename(file), background], {
    cwd: dirname(file),
    env: commandEnvironment(options, process.env),
    maxBuffer: 1 << 30,
  });

describe('lspcolor.wasm', { skip: skipReason }, async () => {
  // The module's own JavaScript, from the folder the page is served from,
  // copied as .mjs: that folder has no package.json to say its .js files are
  // ES modules, which Node.js before 20.19 does not find out by itself.
  const work = mkdtempSync(join(tmpdir(), 'lspcolor-wasm-'));
  if (!skipReason) copyFileSync(join(dirname(wasmPath), 'converter.js'), join(work, 'converter.mjs'));
  const { loadConverter, TOKEN_KINDS } = skipReason ? {} : await import(pathToFileURL(join(work, 'converter.mjs')));
  const converter = skipReason ? null : await loadConverter(readFileSync(wasmPath));

  const expectSamePage = (file, background, options) => {
    const text = readFileSync(file);
    const { status, bytes: page } = converter.page(new Uint8Array(text), bytes(basename(file)), bytes(background ?? ''), options);
    assert.equal(status, 0, file);
    const expected = nativePage(file, background, options);
    assert.ok(Buffer.from(page).equals(expected), `${file}: the module's page differs from the program's`);
  };

  // After each refusal the module must convert as before: no allocation
  // that failed was written through.
  const expectStillWorking = () => {
    const file = join(work, 'after.lsp');
    writeFileSync(file, '(defun c:x () (princ "a<b>"))\r\n');
    expectSamePage(file, 'paper.gif');
  };

  it('says its version', () => assert.match(converter.version, /^\d+\.\d+\.\d+$/));

  // The statuses are the library's own numbers, as its header has them.
  it('gives the library\'s statuses by name', () => {
    const header = readFileSync(join(root, 'src/lib/lspcolor.h'), 'utf8');
    const number = (name) => Number(new RegExp(`\\b${name} = (\\d+)`).exec(header)?.[1]);
    assert.deepEqual(converter.statuses, {
      ok: number('LSPCOLOR_OK'), outOfMemory: number('LSPCOLOR_OUT_OF_MEMORY'), invalidArgument: number('LSPCOLOR_INVALID_ARGUMENT'),
      tooLarge: number('LSPCOLOR_TOO_LARGE'), invalidText: number('LSPCOLOR_INVALID_TEXT'),
    });
    assert.equal(new Set(Object.values(converter.statuses)).size, 5);
    assert.equal(converter.lines(utf16([0x28])).status, converter.statuses.invalidText);
  });

  // Bytes of any realm are bytes; options are a plain object of any realm,
  // and nothing else, in every function.
  it('takes another realm\'s bytes and options, and refuses options that are no plain object', async () => {
    const vm = await import('node:vm');
    const text = bytes('(SETQ x 1)');
    const foreign = vm.runInNewContext(`new Uint8Array([${[...text]}])`);
    const foreignOptions = vm.runInNewContext("({ keywords: 'any-case' })");
    const functions = {
      page: (t, o) => converter.page(t, foreign, foreign, o),
      lines: (t, o) => converter.lines(t, o),
      tokens: (t, o) => converter.tokens(t, o),
      tokenArrays: (t, o) => converter.tokenArrays(t, o),
    };
    for (const [name, convert] of Object.entries(functions)) {
      assert.deepEqual(convert(foreign, foreignOptions), convert(text, { keywords: 'any-case' }), name);
      for (const [options, described] of [[[], 'an array'], [new Map(), 'a Map'], [Object.create({ keywords: 'any-case' }), 'an object that inherits']]) {
        assert.throws(() => convert(text, options), (error) => error instanceof TypeError &&
          error.message.startsWith(`lspcolor: options must be a plain object of settings (its own properties), not ${described}`), `${name}: ${described}`);
      }
    }
    // Something that only calls itself a Uint8Array is not one.
    assert.throws(() => converter.lines({ [Symbol.toStringTag]: 'Uint8Array', length: 1, 0: 0x28 }), /^TypeError: lspcolor: text must be a Uint8Array, not an object$/);
    assert.equal(converter.isUtf8Label('UTF8'), true);
    assert.equal(converter.isUtf8Label('windows-1252'), false);
  });

  // A string result is decoded from the module's memory, as the bytes it is.
  it('gives a result as a string when asked, the same as its bytes decoded', () => {
    const text = bytes('\uFEFF(princ "\u00e9")\r\n');
    const decode = (result) => new TextDecoder('utf-8', { ignoreBOM: true }).decode(result.bytes);
    assert.equal(converter.lines(text, undefined, 'string').string, decode(converter.lines(text)));
    const page = converter.page(text, bytes('n'), new Uint8Array(), { charset: 'auto' }, 'string');
    assert.deepEqual(page, { status: 0, string: decode(converter.page(text, bytes('n'), new Uint8Array(), { charset: 'auto' })), declared: 'utf-8' });
  });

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

  it('takes the settings for publishing as the program does', () => {
    const files = [['utf8.lsp', '(SETQ s "r\u00e9sultat") (Command "x")\r\n'],
      ['latin1.lsp', Buffer.from('(SETQ s "r\xe9sultat")\r\n', 'latin1')],
      ['block.lsp', ';| a "b\r\n(SETQ c 1) |; (car x) ;| d\n']];
    const settings = [{ charset: 'auto' }, { charset: 'windows-1252' }, { keywords: 'any-case' },
      { charset: 'utf-8', keywords: 'any-case' }, { charset: '', keywords: 'exact' }, { blockComments: 'on' },
      { keywords: 'any-case', blockComments: 'on' }, { blockComments: 'off' }];
    for (const [name, text] of files) {
      const file = join(work, name);
      writeFileSync(file, text);
      for (const options of settings) expectSamePage(file, 'paper.gif', options);
    }
    const refused = [{ charset: 'utf-8"><script>' }, { charset: 'utf 8' }, { keywords: 'ANY' }, { blockComments: 'ON' }];
    for (const options of refused) {
      assert.equal(converter.page(bytes('x'), bytes('x.lsp'), new Uint8Array(), options).status, 2, JSON.stringify(options));
    }
    expectStillWorking();
  });

  // UTF-16 is converted to UTF-8 and the page declares so; broken UTF-16 is
  // refused, saying why, as the program refuses it; a final DOS end-of-file
  // mark goes; a name beyond ASCII follows the charset setting.
  it('converts UTF-16, drops a final end-of-file mark and writes names as the program does', () => {
    const text = '(princ "\u6279\u91cf")\r\n; \u{1F600}\r\n\x1a';
    const files = [['le.lsp', utf16(u16(text))], ['be.lsp', utf16(u16(text), true)],
      ['nul-unit.lsp', Buffer.concat([utf16(u16('(car x)\n')), Buffer.from([0, 0, 0x41])])],
      ['mark.lsp', '(car x)\r\n\x1a\x1a\r\n'], ['inner-mark.lsp', '(car x)\x1a y\r\n'],
      ['chhtext-\u6279\u91cf.lsp', Buffer.from('(princ "\xc5\xfa")\n', 'latin1')],
      ['Personnalis\u00e9.lsp', Buffer.from('(princ "\xe9")\n', 'latin1')]];
    for (const [name, bytesOfFile] of files) {
      const file = join(work, name);
      writeFileSync(file, bytesOfFile);
      for (const options of [{}, { charset: 'gbk' }, { charset: 'auto' }, { charset: 'utf-8' }, { charset: 'windows-1252' }]) {
        expectSamePage(file, '\u7eb8.png', options);
      }
    }
    assert.equal(converter.isUtf16(utf16(u16('x'))), true);
    assert.equal(converter.isUtf16(utf16(u16('x'), true)), true);
    assert.equal(converter.isUtf16(bytes('\ufeffx')), false);
    assert.equal(converter.isUtf16(new Uint8Array([0xff])), false);
    const page = converter.page(utf16(u16('(princ)\n')), bytes('u.lsp'), new Uint8Array());
    assert.match(Buffer.from(page.bytes).toString('latin1'), /^<HTML>\n<HEAD>\n<META [^\n]*charset=utf-8">\n<TITLE>u\.lsp/);
    const broken = [[Buffer.concat([utf16(u16('(princ)')), Buffer.from([0x0a])]), 'has an odd number of bytes'],
      [utf16(u16('a\ud83d')), 'holds a lone surrogate'], [utf16(u16('\ude00')), 'holds a lone surrogate']];
    for (const [bad, why] of broken) {
      for (const result of [converter.page(new Uint8Array(bad), bytes('u.lsp'), new Uint8Array()),
        converter.lines(new Uint8Array(bad)), converter.tokens(new Uint8Array(bad))]) {
        assert.equal(result.status, 4);
        assert.equal(result.problem, `text starts with a UTF-16 byte-order mark but ${why}`);
      }
      const file = join(work, 'broken.lsp');
      writeFileSync(file, bad);
      assert.throws(() => nativePage(file), (error) => error.status === 1 && error.stdout.length === 0 &&
        error.stderr.toString() === `lspcolor: 'broken.lsp' starts with a UTF-16 byte-order mark but ${why}\n`);
    }
    // Tokens of UTF-16 count in the UTF-8 it became: the lines' own bytes.
    const { tokens } = converter.tokens(utf16(u16('(setq s "\u00e9")\r\n')));
    const utf8 = bytes('(setq s "\u00e9")\r\n');
    assert.deepEqual(tokens.map(({ kind, start, end }) => `${kind}:${Buffer.from(utf8.subarray(start, end))}`),
      ['operator:(', 'keyword:setq', 'plain: s ', 'string:"\u00e9"', 'operator:)', 'line-end:\r\n']);
    expectStillWorking();
  });

  // The page shows the module's own words for a charset it refuses.
  it('says why it refuses a charset in the words of the settings table', () => {
    const refusal = converter.refusal('charset', 'none');
    assert.match(refusal, /^neither auto nor a character set label of the WHATWG Encoding Standard/);
    assert.equal(converter.page(bytes('x'), bytes('x.lsp'), new Uint8Array(), { charset: 'none' }).problem,
      `options.charset is "none", which is ${refusal}`);
    for (const taken of ['', 'auto', 'AUTO', 'gbk', 'Windows-1252']) assert.equal(converter.refusal('charset', taken), null, taken);
    for (const refused of ['x', '-', 'utf-16le', 'iso-2022-kr', ' gbk']) assert.equal(converter.refusal('charset', refused), refusal, refused);
  });

  it('takes class markup, its palette and line numbers as the program does', () => {
    const file = join(work, 'class.lsp');
    writeFileSync(file, '; a <note>\r\n(setq s "two\nlines" n 12) (princ #)\r\n');
    const settings = [{ markup: 'class' }, { markup: 'class', palette: 'dark' }, { markup: 'class', palette: 'classic', lineNumbers: 'on' },
      { markup: 'class', lineNumbers: 'on', charset: 'auto', keywords: 'any-case' }, { markup: 'font', palette: 'auto', lineNumbers: 'off' },
      { markup: 'class', lineNumbers: 'on', idPrefix: 'b2-' }];
    for (const options of settings) {
      expectSamePage(file, 'a "b".png', options);
      // The lines are the page's block, from its <pre> to its </pre>.
      const page = Buffer.from(converter.page(new Uint8Array(readFileSync(file)), bytes('class.lsp'), new Uint8Array(), options).bytes).toString('latin1');
      const lines = converter.lines(new Uint8Array(readFileSync(file)), options);
      assert.equal(lines.status, 0);
      if (options.markup === 'class') {
        const block = page.slice(page.indexOf('<pre class="lspcolor', page.indexOf('\n<body')), page.indexOf('</code></pre>\n') + 14);
        assert.equal(Buffer.from(lines.bytes).toString('latin1'), block, JSON.stringify(options));
      }
    }
    const refused = [
      [{ palette: 'dark' }, 'options.palette is "dark", which needs options.markup "class"'],
      [{ markup: 'font', lineNumbers: 'on' }, 'options.lineNumbers is "on", which needs options.markup "class"'],
      [{ markup: 'font', palette: 'light', lineNumbers: 'on' }, 'options.palette is "light", which needs options.markup "class"'],
      [{ markup: 'classes' }, 'options.markup is "classes", which is neither font nor class'],
      [{ markup: 'class', palette: 'sepia' }, 'options.palette is "sepia", which is none of auto, light, dark and classic'],
      [{ markup: 'class', lineNumbers: 'yes' }, 'options.lineNumbers is "yes", which is neither off nor on'],
      [{ markup: 'class', lineNumbers: 'on', idPrefix: 'b 2' },
        'options.idPrefix is "b 2", which is not a letter followed by at most 63 letters, digits, "_" and "-"'],
      [{ markup: 'class', idPrefix: 'b2-' }, 'options.idPrefix is "b2-", which needs options.lineNumbers "on"'],
    ];
    for (const [options, problem] of refused) {
      for (const result of [converter.page(bytes('x'), bytes('x.lsp'), new Uint8Array(), options), converter.lines(bytes('x'), options),
        converter.tokens(bytes('x'), options)]) {
        assert.equal(result.status, 2, JSON.stringify(options));
        assert.equal(result.problem, problem);
      }
    }
    expectStillWorking();
  });

  // The check a page makes before converting is the program's own rule:
  // a value the program refuses is refused, with nothing trimmed.
  it('checks a charset setting as the program takes it', () => {
    const file = join(work, 'check.lsp');
    writeFileSync(file, '(car x)\n');
    // null when the program takes the settings, else its words for why not.
    const programRefusal = (options) => {
      try {
        execFileSync(program, [basename(file)], { cwd: work, env: commandEnvironment(options), stdio: 'pipe' });
        return null;
      } catch (error) {
        return /, which is (.+)\n$/.exec(error.stderr.toString())?.[1] ?? `no refusal in: ${error.stderr}`;
      }
    };
    for (const value of ['auto', 'AUTO', 'utf-8', 'iso-8859-2', 'Shift_JIS', 'x'.repeat(40), 'x'.repeat(41), ' utf-8 ',
      'utf-8\t', 'utf 8', 'caf\u00e9', 'utf-8"><b>', 'none', 'x', '-', 'utf-16le', 'hz-gb-2312', 'x-user-defined']) {
      const refusal = programRefusal({ charset: value });
      const usable = refusal === null;
      assert.equal(converter.isCharsetSetting(value), usable, JSON.stringify(value));
      assert.equal(converter.refusal('charset', value), refusal, JSON.stringify(value));
      const { status } = converter.page(bytes('x'), bytes('x.lsp'), new Uint8Array(), { charset: value });
      assert.equal(status, usable ? 0 : 2, JSON.stringify(value));
    }
    assert.equal(converter.isCharsetSetting(''), true);
    for (const value of ['ANY', 'exact', 'any-case', 'Exact']) {
      assert.equal(converter.refusal('keywords', value), programRefusal({ keywords: value }), JSON.stringify(value));
    }
    assert.throws(() => converter.refusal('charSet', 'auto'), /^RangeError: lspcolor: charSet is not a setting/);
    // A NUL would end the C string the options hold: what follows it must
    // not be let through.
    assert.equal(converter.isCharsetSetting('utf-8\0"><b>'), false);
    assert.equal(converter.page(bytes('x'), bytes('x.lsp'), new Uint8Array(), { charset: 'utf-8\0"><b>' }).status, 2);
  });

  // Input of the wrong kind is an error that names the argument, never a
  // page of the wrong bytes nor a status that throws the instance away.
  it('refuses input of the wrong kind with an error that names it', () => {
    const x = bytes('x');
    const none = new Uint8Array();
    const cases = [
      ['a string for the text', () => converter.page('demo', x, none), TypeError, /^lspcolor: text must be a Uint8Array, not a string$/],
      ['a string for the name', () => converter.page(x, 'demo.lsp', none), TypeError, /^lspcolor: name must be a Uint8Array, not a string$/],
      ['no name', () => converter.page(x), TypeError, /^lspcolor: name must be a Uint8Array, not undefined$/],
      ['no background', () => converter.page(x, x), TypeError, /^lspcolor: background must be a Uint8Array, not undefined$/],
      ['an array for the text', () => converter.page([0x78], x, none), TypeError, /text must be a Uint8Array, not an array/],
      ['a string for the lines', () => converter.lines('12345'), TypeError, /^lspcolor: text must be a Uint8Array, not a string$/],
      ['a symbol for the charset', () => converter.page(x, x, none, { charset: Symbol('s') }), TypeError,
        /^lspcolor: options\.charset must be a string, not a symbol$/],
      ['true for the charset', () => converter.page(x, x, none, { charset: true }), TypeError, /options\.charset must be a string, not a boolean/],
      ['5 for the charset', () => converter.page(x, x, none, { charset: 5 }), TypeError, /options\.charset must be a string, not a number/],
      ['an array for the charset', () => converter.page(x, x, none, { charset: ['utf-8'] }), TypeError,
        /options\.charset must be a string, not an array/],
      ['true for the keywords', () => converter.lines(x, { keywords: true }), TypeError, /options\.keywords must be a string, not a boolean/],
      ['charSet', () => converter.page(x, x, none, { charSet: 'auto' }), RangeError,
        /^lspcolor: options\.charSet is not a setting \(the settings are charset, keywords, blockComments, markup, palette, lineNumbers, syntax, idPrefix\)$/],
      ['keyword', () => converter.lines(x, { keyword: 'any-case' }), RangeError, /^lspcolor: options\.keyword is not a setting/],
      ['an unknown key left undefined', () => converter.lines(x, { keyword: undefined }), RangeError, /options\.keyword is not a setting/],
      ['a string for the options', () => converter.lines(x, 'auto'), TypeError, /^lspcolor: options must be a plain object of settings \(its own properties\), not a string$/],
      ['null for the options', () => converter.page(x, x, none, null), TypeError, /^lspcolor: options must be a plain object of settings \(its own properties\), not null$/],
    ];
    for (const [label, convert, type, message] of cases) {
      assert.throws(convert, (error) => error instanceof type && message.test(error.message), label);
    }
    expectStillWorking();
  });

  it('says which setting it refused and why, for pages and lines alike', () => {
    const refusedValues = [
      [{ charset: 'utf-8\0"><script>' }, 'options.charset is "utf-8\\u0000\\"><script>", which is neither auto nor a character set label'],
      [{ charset: 'utf 8', keywords: 'ANY' }, 'options.charset is "utf 8", which is neither auto nor a character set label'],
      [{ keywords: 'ANY' }, 'options.keywords is "ANY", which is neither exact nor any-case'],
      [{ keywords: '' }, 'options.keywords is "", which is neither exact nor any-case'],
      [{ blockComments: 'ON' }, 'options.blockComments is "ON", which is neither off nor on'],
    ];
    for (const [options, problem] of refusedValues) {
      for (const result of [converter.page(bytes('x'), bytes('x.lsp'), new Uint8Array(), options), converter.lines(bytes('x'), options)]) {
        assert.equal(result.status, 2, JSON.stringify(options));
        assert.ok(result.problem.startsWith(problem), `${JSON.stringify(options)}: ${result.problem}`);
        assert.equal(result.bytes, undefined);
      }
    }
    assert.deepEqual(converter.settings, ['charset', 'keywords', 'blockComments', 'markup', 'palette', 'lineNumbers', 'syntax', 'idPrefix']);
    expectStillWorking();
  });

  // The web page previews a page by what it declares and by whether its
  // text is UTF-8: both are the module's word, not read back from the page.
  it('gives back the charset each page declares, and its judgement of UTF-8', () => {
    const utf8 = bytes('(setq s "caf\u00e9")\n');
    const latin1 = new Uint8Array(Buffer.from('(setq s "caf\xe9")\n', 'latin1'));
    const cases = [
      [utf8, {}, null], [utf8, { charset: '' }, null], [utf8, { charset: 'auto' }, 'utf-8'], [latin1, { charset: 'auto' }, null],
      [latin1, { charset: 'windows-1252' }, 'windows-1252'], [utf8, { charset: 'Shift_JIS' }, 'Shift_JIS'],
      [utf8, { charset: 'AUTO' }, 'utf-8'], [latin1, { charset: 'Auto' }, null],
      [utf16(u16('(setq s "caf\u00e9")\n')), {}, 'utf-8'], [utf16(u16('(princ)\n')), { charset: 'gbk' }, 'utf-8'],
    ];
    for (const [text, options, declared] of cases) {
      const file = join(work, 'declared.lsp');
      writeFileSync(file, text);
      const result = converter.page(text, bytes('declared.lsp'), new Uint8Array(), options);
      assert.equal(result.declared, declared, JSON.stringify(options));
      assert.ok(Buffer.from(result.bytes).equals(nativePage(file, undefined, options)), JSON.stringify(options));
    }
    for (const [text, valid] of [[utf8, true], [latin1, false], [new Uint8Array(), true], [new Uint8Array([0xed, 0xa0, 0x80]), false],
      [new Uint8Array([0xf0, 0x9f, 0x98, 0x80]), true], [new Uint8Array([0xc0, 0xaf]), false]]) {
      assert.equal(converter.isUtf8(text), valid, String(text));
    }
  });

  it('names the largest page it can make, below its memory and above what it converts', () => {
    assert.ok(converter.largestPage > 50 << 20 && converter.largestPage < 2 ** 32, String(converter.largestPage));
    // 60 MB of "#" may make 37 bytes each: past the bound, refused.
    assert.ok(60 * 37 * 2 ** 20 > converter.largestPage);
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

  it('gives the tokens of a text as the lines colour it, with the settings', () => {
    const named = (text, options) => converter.tokens(bytes(text), options).tokens
      .map(({ kind, start, end }) => `${kind}:${Buffer.from(bytes(text).subarray(start, end)).toString('latin1')}`);
    const cases = [
      ['(setq a "x<")\r\n', undefined, ['operator:(', 'keyword:setq', 'plain: a ', 'string:"x<"', 'operator:)', 'line-end:\r\n']],
      ['"ab\ncd" 1', undefined, ['string:"ab', 'line-end:\n', 'string:cd"', 'plain: ', 'number:1']],
      ['SETQ #', { keywords: 'any-case' }, ['keyword:SETQ', 'plain: ', 'hash:#']],
      ['SETQ #', { keywords: 'exact' }, ['plain:SETQ ', 'hash:#']],
      [';| a\nb |; c', { blockComments: 'on' }, ['comment:;| a', 'line-end:\n', 'comment:b |;', 'plain: c']],
      [';| a\nb |; c', undefined, ['comment:;| a', 'line-end:\n', 'plain:b |', 'comment:; c']],
      ['(car\0 x)', undefined, ['operator:(', 'keyword:car']],
      ['', undefined, []],
    ];
    for (const [text, options, expected] of cases) {
      assert.deepEqual(named(text, options), expected, JSON.stringify(text));
    }
    const files = existsSync(corpusDir) ? lspFilesUnder(corpusDir) : [];
    const texts = [...files.map((file) => new Uint8Array(readFileSync(file))),
      bytes(' '.repeat(2046) + '"ab\ncd" setq 12ab\ncd y ; c&d\r\n')];
    for (const [i, text] of texts.entries()) {
      for (const options of [undefined, { keywords: 'any-case' }, { blockComments: 'on' }]) {
        const { status, tokens } = converter.tokens(text, options);
        assert.equal(status, 0);
        const lines = Buffer.from(converter.lines(text, options).bytes).toString('latin1');
        assert.equal(tokensProblem(text, tokens, lines), '', files[i] ?? 'the window text');
        // The arrays hold the same tokens, and past a most none are made.
        const { starts, ends, kinds } = converter.tokenArrays(text, options);
        assert.ok(tokens.every((token, k) => token.start === starts[k] && token.end === ends[k] && token.kind === TOKEN_KINDS[kinds[k]]) &&
          kinds.length === tokens.length, files[i] ?? 'the window text');
        if (tokens.length > 0) {
          assert.deepEqual(converter.tokenArrays(text, options, tokens.length - 1), { status: 3, count: tokens.length });
          assert.equal(converter.tokenArrays(text, options, tokens.length).kinds.length, tokens.length);
        }
      }
    }
    assert.equal(converter.tokens(bytes('x'), { charset: 'utf 8' }).status, 2);
    assert.throws(() => converter.tokens('x'), /^TypeError: lspcolor: text must be a Uint8Array, not a string$/);
    assert.throws(() => converter.tokens(bytes('x'), { keyword: 'any-case' }), RangeError);
  });

  it('refuses up front a page that might not fit, and goes on working', () => {
    const filled = (megabytes, byte) => new Uint8Array(megabytes << 20).fill(byte.charCodeAt(0));
    const none = new Uint8Array();
    const cases = [
      // 37 bytes of markup per "#": more than one block of memory can be.
      ['a text of 60 MB of "#"', filled(60, '#'), bytes('x.lsp'), none],
      // Each name byte may stand twice as a 6-byte entity; 400 MB times 12
      // does not fit in 32 bits.
      ['a name of 400 MB of "&"', bytes('(car x)\n'), filled(400, '&'), none],
      ['a background of 400 MB of quotes', bytes('(car x)\n'), bytes('x.lsp'), filled(400, '"')],
    ];
    for (const [label, text, name, background] of cases) {
      assert.equal(converter.page(text, name, background).status, 3, label);
      expectStillWorking();
    }
    assert.equal(converter.lines(filled(60, '#')).status, 3);
    expectStillWorking();
  });

  it('converts what fits, whatever came before', () => {
    // A page as large as its text, after one that needed most of the
    // memory for its bound: what the second may have does not depend on the
    // first.
    for (const megabytes of [33, 50]) {
      const { status, bytes: page } = converter.lines(new Uint8Array(megabytes << 20).fill(0x3b));
      assert.equal(status, 0, `${megabytes} MB of ";"`);
      assert.equal(page.length, (megabytes << 20) + 37, 'one comment line, its markup and its line end');
    }
    // Only the text up to its first NUL counts, as in the conversion.
    const padded = join(work, 'padded.lsp');
    const text = Buffer.alloc(60 << 20);
    text.write('(car x)\r\n;a', 'latin1');
    writeFileSync(padded, text);
    expectSamePage(padded);
    expectStillWorking();
  });

  // The module's C interface itself, in an instance of its own: what the
  // converter's JavaScript would hide (a trap it answers with a fresh
  // instance, memory it lets go).
  const rawInstance = () => {
    const module = new WebAssembly.Module(readFileSync(wasmPath));
    const imports = {};
    for (const { module: from, name } of WebAssembly.Module.imports(module)) (imports[from] ??= {})[name] = () => 52;
    const api = new WebAssembly.Instance(module, imports).exports;
    api._initialize?.();
    return api;
  };
  // Places `text` in the module's memory: its address, and 8 bytes for the
  // result's pointer and length.
  const placeText = (api, text) => {
    const at = api.lspcolor_alloc(text.length) >>> 0;
    new Uint8Array(api.memory.buffer).set(text, at);
    return { at, result: api.lspcolor_alloc(8) >>> 0 };
  };

  it('refuses, rather than traps, when memory is too short for the rest of a conversion', () => {
    const api = rawInstance();
    const { at, result } = placeText(api, bytes('(car x)'));
    // Memory filled to its last few KiB, then one small block given back:
    // room for the page of 7 bytes, not for the conversion's other needs.
    let filled = 0;
    let last = 0;  // the last block had: given back, it is the hole
    for (const size of [64 << 20, 1 << 20, 64 << 10, 4 << 10, 1 << 10]) {
      for (let block; (block = api.lspcolor_alloc(size) >>> 0) !== 0; filled += size) last = block;
    }
    assert.notEqual(last, 0);
    api.lspcolor_free(last);
    assert.ok(filled > (3 << 30), `only ${filled} bytes could be had`);
    let status;
    assert.doesNotThrow(() => { status = api.lspcolor_lines(at, 7, result, result + 4); });
    assert.equal(status, 3);
  });

  // The tokens' array grows with the tokens, not with the text: blanks
  // past what a token a byte would take of one block (and where that size
  // in bytes would wrap past 32 bits) are one token. Tokens that don't fit
  // in one block are refused, and the module goes on working.
  it('takes the memory of the tokens, refusing only tokens that don\'t fit, and goes on working', () => {
    const tokenSize = rawInstance().lspcolor_token_size() >>> 0;
    const pastTheBlock = Math.ceil(converter.largestPage / tokenSize / 2 ** 20) + 1;
    const wrapping = Math.ceil(2 ** 32 / tokenSize / 2 ** 20) + 1;
    const blanks = (megabytes) => new Uint8Array(megabytes << 20).fill(0x20);
    const small = bytes('(setq a "x<") ; c\n');
    const smallTokens = converter.tokens(small).tokens;
    for (const megabytes of [pastTheBlock, wrapping]) {
      assert.deepEqual(converter.tokens(blanks(megabytes)),
        { status: 0, tokens: [{ kind: 'plain', start: 0, end: megabytes << 20 }] }, `${megabytes} MB of blanks`);
      assert.deepEqual(converter.tokens(small).tokens, smallTokens, `after ${megabytes} MB`);
    }
    // A token a byte ("(1" over and over) past one block.
    const dense = new Uint8Array(pastTheBlock << 20);
    for (let i = 0; i < dense.length; i += 2) dense.set([0x28, 0x31], i);
    assert.equal(converter.tokens(dense).status, 3);
    assert.deepEqual(converter.tokens(small).tokens, smallTokens);
    expectStillWorking();
  });

  it('gives back all it takes: memory stays flat over hundreds of conversions', () => {
    const api = rawInstance();
    const text = readFileSync(join(root, 'examples/gridlbl.lsp'));
    const name = bytes('gridlbl.lsp');
    const sizes = [];
    for (let run = 0; run < 300; ++run) {
      const { at, result } = placeText(api, text);
      const nameAt = api.lspcolor_alloc(name.length) >>> 0;
      new Uint8Array(api.memory.buffer).set(name, nameAt);
      assert.equal(api.lspcolor_page(at, text.length, nameAt, name.length, 0, 0, result, result + 4), 0);
      api.lspcolor_free(new DataView(api.memory.buffer).getUint32(result, true));
      for (const block of [at, result, nameAt]) api.lspcolor_free(block);
      sizes.push(api.memory.buffer.byteLength);
    }
    assert.equal(sizes[299], sizes[9], `memory grew from ${sizes[9]} to ${sizes[299]} bytes`);
  });

  it("gives the C library's tokens of the autolisp reading for every real AutoLISP file", () => {
    const dump = process.env.LSPCOLOR_TOKEN_DUMP ?? join(root, 'build/lspcolor_token_dump');
    const files = [join(root, 'examples/gridlbl.lsp'), ...(existsSync(corpusDir) ? lspFilesUnder(corpusDir) : [])];
    for (let first = 0; first < files.length; first += 250) {
      const batch = files.slice(first, first + 250);
      // The tool's lines: "file PATH", then "kind start end depth" per token.
      const native = new Map();
      let current = null;
      for (const line of execFileSync(dump, ['syntax=autolisp', ...batch], { maxBuffer: 1 << 30 }).toString('latin1').split('\n')) {
        if (line.startsWith('file ')) native.set(current = line.slice(5), []);
        else if (line !== '') native.get(current).push(line);
      }
      for (const file of batch) {
        const { status, tokens } = converter.tokens(new Uint8Array(readFileSync(file)), { syntax: 'autolisp' });
        assert.equal(status, 0, file);
        const ours = tokens.map(({ kind, start, end, depth }) => `${kind} ${start} ${end} ${depth ?? 0}`);
        assert.deepEqual(ours, native.get(Buffer.from(file).toString('latin1')), file);
      }
    }
  });

  it('cleans up', () => rmSync(work, { recursive: true, force: true }));
});

// The npm package as a user gets it: `npm pack` in the WebAssembly build's
// npm/ folder, the tarball installed into a fresh project (an ES module one,
// and a CommonJS one) without the network, then used from Node.js, from a
// page in Chromium (and in Firefox where it is installed), through
// markdown-it's highlight function and from TypeScript. Each result must be
// the command's; the README's own snippets are run as written.
//
// Needs what web.test.mjs needs, npm and markdown-it; the types are checked
// where typescript is installed (npm ci in tests/browser). LSPCOLOR_NPM_DIR
// names the folder (default ../../build-wasm/npm).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, symlinkSync,
  writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { browserLabel, browserSetup, launchBrowser } from './support.mjs';
import { commandEnvironment } from '../support/command_environment.mjs';
import { tokensProblem } from '../support/token_look.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const program = process.env.LSPCOLOR ?? join(root, 'build/lspcolor');
const npmDir = process.env.LSPCOLOR_NPM_DIR ?? join(root, 'build-wasm/npm');
const npm = process.platform === 'win32' ? 'npm.cmd' : 'npm';
const tsc = join(here, 'node_modules/typescript/bin/tsc');

// markdown-it, or null when `npm ci` has not been run here: asked for only
// now, so that its absence is a reason to skip and not a failed import.
const MarkdownIt = await import('markdown-it').then((module) => module.default, () => null);
const { HtmlValidate } = await import('html-validate').catch(() => ({}));
const { browserPath, playwright, skipReason } = await browserSetup(program, [
  [MarkdownIt, 'markdown-it not installed: run npm ci in tests/browser'],
  [HtmlValidate, 'html-validate not installed: run npm ci in tests/browser'],
  [existsSync(join(npmDir, 'package.json')), `no npm package folder at ${npmDir}: build the WebAssembly build first`],
]);
if (skipReason) console.log(`npm package suite skipped: ${skipReason}`);
// Firefox as well where it is installed.
const firefox = await browserSetup(program, [], 'firefox');
const browsers = [['chromium', browserPath, false], ['firefox', firefox.browserPath, firefox.skipReason]];
const typesSkip = !existsSync(tsc) && 'typescript not installed: run npm ci in tests/browser';

// The command's page for `bytes` in a file `name`, and its lines.
function commandOutput(work, name, bytes, options = {}) {
  writeFileSync(join(work, name), bytes);
  const page = execFileSync(program, [name], { cwd: work, env: commandEnvironment(options) });
  const start = page.indexOf('<PRE>\n') + 6;
  return { page, lines: page.subarray(start, page.lastIndexOf('</PRE>\n')) };
}

// The code blocks of the installed package's README marked `language` whose
// text holds `marker`: there must be exactly one.
function readmeSnippet(project, language, marker) {
  const readme = readFileSync(join(project, 'node_modules/lspcolor/README.md'), 'utf8');
  const blocks = new MarkdownIt().parse(readme, {})
    .filter((token) => token.type === 'fence' && token.info.trim() === language && token.content.includes(marker));
  assert.equal(blocks.length, 1, `one \`\`\`${language} block with ${marker} in the README`);
  return blocks[0].content;
}

// A fresh project of `type` ('module' or 'commonjs') in `work` with the
// tarball installed.
function projectWith(work, tarball, type) {
  const project = join(work, type);
  mkdirSync(project);
  writeFileSync(join(project, 'package.json'), JSON.stringify({ name: `uses-lspcolor-${type}`, private: true, type }));
  execFileSync(npm, ['install', '--offline', '--no-audit', '--no-fund', tarball], { cwd: project, stdio: 'pipe' });
  return project;
}

const source = Buffer.from('(DEFUN c:demo (/ p) ; r\u00e9sultat\r\n  (setq p (getpoint "\\nPoint: "))\r\n  (princ "a<b>&\\"q\\"")\r\n)\r\n');

describe('the npm package, installed from its tarball', { skip: skipReason }, () => {
  let work;
  let project;
  let commonjs;

  before(() => {
    work = mkdtempSync(join(tmpdir(), 'lspcolor-npm-'));
    execFileSync(npm, ['pack', '--pack-destination', work], { cwd: npmDir, stdio: 'pipe' });
    const [tarball] = readdirSync(work).filter((file) => /^lspcolor-\d+\.\d+\.\d+\.tgz$/.test(file));
    assert.ok(tarball, 'npm pack made lspcolor-VERSION.tgz');
    project = projectWith(work, join(work, tarball), 'module');
    commonjs = projectWith(work, join(work, tarball), 'commonjs');
  });

  after(() => {
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it('holds the module, its API and its types', () => {
    const installed = readdirSync(join(project, 'node_modules/lspcolor')).sort();
    for (const file of ['lspcolor.js', 'converter.js', 'lspcolor.wasm', 'lspcolor.css', 'lspcolor.d.ts', 'README.md', 'package.json']) {
      assert.ok(installed.includes(file), `${file} in the package`);
    }
  });

  it('holds the stylesheet as it is in the tree, as lspcolor/lspcolor.css', () => {
    const tree = readFileSync(join(root, 'style/lspcolor.css'));
    // Resolved through the package's exports, from an ES module and from CommonJS.
    writeFileSync(join(project, 'where.mjs'), "process.stdout.write(import.meta.resolve('lspcolor/lspcolor.css'));");
    const fromModule = fileURLToPath(execFileSync('node', ['where.mjs'], { cwd: project, encoding: 'utf8' }));
    writeFileSync(join(commonjs, 'where.js'), "process.stdout.write(require.resolve('lspcolor/lspcolor.css'));");
    const fromCommonjs = execFileSync('node', ['where.js'], { cwd: commonjs, encoding: 'utf8' });
    for (const [how, path] of [['import', fromModule], ['require', fromCommonjs]]) {
      assert.ok(readFileSync(path).equals(tree), `${how}: ${path} is style/lspcolor.css`);
    }
  });

  it('converts in Node.js as the command does, bytes and strings, with the settings', () => {
    writeFileSync(join(project, 'convert.mjs'), `
      import { load } from 'lspcolor';
      import { readFileSync } from 'node:fs';
      const lspcolor = await load();
      const [file, mode] = process.argv.slice(2);
      const bytes = readFileSync(file);
      const out = mode === 'page' ? lspcolor.page(bytes, { name: 'demo.lsp', charset: 'auto', keywords: 'any-case' })
        : lspcolor.lines(bytes.toString('utf8'));
      process.stdout.write(out);
    `);
    const file = join(work, 'demo.lsp');
    const withSettings = commandOutput(work, 'demo.lsp', source, { charset: 'auto', keywords: 'any-case' });
    assert.ok(execFileSync('node', ['convert.mjs', file, 'page'], { cwd: project }).equals(withSettings.page));
    const plain = commandOutput(work, 'demo.lsp', source);
    assert.ok(execFileSync('node', ['convert.mjs', file, 'lines'], { cwd: project }).equals(plain.lines));
  });

  it('converts from CommonJS through the README\'s import()', () => {
    writeFileSync(join(commonjs, 'convert.js'), readmeSnippet(commonjs, 'js', "await import('lspcolor')"));
    const expected = commandOutput(commonjs, 'demo.lsp', source).page;
    assert.ok(execFileSync('node', ['convert.js', 'demo.lsp'], { cwd: commonjs }).equals(expected));
  });

  it('keeps a leading byte-order mark in a string as in bytes, as the command does', async () => {
    const { load } = await import(pathToFileURL(join(project, 'node_modules/lspcolor/lspcolor.js')));
    const lspcolor = await load();
    const text = '\uFEFF(setq a 1)';
    const bytes = Buffer.from(text);
    assert.ok(bytes.subarray(0, 3).equals(Buffer.from([0xef, 0xbb, 0xbf])));
    const expected = commandOutput(work, 'bom.lsp', bytes);
    const cases = [
      ['page', (input) => lspcolor.page(input, { name: 'bom.lsp' }), expected.page],
      ['lines', (input) => lspcolor.lines(input), expected.lines],
    ];
    for (const [what, convert, command] of cases) {
      assert.ok(Buffer.from(convert(text)).equals(command), `${what} of the string`);
      assert.ok(Buffer.from(convert(new Uint8Array(bytes))).equals(command), `${what} of the bytes`);
    }
  });

  // The autolisp reading through the package: a string's tokens slice it
  // as its bytes' do, kinds and depths the C library's.
  it('gives the autolisp reading of a string and of bytes alike', async () => {
    const { load } = await import(pathToFileURL(join(project, 'node_modules/lspcolor/lspcolor.js')));
    const lspcolor = await load();
    const text = '(defun c:\u00e9t\u00e9 (/ a) (princ "\u{1F600}\\n") \'(a . 1.5)) ;| x |; nil';
    const named = lspcolor.tokens(text, { syntax: 'autolisp' }).map(({ kind, start, end, depth }) =>
      `${kind}${depth === undefined ? '' : depth}:${text.slice(start, end)}`);
    assert.deepEqual(named, ['parenthesis1:(', 'keyword:defun', 'plain: ', 'definition:c:\u00e9t\u00e9', 'plain: ',
      'parenthesis2:(', 'keyword:/', 'plain: ', 'symbol:a', 'parenthesis2:)', 'plain: ', 'parenthesis2:(',
      'keyword:princ', 'plain: ', 'string:"\u{1F600}', 'escape:\\n', 'string:"', 'parenthesis2:)', 'plain: ',
      'operator:\'', 'parenthesis2:(', 'symbol:a', 'plain: ', 'operator:.', 'plain: ', 'real:1.5', 'parenthesis2:)',
      'parenthesis1:)', 'plain: ', 'block-comment:;| x |;', 'plain: ', 'constant:nil']);
    const bytes = new Uint8Array(Buffer.from(text));
    const dump = process.env.LSPCOLOR_TOKEN_DUMP ?? join(root, 'build/lspcolor_token_dump');
    const file = join(work, 'reading.lsp');
    writeFileSync(file, bytes);
    const native = execFileSync(dump, ['syntax=autolisp', file]).toString().trim().split('\n').slice(1);
    assert.deepEqual(lspcolor.tokens(bytes, { syntax: 'autolisp' }).map(({ kind, start, end, depth }) =>
      `${kind} ${start} ${end} ${depth ?? 0}`), native);
    const { depths } = lspcolor.tokenArrays(text, { syntax: 'autolisp' });
    assert.deepEqual([...depths].filter((depth) => depth > 0), [1, 2, 2, 2, 2, 2, 2, 1]);
  });

  // Offsets count bytes for bytes and code units for a string, so that
  // slicing the source gives each token's text either way.
  it('gives tokens whose offsets slice the source, string or bytes', async () => {
    const { load } = await import(pathToFileURL(join(project, 'node_modules/lspcolor/lspcolor.js')));
    const lspcolor = await load();
    const named = (text, options) => lspcolor.tokens(text, options).map(({ kind, start, end }) => `${kind}:${text.slice(start, end)}`);
    const cases = [
      ['(setq s "\u{1F600}\u00e9") ; \u{1F600}\r\n\u{1F600}', undefined,
        ['operator:(', 'keyword:setq', 'plain: s ', 'string:"\u{1F600}\u00e9"', 'operator:)', 'plain: ',
          'comment:; \u{1F600}', 'line-end:\r\n', 'plain:\u{1F600}']],
      ['"a\u{1F600}\nb" SETQ', { keywords: 'any-case' }, ['string:"a\u{1F600}', 'line-end:\n', 'string:b"', 'plain: ', 'keyword:SETQ']],
      [';| \u{1F600}\r\n\u00e9 |;(x', { blockComments: 'on' },
        ['comment:;| \u{1F600}', 'line-end:\r\n', 'comment:\u00e9 |;', 'operator:(', 'plain:x']],
      // Number markup holds the whole letter after it.
      ['(setq a 6e\u00e9 1a\u{1F600})', undefined,
        ['operator:(', 'keyword:setq', 'plain: a ', 'number:6e\u00e9', 'plain: ', 'number:1a\u{1F600}', 'operator:)']],
      ['', undefined, []],
    ];
    for (const [text, options, expected] of cases) {
      assert.deepEqual(named(text, options), expected, JSON.stringify(text));
      const lines = Buffer.from(lspcolor.lines(text, options)).toString('latin1');
      assert.equal(tokensProblem(text, lspcolor.tokens(text, options), lines), '', JSON.stringify(text));
      const bytes = new Uint8Array(Buffer.from(text));
      assert.equal(tokensProblem(bytes, lspcolor.tokens(bytes, options), lines), '', `${JSON.stringify(text)} as bytes`);
      // The arrays are the same tokens, string offsets and all.
      for (const source of [text, bytes]) {
        const { starts, ends, kinds } = lspcolor.tokenArrays(source, options);
        assert.ok(starts instanceof Uint32Array && ends instanceof Uint32Array && kinds instanceof Uint8Array);
        const fromArrays = Array.from(kinds, (kind, i) => ({ kind: lspcolor.tokenKinds[kind], start: starts[i], end: ends[i] }));
        assert.deepEqual(fromArrays, lspcolor.tokens(source, options), `the arrays of ${JSON.stringify(text)}`);
      }
    }
    const demo = new Uint8Array(source);
    assert.equal(tokensProblem(demo, lspcolor.tokens(demo), commandOutput(work, 'demo.lsp', source).lines.toString('latin1')), '');
    assert.throws(() => lspcolor.tokens('x', { charset: 'utf 8' }), (error) => error instanceof RangeError && error.status === 2);
    assert.throws(() => lspcolor.tokens(5), /^TypeError: lspcolor: source must be a string or a Uint8Array, not a number$/);
  });

  // Past what the module's memory may hold, each says which result it is,
  // and the next call converts as before.
  it('says a result might not fit, with status 3, and goes on converting', async () => {
    const { load } = await import(pathToFileURL(join(project, 'node_modules/lspcolor/lspcolor.js')));
    const lspcolor = await load();
    const cases = [
      ['a page of 60 MB of "#"', () => lspcolor.page('#'.repeat(60 << 20)), 'a page'],
      ['the lines of 60 MB of "#"', () => lspcolor.lines(new Uint8Array(60 << 20).fill(0x23)), 'the lines'],
      // A token a byte: blanks, however many, are one token, and fit.
      ['the tokens of 180 MB of "(1"', () => lspcolor.tokens('(1'.repeat(90 << 20)), 'the tokens'],
    ];
    const expected = commandOutput(work, 'after.lsp', source);
    for (const [label, convert, result] of cases) {
      assert.throws(convert, (error) => error.constructor === Error && error.status === 3 &&
        error.message === `lspcolor: ${result} might not fit in the memory the converter may have (status 3)`, label);
      assert.ok(Buffer.from(lspcolor.lines(new Uint8Array(source))).equals(expected.lines), `after ${label}`);
      assert.deepEqual(lspcolor.tokens('(car x)').map(({ kind }) => kind), ['operator', 'keyword', 'plain', 'operator'], `after ${label}`);
    }
  });

  it('says why a load failed, and loads at the next call once the module is back', async () => {
    const wasm = join(project, 'node_modules/lspcolor/lspcolor.wasm');
    // A module instance of its own, so that no earlier load is reused.
    const { load } = await import(`${pathToFileURL(join(project, 'node_modules/lspcolor/lspcolor.js'))}?retry`);
    renameSync(wasm, `${wasm}.away`);
    try {
      await assert.rejects(load(), /^Error: lspcolor: file:.*\/lspcolor\.wasm could not be loaded \(ENOENT/);
      await assert.rejects(load(), /could not be loaded \(ENOENT/, 'tried again, not kept');
    } finally {
      renameSync(`${wasm}.away`, wasm);
    }
    // Bytes that are no module (cut short, or another file), and a module
    // that is not this one, are named as the file, and said to be so.
    const module = readFileSync(wasm);
    const others = [['cut short', module.subarray(0, module.length >> 1)], ['a text file', Buffer.from('<html>')],
      ['another module', Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0])]];
    try {
      for (const [what, bytes] of others) {
        writeFileSync(wasm, bytes);
        await assert.rejects(load(), (error) => error.constructor === Error &&
          /^lspcolor: file:.*\/lspcolor\.wasm is damaged or is not lspcolor's module; install the package again \(.+\)$/.test(error.message), what);
      }
    } finally {
      writeFileSync(wasm, module);
    }
    const lspcolor = await load();
    assert.ok(Buffer.from(lspcolor.page(new Uint8Array(source), { name: 'demo.lsp' }))
      .equals(commandOutput(work, 'demo.lsp', source).page));
    assert.equal(await load(), lspcolor, 'the loaded converter is kept');
  });

  it('renders an autolisp block through markdown-it as the command\'s lines', async () => {
    const { load } = await import(pathToFileURL(join(project, 'node_modules/lspcolor/lspcolor.js')));
    const lspcolor = await load();
    const md = new MarkdownIt({ highlight: (code, language) => (language === 'autolisp' ? lspcolor.lines(code) : '') });
    const block = source.toString('utf8').replace(/\r\n/g, '\n');
    const html = md.render(`# A routine\n\n\`\`\`autolisp\n${block}\`\`\`\n\nAnd some text.\n`);
    const pre = /<pre><code class="language-autolisp">([\s\S]*?)<\/code><\/pre>/.exec(html);
    assert.ok(pre, html);
    assert.equal(pre[1], commandOutput(work, 'block.lsp', Buffer.from(block)).lines.toString('utf8'));
    assert.throws(() => lspcolor.page('x', { charset: 'utf 8' }), (error) => error.status === 2);
  });

  // The README's class markup recipe run as written, with markdown-it
  // linked into the project: each block is the command's with its own id
  // prefix, and the page of two blocks passes html-validate (no id twice).
  it('renders autolisp blocks in class markup through the README\'s markdown-it recipe', async () => {
    const modules = join(project, 'node_modules/markdown-it');
    if (!existsSync(modules)) symlinkSync(join(here, 'node_modules/markdown-it'), modules, 'dir');
    const recipe = readmeSnippet(project, 'js', "markup: 'class'");
    writeFileSync(join(project, 'recipe.mjs'),
      `const markdown = (await import('node:fs')).readFileSync(process.argv[2], 'utf8');\n${recipe}\nprocess.stdout.write(html);\n`);
    const block = source.toString('utf8').replace(/\r\n/g, '\n');
    const fence = `\`\`\`autolisp\n${block}\`\`\`\n`;
    writeFileSync(join(work, 'routine.md'), `# A routine\n\n${fence}\nAnd some text.\n\n${fence}`);
    const html = execFileSync('node', ['recipe.mjs', join(work, 'routine.md')], { cwd: project, encoding: 'utf8' });
    const blockAs = (idPrefix) => {
      const { page } = commandOutput(work, 'block.lsp', Buffer.from(block),
        { keywords: 'any-case', markup: 'class', lineNumbers: 'on', idPrefix });
      const text = page.toString('utf8');
      const start = text.indexOf('<pre class="lspcolor"><code>', text.indexOf('\n<body'));
      return text.slice(start, text.indexOf('</code></pre>\n', start) + 14);
    };
    assert.ok(blockAs('b2-').includes('<span class="lsp-line" id="b2-L1"><a href="#b2-L1"'), blockAs('b2-'));
    assert.equal(html, `<h1>A routine</h1>\n${blockAs('b1-')}\n<p>And some text.</p>\n${blockAs('b2-')}\n`);
    const page = `<!DOCTYPE html>\n<html lang="en">\n<head>\n<title>x</title>\n</head>\n<body>\n${html}</body>\n</html>\n`;
    const report = await new HtmlValidate({ extends: ['html-validate:recommended'] }).validateString(page);
    assert.deepEqual(report.results.flatMap(({ messages }) => messages.map(({ ruleId, message }) => `${ruleId}: ${message}`)), []);
  });

  // Wrong input is an error naming the argument, of one kind whatever the
  // way in: the package's own arguments and the converter's settings.
  it('refuses input of the wrong kind with an error that names it', async () => {
    const { load } = await import(pathToFileURL(join(project, 'node_modules/lspcolor/lspcolor.js')));
    const lspcolor = await load();
    const cases = [
      ['a number for the source', () => lspcolor.page(42), TypeError, /^lspcolor: source must be a string or a Uint8Array, not a number$/],
      ['no source for the lines', () => lspcolor.lines(), TypeError, /source must be a string or a Uint8Array, not undefined/],
      ['a number for the name', () => lspcolor.page('x', { name: 5 }), TypeError, /^lspcolor: options\.name must be a string, not a number$/],
      ['bytes for the background', () => lspcolor.page('x', { background: new Uint8Array(1) }), TypeError,
        /options\.background must be a string, not a Uint8Array/],
      ['a symbol for the charset', () => lspcolor.page('x', { charset: Symbol('s') }), TypeError,
        /^lspcolor: options\.charset must be a string, not a symbol$/],
      ['true for the charset', () => lspcolor.page('x', { charset: true }), TypeError, /options\.charset must be a string, not a boolean/],
      ['5 for the charset', () => lspcolor.lines('x', { charset: 5 }), TypeError, /options\.charset must be a string, not a number/],
      ['an array for the charset', () => lspcolor.page('x', { charset: ['utf-8'] }), TypeError, /options\.charset must be a string, not an array/],
      ['charSet', () => lspcolor.page('x', { charSet: 'auto' }), RangeError, /^lspcolor: options\.charSet is not a setting/],
      ['keyword', () => lspcolor.lines('x', { keyword: 'any-case' }), RangeError, /^lspcolor: options\.keyword is not a setting/],
      ['a page setting for the lines', () => lspcolor.lines('x', { name: 'x.lsp' }), RangeError, /options\.name is not a setting/],
      ['a string for the options', () => lspcolor.lines('x', 'auto'), TypeError, /^lspcolor: options must be a plain object of settings \(its own properties\), not a string$/],
      ['a NUL in the charset', () => lspcolor.page('x', { charset: 'utf-8\0"><script>' }), RangeError,
        /^lspcolor: options\.charset is "utf-8\\u0000\\"><script>", which is neither auto nor a character set label/],
      ['a charset the lines refuse', () => lspcolor.lines('x', { charset: 'utf 8' }), RangeError,
        /^lspcolor: options\.charset is "utf 8", which is neither auto/],
      ['keywords it does not know', () => lspcolor.lines(new Uint8Array(1), { keywords: 'ANY' }), RangeError,
        /^lspcolor: options\.keywords is "ANY", which is neither exact nor any-case$/],
      ['block comments it does not know', () => lspcolor.lines(new Uint8Array(1), { blockComments: 'yes' }), RangeError,
        /^lspcolor: options\.blockComments is "yes", which is neither off nor on$/],
      ['line numbers without class markup', () => lspcolor.lines('x', { lineNumbers: 'on' }), RangeError,
        /^lspcolor: options\.lineNumbers is "on", which needs options\.markup "class"$/],
      ['a palette without class markup', () => lspcolor.page('x', { name: 'x.lsp', palette: 'dark' }), RangeError,
        /^lspcolor: options\.palette is "dark", which needs options\.markup "class"$/],
    ];
    for (const [label, convert, type, message] of cases) {
      assert.throws(convert, (error) => error instanceof type && message.test(error.message) &&
        (type === RangeError && /which (is|needs)/.test(error.message) ? error.status === 2 : error.status === undefined), label);
    }
    assert.equal(lspcolor.lines('(princ)', { charset: 'auto' }), lspcolor.lines('(princ)'));
  });

  // One rule for what options are, in every function; a Uint8Array of
  // another realm is bytes, a detached one is said to be gone.
  it('takes options and bytes by one rule in every function, of any realm', async () => {
    const { load } = await import(pathToFileURL(join(project, 'node_modules/lspcolor/lspcolor.js')));
    const lspcolor = await load();
    const vm = await import('node:vm');
    const text = '(SETQ x 1)';
    const functions = ['page', 'lines', 'tokens', 'tokenArrays'];
    class Settings { constructor() { this.keywords = 'any-case'; } }
    const refused = [
      ['an array', [], 'an array'],
      ['an array of pairs', [['keywords', 'any-case']], 'an array'],
      ['a Map', new Map([['keywords', 'any-case']]), 'a Map'],
      ['settings by prototype', Object.create({ keywords: 'any-case' }), 'an object that inherits from another'],
      ['a class instance', new Settings(), 'a Settings'],
      ['null', null, 'null'],
      ['a function', () => {}, 'a function'],
    ];
    for (const name of functions) {
      for (const [label, options, described] of refused) {
        assert.throws(() => lspcolor[name](text, options), (error) => error instanceof TypeError && error.status === undefined &&
          error.message.startsWith(`lspcolor: options must be a plain object of settings (its own properties), not ${described}`), `${name}: ${label}`);
      }
      const anyCase = lspcolor[name](text, { keywords: 'any-case' });
      const taken = [
        ['no prototype', Object.assign(Object.create(null), { keywords: 'any-case' })],
        ['another realm\'s object', vm.runInNewContext("({ keywords: 'any-case' })")],
      ];
      for (const [label, options] of taken) assert.deepEqual(lspcolor[name](text, options), anyCase, `${name}: ${label}`);
      const bytes = Buffer.from(text);
      const foreign = vm.runInNewContext(`new Uint8Array([${[...bytes]}])`);
      assert.equal(foreign instanceof Uint8Array, false, 'the test\'s array is of another realm');
      assert.deepEqual(Buffer.from(JSON.stringify(lspcolor[name](foreign))), Buffer.from(JSON.stringify(lspcolor[name](new Uint8Array(bytes)))),
        `${name}: another realm's Uint8Array`);
      const detached = new Uint8Array(bytes);
      structuredClone(detached.buffer, { transfer: [detached.buffer] });
      assert.throws(() => lspcolor[name](detached), (error) => error instanceof TypeError &&
        /^lspcolor: source is a Uint8Array whose buffer was detached \(transferred to a worker or to another buffer\)/.test(error.message),
      `${name}: a detached buffer`);
    }
    // Empty bytes that are there are no detached buffer.
    assert.equal(lspcolor.lines(new Uint8Array()).length, 0);
  });

  // A string holds Unicode: its page is UTF-8, or says nothing, never
  // another set it is not written in.
  it('refuses a string\'s page in a character set other than UTF-8, saying to pass bytes', async () => {
    const { load } = await import(pathToFileURL(join(project, 'node_modules/lspcolor/lspcolor.js')));
    const lspcolor = await load();
    const text = '(princ "Gr\u00f6\u00dfe")\r\n';
    for (const charset of ['windows-1252', 'LATIN1', 'gbk', 'iso-8859-15']) {
      assert.throws(() => lspcolor.page(text, { name: 'g.lsp', charset }), (error) => error instanceof RangeError &&
        error.status === 2 && error.message === `lspcolor: options.charset is ${JSON.stringify(charset)}, which a page of a ` +
          'string cannot declare: a string is Unicode, and its page is UTF-8 (charset "utf-8", "auto" or none); ' +
          'to declare another character set, pass the text\'s bytes as a Uint8Array', charset);
    }
    for (const charset of ['', 'auto', 'AUTO', 'utf-8', 'UTF8', 'unicode-1-1-utf-8']) {
      const expected = commandOutput(work, 'g.lsp', Buffer.from(text), { charset }).page;
      assert.equal(lspcolor.page(text, { name: 'g.lsp', charset }), expected.toString('utf8'), `a string's page, charset ${JSON.stringify(charset)}`);
    }
    // Bytes are declared as asked, and the lines of a string declare nothing.
    const latin1 = Buffer.from(text, 'latin1');
    const expected = commandOutput(work, 'g.lsp', latin1, { charset: 'windows-1252' });
    assert.ok(Buffer.from(lspcolor.page(new Uint8Array(latin1), { name: 'g.lsp', charset: 'windows-1252' })).equals(expected.page));
    assert.equal(lspcolor.lines(text, { charset: 'windows-1252' }), lspcolor.lines(text));
  });

  // The object form refuses before the heap is gone; the arrays hold the
  // same texts. Each in a Node.js of its own with a small heap, which must
  // end normally.
  it('refuses tokens too many for the heap as objects, and gives them as arrays', async () => {
    const { load } = await import(pathToFileURL(join(project, 'node_modules/lspcolor/lspcolor.js')));
    const lspcolor = await load();
    // Texts below the converter's limit of many tokens: a unit repeated, as
    // bytes or as a string.
    const shapes = {
      parens: ['(1', 60e6, 'bytes'],
      coordinates: ['(1.5 -2.25 3e2)\n', 10e6, 'bytes'],
      string: ['(setq a "b") ', 5e6, 'string'],
    };
    const script = join(project, 'many-tokens.mjs');
    writeFileSync(script, `
      import { load } from 'lspcolor';
      const lspcolor = await load();
      const [unit, times, as, form] = JSON.parse(process.argv[2]);
      // Filled, not repeated, for bytes: a string that long would take half the heap.
      const source = as === 'bytes' ? Buffer.alloc(unit.length * times, unit) : unit.repeat(times);
      try {
        const result = lspcolor[form](source);
        const [count, end] = form === 'tokens' ? [result.length, result.at(-1).end] : [result.kinds.length, result.ends.at(-1)];
        process.stdout.write(JSON.stringify({ count, end }));
      } catch (error) {
        process.stdout.write(JSON.stringify({ status: error.status, message: error.message }));
      }
    `);
    const run = (shape, form) => JSON.parse(execFileSync('node', ['--max-old-space-size=256', script, JSON.stringify([...shapes[shape], form])],
      { cwd: project, encoding: 'utf8' }));
    for (const [shape, [unit, times]] of Object.entries(shapes)) {
      const count = lspcolor.tokens(unit).length * times;
      const refused = run(shape, 'tokens');
      assert.equal(refused.status, 3, `${shape}: ${JSON.stringify(refused)}`);
      assert.match(refused.message, new RegExp(`^lspcolor: the tokens \\(${count}\\) would take about \\d+ MB of this JavaScript heap ` +
        'as objects, more than the \\d+ MB they may have: use tokenArrays\\(\\), which holds each in 13 bytes beside the heap \\(status 3\\)$'),
      shape);
      if (shape !== 'parens') assert.deepEqual(run(shape, 'tokenArrays'), { count, end: unit.length * times }, `${shape} as arrays`);
    }
    // A text whose objects fit is given as objects under the same heap.
    assert.deepEqual(JSON.parse(execFileSync('node', ['--max-old-space-size=256', script, JSON.stringify(['(setq a "b") ', 2e5, 'string', 'tokens'])],
      { cwd: project, encoding: 'utf8' })), { count: 12e5, end: 13 * 2e5 });
  });

  it('has types that hold under tsc --strict, for its README\'s use and every export', { skip: typesSkip }, () => {
    copyFileSync(join(here, 'uses-package.ts'), join(project, 'uses-package.ts'));
    writeFileSync(join(project, 'readme.ts'), readmeSnippet(project, 'ts', "from 'lspcolor'"));
    const checked = ['uses-package.ts', 'readme.ts'];
    try {
      execFileSync('node', [tsc, '--strict', '--noEmit', '--module', 'nodenext', '--target', 'es2022', ...checked],
        { cwd: project, encoding: 'utf8' });
    } catch (error) {
      assert.fail(`tsc --strict found faults:\n${error.stdout}${error.stderr}`);
    }
  });

  for (const [browserName, executable, skip] of browsers) {
    describe(`in ${browserLabel(browserName)}`, { skip }, () => {
      let browser;
      let server;
      let origin;
      let wasmAnswer = null;  // how the server answers for lspcolor.wasm: null as a file, else 404 or 'drop'

      before(async () => {
        const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
        server = createServer((request, response) => {
          const path = join(project, decodeURIComponent(new URL(request.url, 'http://x').pathname));
          if (path.endsWith('.wasm') && wasmAnswer === 'drop') return request.socket.destroy();
          if (path.endsWith('.wasm') && wasmAnswer) return response.writeHead(wasmAnswer, { 'Cache-Control': 'no-store' }).end();
          if (!path.startsWith(project) || !existsSync(path)) return response.writeHead(404).end();
          response.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream', 'Cache-Control': 'no-store' })
            .end(readFileSync(path));
        });
        await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
        origin = `http://127.0.0.1:${server.address().port}`;
        writeFileSync(join(project, 'index.html'), '<!DOCTYPE html><title>uses lspcolor</title>');
        browser = await launchBrowser(playwright, browserName, executable);
      });

      after(async () => {
        await browser?.close();
        server?.close();
      });

      it('converts, imported from where npm put it', async () => {
        const tab = await browser.newPage();
        await tab.goto(`${origin}/index.html`);
        const page = await tab.evaluate(async (base64) => {
          const { load } = await import('/node_modules/lspcolor/lspcolor.js');
          const lspcolor = await load();
          const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
          return btoa(String.fromCharCode(...lspcolor.page(bytes, { name: 'demo.lsp' })));
        }, source.toString('base64'));
        assert.ok(Buffer.from(page, 'base64').equals(commandOutput(work, 'demo.lsp', source).page));
        await tab.close();
      });

      it('colours the README\'s page, import map and all, as the command\'s lines', async () => {
        const snippet = readmeSnippet(project, 'html', 'importmap');
        writeFileSync(join(project, 'readme.html'), snippet);
        // The page's code, as its text: no markup, so that what the page
        // read is what the command is given.
        const code = /<pre[^>]*>([^<&]*)<\/pre>/.exec(snippet);
        assert.ok(code, 'a <pre> of plain text in the README\'s page');
        const lines = commandOutput(work, 'routine.lsp', Buffer.from(code[1])).lines.toString('utf8');
        const tab = await browser.newPage();
        // A module that fails to load is only a console error in Chromium.
        const failed = new Promise((_, reject) => {
          tab.on('pageerror', reject);
          tab.on('console', (message) => message.type() === 'error' && reject(new Error(message.text())));
        });
        await tab.goto(`${origin}/readme.html`);
        await Promise.race([tab.waitForFunction(() => document.querySelector('pre font')), failed]);
        const [shown, expected] = await tab.evaluate((commandLines) => {
          const parsed = document.createElement('pre');
          parsed.innerHTML = commandLines;
          return [document.querySelector('pre').innerHTML, parsed.innerHTML];
        }, lines);
        assert.equal(shown, expected);
        await tab.close();
      });

      it('says why a fetch failed, and loads at the next call', async () => {
        const tab = await browser.newPage();
        await tab.goto(`${origin}/index.html`);
        const tryLoad = () => tab.evaluate(async () => {
          const { load } = await import('/node_modules/lspcolor/lspcolor.js');
          return load().then((lspcolor) => lspcolor.lines('(princ)'), (error) => `failed: ${error.message}`);
        });
        try {
          wasmAnswer = 404;
          assert.match(await tryLoad(), /^failed: lspcolor: http:.*\/lspcolor\.wasm could not be loaded \(HTTP 404\)$/);
          wasmAnswer = 'drop';
          assert.match(await tryLoad(), /^failed: lspcolor: http:.*\/lspcolor\.wasm could not be loaded \(.+\)$/);
        } finally {
          wasmAnswer = null;
        }
        assert.equal(await tryLoad(), commandOutput(work, 'princ.lsp', Buffer.from('(princ)')).lines.toString('utf8'));
        await tab.close();
      });
    });
  }
});

// generate.mjs as the build runs it: what it writes from the project's
// list, and the clear refusal of a list or header it cannot use, with
// nothing written.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');
const builtins = join(root, 'src/lexers/autolisp_builtins.txt');
const header = join(root, 'src/lexers/autolisp_builtins.h');
const run = (...args) => spawnSync(process.execPath, [join(here, 'generate.mjs'), ...args], { encoding: 'utf8' });

describe('generate.mjs', () => {
  it('writes the grammar, the configuration and the modules from the list and the prefixes', async () => {
    const out = mkdtempSync(join(tmpdir(), 'lspcolor-generate-'));
    try {
      const result = run(builtins, header, out);
      assert.equal(result.status, 0, result.stderr);
      const grammar = JSON.parse(readFileSync(join(out, 'autolisp.tmLanguage.json'), 'utf8'));
      assert.equal(grammar.scopeName, 'source.autolisp');
      const listed = readFileSync(builtins, 'utf8').split('\n').filter((line) => line !== '' && !line.startsWith(';'));
      const builtinRule = grammar.repository.atom.patterns.find((rule) => rule.name === 'support.function.autolisp' && rule.match.includes('(?i:'));
      for (const name of listed) assert.ok(builtinRule.match.includes(name.replace(/[\\^$.*+?()[\]{}|/-]/g, '\\$&')), name);
      // Longest first, so that no name stops at a shorter one's end.
      const alternatives = /\(\?i:(.*)\)\(\?!/.exec(builtinRule.match)[1].split(/(?<!\\)\|/)
        .map((alternative) => alternative.replace(/\\(.)/g, '$1'));
      assert.deepEqual([...alternatives].sort(), [...listed].sort());
      assert.deepEqual(alternatives.map((a) => a.length), [...alternatives.map((a) => a.length)].sort((a, b) => b - a));
      for (const prefix of ['vl-', 'vla-', 'vlax-', 'vlr-']) {
        assert.ok(JSON.stringify(grammar).includes(prefix.replace('-', '\\\\-')), prefix);
      }
      const configuration = JSON.parse(readFileSync(join(out, 'language-configuration.json'), 'utf8'));
      assert.deepEqual(configuration.comments, { lineComment: ';', blockComment: [';|', '|;'] });
      assert.match(readFileSync(join(out, 'autolisp.highlightjs.mjs'), 'utf8'), /^export default function autolisp\(\)/m);
      // What CMakeLists.txt lists as this generator's outputs, and nothing else.
      const outputsBlock = /set\(grammar_web_outputs\n[\s\S]*?\)\n[\s\S]*?set\(grammar_native_outputs\n[\s\S]*?\)/.exec(readFileSync(join(here, 'CMakeLists.txt'), 'utf8'));
      assert.ok(outputsBlock, 'CMakeLists.txt sets grammar_web_outputs and grammar_native_outputs');
      const listedOutputs = [...outputsBlock[0].matchAll(/CMAKE_CURRENT_BINARY_DIR}\/([\w./-]+)"/g)].map((found) => found[1]);
      const topLevel = [...new Set(listedOutputs.map((path) => path.split('/')[0]))].sort();
      // The DCL forms come with the DCL header (below).
      const dclForms = topLevel.filter((path) => path.startsWith('dcl.'));
      assert.deepEqual(readdirSync(out).sort(), topLevel.filter((path) => !dclForms.includes(path)));
      assert.equal(listedOutputs.length, 15);
      const monarch = await import(pathToFileURL(join(out, 'autolisp.monarch.mjs')).href);
      assert.deepEqual(Object.keys(monarch.language.tokenizer), ['root', 'afterOpen', 'awaitingName', 'blockComment', 'string']);
      const prism = await import(pathToFileURL(join(out, 'autolisp.prism.mjs')).href);
      const languages = {};
      assert.equal(prism.register({ languages }), prism.autolisp);
      assert.deepEqual(Object.keys(languages), ['autolisp', 'lsp']);
      assert.match(readFileSync(join(out, 'autolisp.codemirror.mjs'), 'utf8'), /^export const autolisp = StreamLanguage\.define\(/m);
      // No version given: the gem says 0.0.0; given, the gem has it.
      assert.match(readFileSync(join(out, 'rouge-autolisp/rouge-autolisp.gemspec'), 'utf8'), /gem\.version = '0\.0\.0'/);
      assert.equal(run(builtins, header, out, '2.3.4').status, 0);
      assert.match(readFileSync(join(out, 'rouge-autolisp/rouge-autolisp.gemspec'), 'utf8'), /gem\.version = '2\.3\.4'/);
      for (const file of ['rouge-autolisp/lib/rouge/lexers/autolisp.rb', 'rouge-autolisp/lib/rouge-autolisp.rb',
        'rouge-autolisp/LICENSE', 'chroma/autolisp.xml']) assert.ok(existsSync(join(out, file)), file);
      // The DCL lexers only from the DCL header, with its tile types.
      assert.equal(existsSync(join(out, 'chroma/dcl.xml')), false);
      assert.equal(run(builtins, header, out, '2.3.4', join(root, 'src/lexers/dcl_lexer.h')).status, 0);
      const dclXml = readFileSync(join(out, 'chroma/dcl.xml'), 'utf8');
      for (const tile of ['ok_cancel_help_errtile', 'boxed_radio_row', 'dialog']) assert.match(dclXml, new RegExp(`[|(:]${tile}[|)]`), tile);
      assert.match(readFileSync(join(out, 'rouge-autolisp/lib/rouge-autolisp.rb'), 'utf8'), /^require 'rouge\/lexers\/dcl'$/m);
      assert.deepEqual(readdirSync(out).sort(), topLevel);
      assert.deepEqual(dclForms, ['dcl.codemirror.mjs', 'dcl.highlightjs.mjs', 'dcl.monarch.mjs', 'dcl.prism.mjs']);
      const dclPrism = await import(pathToFileURL(join(out, 'dcl.prism.mjs')).href);
      const dclLanguages = {};
      assert.equal(dclPrism.register({ languages: dclLanguages }), dclPrism.dcl);
      assert.deepEqual(Object.keys(dclLanguages), ['dcl']);
      const dclMonarch = await import(pathToFileURL(join(out, 'dcl.monarch.mjs')).href);
      assert.deepEqual(Object.keys(dclMonarch.language.tokenizer), ['root', 'afterColon', 'blockComment', 'string']);
      for (const form of dclForms) {
        const text = readFileSync(join(out, form), 'utf8');
        for (const tile of ['ok_cancel_help_errtile', 'boxed_radio_row', 'dialog']) assert.match(text, new RegExp(`[|(:]${tile}[|)]`), `${tile} in ${form}`);
      }
    } finally {
      rmSync(out, { recursive: true, force: true });
    }
  });

  it('refuses what it cannot use, naming the file and the cause, and writes nothing', () => {
    const work = mkdtempSync(join(tmpdir(), 'lspcolor-generate-'));
    try {
      const list = (name, text) => { const file = join(work, name); writeFileSync(file, text); return file; };
      const cases = [
        [[list('upper.txt', 'setq\nSetq\n'), header], /upper\.txt: line 2: "Setq" is not one lower-case name/],
        [[list('twice.txt', '; a comment\nsetq\n\nsetq\n'), header], /twice\.txt: line 4: "setq" is listed twice/],
        [[list('blank.txt', 'set q\n'), header], /blank\.txt: line 1: "set q" is not one lower-case name/],
        [[list('empty.txt', '; nothing\n\n'), header], /empty\.txt: no names in the list/],
        [[builtins, list('header.h', '// no prefixes\n')], /header\.h: no kBuiltinPrefixes in the header/],
        [[join(work, 'missing.txt'), header], /missing\.txt: ENOENT/],
        [[builtins, header, 'OUT', '1.0.0', list('dcl.h', '// no tiles\n')], /dcl\.h: no kDclTileTypes in the header/],
      ];
      for (const [inputs, said] of cases) {
        const out = join(work, 'out');
        const result = run(...inputs.slice(0, 2), out, ...inputs.slice(3));
        assert.equal(result.status, 1, inputs[0]);
        assert.match(result.stderr, said);
        assert.equal(existsSync(out), false, 'nothing is written');
      }
      const usage = run(builtins);
      assert.equal(usage.status, 2);
      assert.match(usage.stderr, /^usage: node generate\.mjs BUILTINS_TXT BUILTINS_H OUT_DIR \[VERSION \[DCL_H\]\]/);
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
  });
});

describe('forms/dcl_textmate.mjs', () => {
  const runDcl = (...args) => spawnSync(process.execPath, [join(here, 'forms/dcl_textmate.mjs'), ...args], { encoding: 'utf8' });
  const dclHeader = join(root, 'src/lexers/dcl_lexer.h');

  it('writes the DCL grammar with every tile type of the header, and its configuration', () => {
    const out = mkdtempSync(join(tmpdir(), 'lspcolor-generate-'));
    try {
      const result = runDcl(dclHeader, out);
      assert.equal(result.status, 0, result.stderr);
      const grammar = JSON.parse(readFileSync(join(out, 'dcl.tmLanguage.json'), 'utf8'));
      assert.equal(grammar.scopeName, 'source.dcl');
      assert.deepEqual(grammar.fileTypes, ['dcl']);
      const listed = [...readFileSync(dclHeader, 'utf8').match(/kDclTileTypes\s*=\s*\{([^}]*)\}/)[1].matchAll(/"([^"]*)"/g)]
        .map((m) => m[1]);
      const tileRule = grammar.repository.word.patterns.find((rule) => rule.name === 'support.type.tile.dcl');
      const alternatives = /^\(\?:(.*?)\)\(\?!/.exec(tileRule.match)[1].split('|');
      assert.deepEqual([...alternatives].sort(), [...listed].sort());
      assert.deepEqual(alternatives.map((a) => a.length), alternatives.map((a) => a.length).sort((a, b) => b - a));
      const configuration = JSON.parse(readFileSync(join(out, 'dcl.language-configuration.json'), 'utf8'));
      assert.deepEqual(configuration.comments, { lineComment: '//', blockComment: ['/*', '*/'] });
    } finally {
      rmSync(out, { recursive: true, force: true });
    }
  });

  it('refuses a header it cannot use, naming it and the cause, and writes nothing', () => {
    const work = mkdtempSync(join(tmpdir(), 'lspcolor-generate-'));
    try {
      const header = (name, text) => { const file = join(work, name); writeFileSync(file, text); return file; };
      const cases = [
        [header('none.h', '// no tile types\n'), /none\.h: no kDclTileTypes in the header/],
        [header('empty.h', 'kDclTileTypes = {};\n'), /empty\.h: kDclTileTypes lists no tile type/],
        [header('odd.h', 'kDclTileTypes = {"row", "a|b"};\n'), /odd\.h: "a\|b" is not a tile type's name/],
        [join(work, 'missing.h'), /missing\.h: ENOENT/],
      ];
      for (const [input, said] of cases) {
        const out = join(work, 'out');
        const result = runDcl(input, out);
        assert.equal(result.status, 1, input);
        assert.match(result.stderr, said);
        assert.equal(existsSync(out), false, 'nothing is written');
      }
      assert.equal(runDcl(dclHeader).status, 2);
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
  });
});

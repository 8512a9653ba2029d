// The VS Code extension as the target vscode_extension packed it: unpacked
// with unzip, its manifest, its files and their contents checked, and its
// grammars loaded from the unpacked folder into vscode-textmate (installed
// by npm ci in grammars), as VS Code loads them, to colour a sample. Then
// make-vsix.mjs's refusals.
//
// LSPCOLOR_VSIX names the .vsix, LSPCOLOR_VERSION the version it must
// carry, LSPCOLOR_GRAMMAR_DIR the build's grammars it must hold.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const version = process.env.LSPCOLOR_VERSION ?? '1.0.0';
const vsix = process.env.LSPCOLOR_VSIX ?? join(root, `build/editors/vscode/lspcolor-autolisp-${version}.vsix`);
const grammarDir = process.env.LSPCOLOR_GRAMMAR_DIR ?? join(root, 'build/grammars');
const engines = join(root, 'grammars/node_modules');
const require = createRequire(join(engines, 'index.js'));

const skipReason = !existsSync(vsix)
  ? `no extension at ${vsix}: run npm ci --prefix editors/vscode, then build the target vscode_extension`
  : spawnSync('unzip', ['-v']).status !== 0
    ? 'no unzip (apt-get install unzip)'
    : false;
if (skipReason) console.log(`extension suite skipped: ${skipReason}`);

/// Every file under `folder`, as paths relative to it, sorted.
function filesUnder(folder) {
  return readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => relative(folder, join(entry.parentPath ?? entry.path, entry.name)))
    .sort();
}

describe('the .vsix', { skip: skipReason }, () => {
  let unpacked;
  let extension;
  let manifest;
  before(() => {
    unpacked = mkdtempSync(join(tmpdir(), 'lspcolor-vsix-'));
    const result = spawnSync('unzip', ['-q', vsix, '-d', unpacked], { encoding: 'utf8' });
    assert.equal(result.status, 0, result.stderr);
    extension = join(unpacked, 'extension');
    manifest = JSON.parse(readFileSync(join(extension, 'package.json'), 'utf8'));
  });
  after(() => rmSync(unpacked, { recursive: true, force: true }));

  it('holds the manifest, the grammars, their configurations, the README and the licence, and nothing else', () => {
    assert.deepEqual(filesUnder(unpacked), [
      '[Content_Types].xml',
      'extension.vsixmanifest',
      'extension/LICENSE.txt',
      'extension/autolisp.language-configuration.json',
      'extension/dcl.language-configuration.json',
      'extension/package.json',
      'extension/readme.md',
      'extension/syntaxes/autolisp.tmLanguage.json',
      'extension/syntaxes/dcl.tmLanguage.json',
    ]);
    const vsixManifest = readFileSync(join(unpacked, 'extension.vsixmanifest'), 'utf8');
    assert.match(vsixManifest, new RegExp(`<Identity [^>]*Id="lspcolor-autolisp" Version="${version.replace(/\./g, '\\.')}" Publisher="lspcolor"`));
    assert.match(vsixManifest, /<License>extension\/LICENSE\.txt<\/License>/);
    assert.match(readFileSync(join(extension, 'LICENSE.txt'), 'utf8'), /^MIT License/);
    assert.equal(readFileSync(join(extension, 'readme.md'), 'utf8'), readFileSync(join(here, 'README.md'), 'utf8'));
    assert.equal(manifest.version, version);
    assert.equal(manifest.license, 'MIT');
    assert.equal(manifest.main, undefined, 'the extension runs no code');
  });

  it('contributes AutoLISP for .lsp and DCL for .dcl, each file it names there and parsed, the grammars the build\'s', () => {
    const byId = new Map(manifest.contributes.languages.map((language) => [language.id, language]));
    assert.deepEqual([...byId.keys()], ['autolisp', 'dcl']);
    assert.deepEqual(byId.get('autolisp').extensions, ['.lsp', '.mnl']);
    assert.deepEqual(byId.get('dcl').extensions, ['.dcl']);
    const built = { autolisp: ['autolisp.tmLanguage.json', 'language-configuration.json'], dcl: ['dcl.tmLanguage.json', 'dcl.language-configuration.json'] };
    for (const [id, [grammarFile, configurationFile]] of Object.entries(built)) {
      const configuration = join(extension, byId.get(id).configuration);
      assert.ok(existsSync(configuration), configuration);
      assert.deepEqual(JSON.parse(readFileSync(configuration, 'utf8')), JSON.parse(readFileSync(join(grammarDir, configurationFile), 'utf8')));
      const [grammar, ...others] = manifest.contributes.grammars.filter((entry) => entry.language === id);
      assert.deepEqual(others, [], id);
      const packaged = join(extension, grammar.path);
      assert.ok(readFileSync(packaged).equals(readFileSync(join(grammarDir, grammarFile))), `${grammar.path} is the build's ${grammarFile}`);
      assert.equal(JSON.parse(readFileSync(packaged, 'utf8')).scopeName, grammar.scopeName);
    }
    assert.deepEqual(manifest.contributes.grammars.map((entry) => entry.scopeName), ['source.autolisp', 'source.dcl']);
  });

  it('colours a sample with the grammars loaded from the unpacked folder in vscode-textmate', {
    skip: !existsSync(join(engines, 'vscode-textmate')) && 'vscode-textmate not installed (run: npm ci --prefix grammars)',
  }, async () => {
    const textmate = require('vscode-textmate');
    const oniguruma = require('vscode-oniguruma');
    const wasm = readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
    await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
    // As VS Code finds a grammar: by its scope name, in the manifest.
    const registry = new textmate.Registry({
      onigLib: Promise.resolve({
        createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
        createOnigString: (text) => new oniguruma.OnigString(text),
      }),
      loadGrammar: async (scopeName) => {
        const entry = manifest.contributes.grammars.find((grammar) => grammar.scopeName === scopeName);
        if (!entry) return null;
        const file = join(extension, entry.path);
        return textmate.parseRawGrammar(readFileSync(file, 'utf8'), file);
      },
    });
    /// The innermost scope of each token of the one-line `text`, as "text scope".
    const colour = async (scopeName, text) => {
      const grammar = await registry.loadGrammar(scopeName);
      const { tokens } = grammar.tokenizeLine(text, textmate.INITIAL);
      return tokens.map((token) => `${text.slice(token.startIndex, token.endIndex)} ${token.scopes.at(-1)}`)
        .filter((line) => !/^\s+ /.test(line));
    };
    assert.deepEqual(await colour('source.autolisp', '(defun c:Hi (/ x) (setq x 1.5) (princ "hi\\n"))'), [
      '( punctuation.section.parens.begin.autolisp', 'defun support.function.autolisp', 'c:Hi entity.name.function.autolisp',
      '( punctuation.section.parens.begin.autolisp', '/ support.function.autolisp', 'x variable.other.autolisp',
      ') punctuation.section.parens.end.autolisp', '( punctuation.section.parens.begin.autolisp', 'setq support.function.autolisp',
      'x variable.other.autolisp', '1.5 constant.numeric.float.autolisp', ') punctuation.section.parens.end.autolisp',
      '( punctuation.section.parens.begin.autolisp', 'princ support.function.autolisp', '" string.quoted.double.autolisp', 'hi string.quoted.double.autolisp',
      '\\n constant.character.escape.autolisp', '" string.quoted.double.autolisp', ') punctuation.section.parens.end.autolisp',
      ') punctuation.section.parens.end.autolisp',
    ]);
    assert.deepEqual(await colour('source.dcl', 'hi : dialog { label = "Hi"; ok_cancel; } // end'), [
      'hi entity.name.type.dcl', ': keyword.operator.colon.dcl', 'dialog support.type.tile.dcl',
      '{ punctuation.section.block.begin.dcl', 'label variable.other.dcl', '= keyword.operator.assignment.dcl',
      '" string.quoted.double.dcl', 'Hi string.quoted.double.dcl', '" string.quoted.double.dcl', '; punctuation.terminator.dcl', 'ok_cancel support.type.tile.dcl',
      '; punctuation.terminator.dcl', '} punctuation.section.block.end.dcl', '// end comment.line.double-slash.dcl',
    ]);
  });
});

describe('make-vsix.mjs', () => {
  it('refuses what it cannot use, naming the cause, and writes no .vsix', () => {
    const work = mkdtempSync(join(tmpdir(), 'lspcolor-vsix-'));
    try {
      const out = join(work, 'out.vsix');
      const cases = [
        [[join(work, 'no-grammars'), '1.0.0', out], 1, /make-vsix\.mjs: no .*no-grammars\/autolisp\.tmLanguage\.json: build the target grammars first/],
        [[grammarDir, '1.0', out], 2, /make-vsix\.mjs: "1\.0" is not a version of three numbers/],
        [[grammarDir], 2, /^usage: node make-vsix\.mjs GRAMMAR_DIR VERSION OUT\.vsix/],
      ];
      for (const [args, status, said] of cases) {
        const result = spawnSync(process.execPath, [join(here, 'make-vsix.mjs'), ...args], { encoding: 'utf8' });
        assert.equal(result.status, status, result.stderr);
        assert.match(result.stderr, said);
        assert.equal(existsSync(out), false);
      }
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
  });
});

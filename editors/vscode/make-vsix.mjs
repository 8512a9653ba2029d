// Makes the VS Code extension (.vsix) from the generated grammars, offline,
// with @vscode/vsce as `npm ci` here installs it. Run by the build (target
// `vscode_extension`); the extension holds no code, only the grammars,
// their language configurations, this folder's README and the licence.
//
//   node make-vsix.mjs GRAMMAR_DIR VERSION OUT.vsix
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');

/// The languages the extension contributes, each from the build's files:
/// its grammar (whose fileTypes are the language's extensions) and its
/// language configuration.
export const languages = [
  { id: 'autolisp', aliases: ['AutoLISP', 'autolisp', 'lsp'], grammar: 'autolisp.tmLanguage.json',
    configuration: 'language-configuration.json', packagedConfiguration: 'autolisp.language-configuration.json' },
  { id: 'dcl', aliases: ['DCL', 'dcl'], grammar: 'dcl.tmLanguage.json',
    configuration: 'dcl.language-configuration.json', packagedConfiguration: 'dcl.language-configuration.json' },
];

/// The extension's manifest for `version`, given each language's parsed
/// grammar.
export function makeManifest(version, grammars) {
  return {
    name: 'lspcolor-autolisp',
    displayName: 'AutoLISP and DCL',
    description: 'Syntax colouring for AutoLISP (.lsp) and AutoCAD dialog (.dcl) files, as lspcolor reads them',
    version,
    publisher: 'lspcolor',
    license: 'MIT',
    engines: { vscode: '^1.60.0' },
    categories: ['Programming Languages'],
    keywords: ['autolisp', 'autocad', 'lisp', 'dcl'],
    files: ['syntaxes/*.tmLanguage.json', '*.language-configuration.json', 'LICENSE', 'README.md'],
    contributes: {
      languages: languages.map((language, index) => ({
        id: language.id,
        aliases: language.aliases,
        extensions: grammars[index].fileTypes.map((type) => `.${type}`),
        configuration: `./${language.packagedConfiguration}`,
      })),
      grammars: languages.map((language, index) => ({
        language: language.id,
        scopeName: grammars[index].scopeName,
        path: `./syntaxes/${language.grammar}`,
      })),
    },
  };
}

async function main([grammarDir, version, out]) {
  if (!grammarDir || !version || !out) {
    process.stderr.write('usage: node make-vsix.mjs GRAMMAR_DIR VERSION OUT.vsix\n');
    return 2;
  }
  if (!/^\d+\.\d+\.\d+$/.test(version)) {
    process.stderr.write(`make-vsix.mjs: "${version}" is not a version of three numbers\n`);
    return 2;
  }
  const grammars = [];
  for (const language of languages) {
    for (const file of [language.grammar, language.configuration]) {
      const path = join(grammarDir, file);
      if (!existsSync(path)) {
        process.stderr.write(`make-vsix.mjs: no ${path}: build the target grammars first\n`);
        return 1;
      }
    }
    grammars.push(JSON.parse(readFileSync(join(grammarDir, language.grammar), 'utf8')));
  }
  let vsce;
  try {
    vsce = createRequire(import.meta.url)('@vscode/vsce');
  } catch {
    process.stderr.write('make-vsix.mjs: @vscode/vsce is not installed (run: npm ci --prefix editors/vscode)\n');
    return 1;
  }
  mkdirSync(dirname(resolve(out)), { recursive: true });
  const stage = mkdtempSync(join(dirname(resolve(out)), `.${basename(out)}-`));
  try {
    mkdirSync(join(stage, 'syntaxes'));
    for (const language of languages) {
      copyFileSync(join(grammarDir, language.grammar), join(stage, 'syntaxes', language.grammar));
      copyFileSync(join(grammarDir, language.configuration), join(stage, language.packagedConfiguration));
    }
    writeFileSync(join(stage, 'package.json'), `${JSON.stringify(makeManifest(version, grammars), null, 2)}\n`);
    copyFileSync(join(here, 'README.md'), join(stage, 'README.md'));
    copyFileSync(join(root, 'LICENSE'), join(stage, 'LICENSE'));
    // No dependencies, no repository to link to: nothing to ask or fetch.
    await vsce.createVSIX({ cwd: stage, packagePath: resolve(out), dependencies: false, allowMissingRepository: true });
  } finally {
    rmSync(stage, { recursive: true, force: true });
  }
  return 0;
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  process.exitCode = await main(process.argv.slice(2)).catch((error) => {
    process.stderr.write(`make-vsix.mjs: ${error.message}\n`);
    return 1;
  });
}

// This folder's languages and heuristics in Debian's github-linguist
// (classify.rb): the corpus's .lsp files must come out AutoLISP, Common
// Lisp sources (Debian's cl-* packages, read as .lsp files) Common Lisp,
// newLISP's own modules NewLisp, Clean definition modules Clean, and
// dialogs, this folder's and those the corpus's files write out, Dialog
// Control Language, each at least as often as the floor
// says; and no file Linguist gets right today may go wrong. The figures,
// today's and with the proposal, are printed.
//
// LSPCOLOR_CORPUS_DIR names the corpus (default ../../../shared/corpus),
// LSPCOLOR_TOKEN_DUMP the token dump that finds the dialogs its AutoLISP
// files write (default ../../build/lspcolor_token_dump).
import { after, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { lspFilesUnder } from '../../tests/support/corpus.mjs';
import { dialogsOfFiles } from '../../tests/support/dialogs.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const corpusDir = process.env.LSPCOLOR_CORPUS_DIR ?? resolve(root, '../shared/corpus');
const tokenDump = process.env.LSPCOLOR_TOKEN_DUMP ?? join(root, 'build/lspcolor_token_dump');

const ruby = spawnSync('ruby', ['-e', "gem 'github-linguist'"], { encoding: 'utf8' });
const skipReason = ruby.error
  ? 'no ruby (apt-get install ruby-github-linguist)'
  : ruby.status !== 0
    ? 'no github-linguist (apt-get install ruby-github-linguist)'
    : false;
if (skipReason) console.log(`linguist suite skipped: ${skipReason}`);

/// Every file under `folder` whose name `test` takes, sorted; none when
/// the folder does not exist.
function filesUnder(folder, test) {
  if (!existsSync(folder)) return [];
  return readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile() && test(entry.name))
    .map((entry) => join(entry.parentPath ?? entry.path, entry.name))
    .sort();
}

// Each group: the language its files are, the name each is classified
// under, where they come from, and the share that must come out right
// with the proposal.
// The dialogs that corpus files write out, each file's as a .dcl file of
// its own; only those that define a dialog (": dialog"), since some runs
// of strings that name "dialog" are help texts.
const dialogDir = mkdtempSync(join(tmpdir(), 'lspcolor-linguist-'));
after(() => rmSync(dialogDir, { recursive: true, force: true }));
const corpusDialogs = skipReason || !existsSync(corpusDir) || !existsSync(tokenDump) ? [] :
  dialogsOfFiles(tokenDump, lspFilesUnder(corpusDir))
    .filter(({ dialogs }) => /:[ \t]*dialog\b/.test(dialogs.toString('latin1')))
    .map(({ dialogs }, index) => {
      const file = join(dialogDir, `dialog${index}.dcl`);
      writeFileSync(file, dialogs);
      return file;
    });
const commonLisp = filesUnder('/usr/share/common-lisp/source', (name) => name.endsWith('.lisp'));
const groups = [
  { group: 'AutoLISP', language: 'AutoLISP', floor: 0.94, files: existsSync(corpusDir) ? lspFilesUnder(corpusDir) : [],
    missing: `no corpus at ${corpusDir}` },
  { group: 'Common Lisp as .lsp', language: 'Common Lisp', floor: 0.99, files: commonLisp, as: (file) => basename(file).replace(/\.lisp$/, '.lsp'),
    missing: 'no Common Lisp sources in /usr/share/common-lisp/source (apt-get install cl-alexandria cl-ppcre cl-asdf cl-babel cl-fiveam)' },
  { group: 'Common Lisp as .lisp', language: 'Common Lisp', floor: 0.99, files: commonLisp,
    missing: 'no Common Lisp sources in /usr/share/common-lisp/source (apt-get install cl-alexandria cl-ppcre cl-asdf cl-babel cl-fiveam)' },
  { group: 'NewLisp', language: 'NewLisp', floor: 1,
    files: ['/usr/share/newlisp', '/usr/share/doc/newlisp/examples'].flatMap((folder) => filesUnder(folder, (name) => name.endsWith('.lsp'))),
    missing: 'no newLISP modules in /usr/share/newlisp (apt-get install newlisp)' },
  { group: 'Clean', language: 'Clean', floor: 1, files: filesUnder(join(here, 'check/Clean'), (name) => name.endsWith('.dcl')) },
  { group: 'Dialog Control Language', language: 'Dialog Control Language', floor: 1,
    files: [join(here, 'samples/Dialog Control Language'), join(here, 'check/Dialog Control Language')]
      .flatMap((folder) => filesUnder(folder, (name) => name.endsWith('.dcl'))) },
  { group: 'Dialog Control Language (written by corpus files)', language: 'Dialog Control Language', floor: 1, files: corpusDialogs,
    missing: !existsSync(corpusDir) ? `no corpus at ${corpusDir}` : `no token dump at ${tokenDump}: build with -DLSPCOLOR_BUILD_TESTS=ON first` },
];

/// classify.rb's tally of every group that has files.
function classify(mode) {
  const list = groups.flatMap(({ group, language, files, as }) =>
    files.map((file) => [group, language, as ? as(file) : basename(file), file].join('\t')));
  const result = spawnSync('ruby', [join(here, 'classify.rb'), mode], { input: `${list.join('\n')}\n`, encoding: 'utf8', maxBuffer: 1 << 26 });
  assert.equal(result.status, 0, result.stderr);
  return JSON.parse(result.stdout);
}

describe('the languages and heuristics in github-linguist', { skip: skipReason }, () => {
  const today = skipReason ? null : classify('today');
  const proposed = skipReason ? null : classify('proposed');
  const line = (tally) => `${tally.right} of ${tally.files} (${(100 * tally.right / tally.files).toFixed(1)} %, ` +
    `${tally.by_heuristics} by the heuristics)` +
    (Object.keys(tally.as).length ? `, else ${Object.entries(tally.as).map(([language, count]) => `${language} ${count}`).join(', ')}` : '');

  for (const { group, floor, files, missing } of groups) {
    it(`classifies ${group} right at least ${100 * floor} % of the time, and none that is right today wrong`, {
      skip: files.length === 0 && (missing ?? `no files for ${group}`),
    }, () => {
      console.log(`${group}: today ${line(today[group])}; with the proposal ${line(proposed[group])}`);
      assert.equal(proposed[group].files, files.length);
      assert.ok(proposed[group].right >= floor * files.length, `${group}: ${line(proposed[group])}`);
      assert.ok(proposed[group].right >= today[group].right, `${group}: fewer right than today`);
    });
  }

  it('knows neither AutoLISP nor the dialog language today, and reads the corpus as other Lisps', {
    skip: !existsSync(corpusDir) && `no corpus at ${corpusDir}`,
  }, () => {
    assert.equal(today.AutoLISP.right, 0);
    assert.equal(today['Dialog Control Language'].right, 0);
    assert.ok((today.AutoLISP.as['Common Lisp'] ?? 0) > today.AutoLISP.files / 2);
  });
});

// The CodeMirror 6 language in CodeMirror (@codemirror/state and
// @codemirror/language, installed by `npm ci` here): an editor state of
// the text, parsed to its end, its tree highlighted by @lezer/highlight
// as a theme highlights it. The kind of each character must be the
// autolisp reading's (agreement.mjs). CodeMirror splits lines at LF, CR LF
// and a lone CR, as the test gives them.
import { copyFileSync, mkdtempSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { describeAgreement, editorLines, grammarDir, skipReasonFor } from './agreement.mjs';

const here = dirname(fileURLToPath(import.meta.url));

const skip = skipReasonFor(['@codemirror/state', '@codemirror/language', '@lezer/highlight'], ['autolisp.codemirror.mjs']);
if (skip) console.log(`grammar suite skipped: ${skip}`);

async function loadCodeMirror() {
  const { EditorState } = await import('@codemirror/state');
  const { ensureSyntaxTree } = await import('@codemirror/language');
  const { highlightTree, tagHighlighter, tags } = await import('@lezer/highlight');
  // The module imports @codemirror/language as a user's bundle resolves
  // it: from a project whose node_modules hold it (these, linked).
  const project = mkdtempSync(join(tmpdir(), 'lspcolor-codemirror-'));
  symlinkSync(join(here, 'node_modules'), join(project, 'node_modules'), 'dir');
  copyFileSync(join(grammarDir, 'autolisp.codemirror.mjs'), join(project, 'autolisp.codemirror.mjs'));
  const { autolisp } = await import(pathToFileURL(join(project, 'autolisp.codemirror.mjs')).href);
  // Each tag the language gives, as the class a theme would name: the
  // reading's kind.
  const highlighter = tagHighlighter([
    { tag: tags.keyword, class: 'keyword' },
    { tag: tags.definition(tags.variableName), class: 'definition' },
    { tag: tags.atom, class: 'constant' },
    { tag: tags.integer, class: 'number' },
    { tag: tags.float, class: 'real' },
    { tag: tags.string, class: 'string' },
    { tag: tags.escape, class: 'escape' },
    { tag: tags.lineComment, class: 'comment' },
    { tag: tags.blockComment, class: 'block-comment' },
    { tag: tags.paren, class: 'parenthesis' },
    { tag: tags.operator, class: 'operator' },
    { tag: tags.variableName, class: 'symbol' },
  ]);
  return {
    kinds: (text) => {
      const state = EditorState.create({ doc: text, extensions: [autolisp] });
      const tree = ensureSyntaxTree(state, state.doc.length, 60000);
      if (!tree) throw new Error('CodeMirror did not parse the text to its end');
      // Kinds by the document's positions, whose lines end in one "\n".
      const docKinds = new Array(state.doc.length).fill('plain');
      highlightTree(tree, highlighter, (from, to, kind) => { for (let i = from; i < to; ++i) docKinds[i] = kind; });
      const kinds = new Array(text.length).fill('plain');
      let docPos = 0;
      for (const [start, line] of editorLines(text)) {
        for (let i = 0; i < line.length; ++i) kinds[start + i] = docKinds[docPos + i];
        docPos += line.length + 1;
      }
      return kinds;
    },
    close: () => rmSync(project, { recursive: true, force: true }),
  };
}

describeAgreement({
  engine: 'the CodeMirror language in CodeMirror', load: loadCodeMirror, skip,
  loneCarriageReturn: [['comment read as plain', 1], ['comment read as symbol', 3], ['string read as plain', 1],
    ['block-comment read as plain', 1]],
  // StreamLanguage's C.MaxLineLength: a line is read no further.
  lineLimit: 10000,
});

// The DCL CodeMirror 6 language in CodeMirror (@codemirror/state and
// @codemirror/language, npm ci here): an editor state of the text, parsed
// to its end, its tree highlighted by @lezer/highlight as a theme
// highlights it. The kind of each character must be the dcl reading's
// (dcl_agreement.mjs). CodeMirror splits lines at LF, CR LF and a lone CR.
import { copyFileSync, mkdtempSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { editorLines, grammarDir, skipReasonFor } from './agreement.mjs';
import { describeDclAgreement } from './dcl_agreement.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const skip = skipReasonFor(['@codemirror/state', '@codemirror/language', '@lezer/highlight'], ['dcl.codemirror.mjs']);
if (skip) console.log(`grammar suite skipped: ${skip}`);

async function loadCodeMirror() {
  const { EditorState } = await import('@codemirror/state');
  const { ensureSyntaxTree } = await import('@codemirror/language');
  const { highlightTree, tagHighlighter, tags } = await import('@lezer/highlight');
  // The module imports @codemirror/language as a user's bundle resolves it.
  const project = mkdtempSync(join(tmpdir(), 'lspcolor-dcl-codemirror-'));
  symlinkSync(join(here, 'node_modules'), join(project, 'node_modules'), 'dir');
  copyFileSync(join(grammarDir, 'dcl.codemirror.mjs'), join(project, 'dcl.codemirror.mjs'));
  const { dcl } = await import(pathToFileURL(join(project, 'dcl.codemirror.mjs')).href);
  const highlighter = tagHighlighter([
    { tag: tags.keyword, class: 'keyword' },
    { tag: tags.definition(tags.typeName), class: 'definition' },
    { tag: tags.bool, class: 'constant' },
    { tag: tags.integer, class: 'number' },
    { tag: tags.float, class: 'real' },
    { tag: tags.string, class: 'string' },
    { tag: tags.escape, class: 'escape' },
    { tag: tags.lineComment, class: 'comment' },
    { tag: tags.blockComment, class: 'block-comment' },
    { tag: tags.brace, class: 'parenthesis' },
    { tag: tags.operator, class: 'operator' },
    { tag: tags.variableName, class: 'symbol' },
  ]);
  return {
    kinds: (text) => {
      const state = EditorState.create({ doc: text, extensions: [dcl] });
      const tree = ensureSyntaxTree(state, state.doc.length, 60000);
      if (!tree) throw new Error('CodeMirror did not parse the text to its end');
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

describeDclAgreement({ engine: 'the DCL CodeMirror language in CodeMirror', load: loadCodeMirror, skip,
  // The line ends at the CR: "a" and its ":" define nothing, the comment
  // stops, and so does the string, whose closing '"' opens one.
  loneCarriageReturn: [['comment read as plain', 1], ['comment read as symbol', 2], ['definition read as symbol', 1],
    ['operator read as string', 1], ['string read as plain', 1], ['string read as symbol', 1]],
});

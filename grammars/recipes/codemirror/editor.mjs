// A CodeMirror 6 editor of AutoLISP: bundle this file with its page
// (index.html), e.g.  npx esbuild editor.mjs --bundle --format=iife --outfile=editor.js
import { EditorView, lineNumbers } from '@codemirror/view';
import { defaultHighlightStyle, syntaxHighlighting } from '@codemirror/language';
import { autolisp } from 'lspcolor/grammars/autolisp.codemirror.mjs';

const source = document.getElementById('source');
new EditorView({
  doc: source.value,
  extensions: [lineNumbers(), autolisp, syntaxHighlighting(defaultHighlightStyle)],
  parent: document.getElementById('editor'),
});
source.remove();

// The DCL highlight.js module in highlight.js (npm ci here), registered as
// its module says, the whole text highlighted at once: the kind of each
// character must be the dcl reading's (dcl_agreement.mjs).
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { grammarDir, plainLineEnds, skipReasonFor } from './agreement.mjs';
import { describeDclAgreement } from './dcl_agreement.mjs';

const require = createRequire(import.meta.url);
const skip = skipReasonFor(['highlight.js'], ['dcl.highlightjs.mjs']);
if (skip) console.log(`grammar suite skipped: ${skip}`);

/// The kind of a highlight.js span's classes.
const hljsKinds = new Map([
  ['hljs-char escape_', 'escape'], ['hljs-string', 'string'], ['hljs-comment block_', 'block-comment'],
  ['hljs-comment', 'comment'], ['hljs-title class_', 'definition'], ['hljs-built_in', 'keyword'],
  ['hljs-keyword', 'keyword'], ['hljs-literal', 'constant'], ['hljs-number', 'number'], ['hljs-number float_', 'real'],
  ['hljs-punctuation', 'parenthesis'], ['hljs-operator', 'operator'], ['hljs-variable', 'symbol'],
]);
const entities = { '&amp;': '&', '&lt;': '<', '&gt;': '>', '&quot;': '"', '&#x27;': "'" };

/// Each character's kind in highlight.js's markup, the innermost span's.
function kindsOfMarkup(html, text) {
  const kinds = [];
  const open = ['plain'];
  for (const piece of html.split(/(<span[^>]*>|<\/span>)/)) {
    if (piece.startsWith('<span')) {
      const kind = hljsKinds.get(/class="([^"]*)"/.exec(piece)[1]);
      if (kind === undefined) throw new Error(`an unknown class in ${piece}`);
      open.push(kind);
    } else if (piece === '</span>') open.pop();
    else {
      const plain = piece.replace(/&(?:amp|lt|gt|quot|#x27);/g, (entity) => entities[entity]);
      for (let i = 0; i < plain.length; ++i) kinds.push(open[open.length - 1]);
    }
  }
  if (kinds.length !== text.length) throw new Error(`highlight.js gave ${kinds.length} characters of ${text.length}`);
  return plainLineEnds(kinds, text);
}

async function loadHighlightJs() {
  const hljs = require('highlight.js/lib/core');
  const { default: dcl } = await import(pathToFileURL(join(grammarDir, 'dcl.highlightjs.mjs')).href);
  hljs.registerLanguage('dcl', dcl);
  return { kinds: (text) => kindsOfMarkup(hljs.highlight(text, { language: 'dcl', ignoreIllegals: true }).value, text) };
}

describeDclAgreement({ engine: 'the DCL highlight.js module in highlight.js', load: loadHighlightJs, skip });

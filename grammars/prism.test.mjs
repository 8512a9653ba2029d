// The Prism definition in Prism (prismjs, installed by `npm ci` here),
// registered as its module says, the whole text tokenized at once: the
// kind of each character must be the autolisp reading's (agreement.mjs).
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { describeAgreement, grammarDir, plainLineEnds, skipReasonFor } from './agreement.mjs';

const require = createRequire(import.meta.url);
const skip = skipReasonFor(['prismjs'], ['autolisp.prism.mjs']);
if (skip) console.log(`grammar suite skipped: ${skip}`);

/// A token's kind: its type, named after the reading's kinds.
const prismKinds = new Map([
  ['block-comment', 'block-comment'], ['comment', 'comment'], ['string', 'string'], ['escape', 'escape'],
  ['definition', 'definition'], ['punctuation', 'parenthesis'], ['number', 'number'], ['real', 'real'],
  ['constant', 'constant'], ['operator', 'operator'], ['builtin', 'keyword'], ['symbol', 'symbol'],
]);

async function loadPrism() {
  const Prism = require('prismjs');
  const { register } = await import(pathToFileURL(join(grammarDir, 'autolisp.prism.mjs')).href);
  register(Prism);
  const walk = (tokens, kinds, inherited) => {
    for (const token of tokens) {
      if (typeof token === 'string') {
        for (let i = 0; i < token.length; ++i) kinds.push(inherited);
        continue;
      }
      const kind = prismKinds.get(token.type);
      if (kind === undefined) throw new Error(`an unknown token type ${token.type}`);
      if (typeof token.content === 'string') walk([token.content], kinds, kind);
      else walk(Array.isArray(token.content) ? token.content : [token.content], kinds, kind);
    }
    return kinds;
  };
  return {
    kinds: (text) => {
      const kinds = walk(Prism.tokenize(text, Prism.languages.autolisp), [], 'plain');
      if (kinds.length !== text.length) throw new Error(`Prism gave ${kinds.length} characters of ${text.length}`);
      return plainLineEnds(kinds, text);
    },
  };
}

describeAgreement({
  engine: 'the Prism definition in Prism', load: loadPrism, skip,
  commentedDefun: [['symbol read as definition', 4]],
});

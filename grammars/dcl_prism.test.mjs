// The DCL Prism definition in Prism (prismjs, npm ci here), registered as
// its module says, the whole text tokenized at once: the kind of each
// character must be the dcl reading's (dcl_agreement.mjs).
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { grammarDir, plainLineEnds, skipReasonFor } from './agreement.mjs';
import { describeDclAgreement } from './dcl_agreement.mjs';

const require = createRequire(import.meta.url);
const skip = skipReasonFor(['prismjs'], ['dcl.prism.mjs']);
if (skip) console.log(`grammar suite skipped: ${skip}`);

/// A token's kind by its type; a ":" with its surroundings is a token
/// whose own text (blanks) is plain.
const prismKinds = new Map([
  ['block-comment', 'block-comment'], ['comment', 'comment'], ['string', 'string'], ['escape', 'escape'],
  ['tile', 'plain'], ['definition', 'definition'], ['punctuation', 'parenthesis'], ['operator', 'operator'],
  ['number', 'number'], ['real', 'real'], ['attribute', 'symbol'], ['constant', 'constant'], ['keyword', 'keyword'],
  ['symbol', 'symbol'],
]);

async function loadPrism() {
  const Prism = require('prismjs');
  const { register } = await import(pathToFileURL(join(grammarDir, 'dcl.prism.mjs')).href);
  register(Prism);
  const walk = (tokens, kinds, inherited) => {
    for (const token of tokens) {
      if (typeof token === 'string') {
        for (let i = 0; i < token.length; ++i) kinds.push(inherited);
        continue;
      }
      const kind = prismKinds.get(token.type);
      if (kind === undefined) throw new Error(`an unknown token type ${token.type}`);
      walk(Array.isArray(token.content) ? token.content : [token.content], kinds, kind);
    }
    return kinds;
  };
  return {
    kinds: (text) => {
      const kinds = walk(Prism.tokenize(text, Prism.languages.dcl), [], 'plain');
      if (kinds.length !== text.length) throw new Error(`Prism gave ${kinds.length} characters of ${text.length}`);
      return plainLineEnds(kinds, text);
    },
  };
}

describeDclAgreement({ engine: 'the DCL Prism definition in Prism', load: loadPrism, skip });

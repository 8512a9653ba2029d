// The TextMate grammar in shiki (installed by `npm ci` here), as VitePress,
// Astro and other sites load it: a language of its own, each line
// tokenized by shiki's engine, the scopes of each piece explained. The
// kind of each character must be the autolisp reading's (agreement.mjs).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describeAgreement, grammarDir, kindOfScopes, skipReasonFor } from './agreement.mjs';

const skip = skipReasonFor(['shiki'], ['autolisp.tmLanguage.json']);
if (skip) console.log(`grammar suite skipped: ${skip}`);

async function loadShiki() {
  const { createHighlighter } = await import('shiki');
  const grammar = JSON.parse(readFileSync(join(grammarDir, 'autolisp.tmLanguage.json'), 'utf8'));
  const highlighter = await createHighlighter({ themes: ['github-light'], langs: [grammar] });
  return {
    kinds: (text) => {
      // Line ends are no piece of a token: they stay plain.
      const kinds = new Array(text.length).fill('plain');
      const { tokens } = highlighter.codeToTokens(text, { lang: 'autolisp', theme: 'github-light', includeExplanation: true });
      for (const line of tokens) {
        for (const token of line) {
          let at = token.offset;
          for (const piece of token.explanation) {
            const kind = kindOfScopes(piece.scopes.map((scope) => scope.scopeName));
            for (let i = 0; i < piece.content.length; ++i) kinds[at + i] = kind;
            at += piece.content.length;
          }
        }
      }
      return kinds;
    },
    close: () => highlighter.dispose(),
  };
}

describeAgreement({ engine: 'the TextMate grammar in shiki', load: loadShiki, skip });

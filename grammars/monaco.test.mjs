// The Monarch definition in the Monaco Editor's own tokenizer
// (monaco-editor, installed by `npm ci` here), in Chromium: Monaco's
// editor does not run in Node.js. The kind of each character must be the
// autolisp reading's (agreement.mjs). Monaco splits lines at LF, CR LF and
// a lone CR. Needs Chromium and playwright-core (npm ci in tests/browser).
import { browserSetup, launchBrowser } from '../tests/browser/support.mjs';
import { describeAgreement, editorLines, grammarDir, skipReasonFor, tokenDump } from './agreement.mjs';
import { openMonaco } from './monaco-page.mjs';
import { monarchTokens } from './forms/monarch.mjs';

const { browserPath, playwright, skipReason: browserSkip } = await browserSetup(tokenDump);
const skip = skipReasonFor(['monaco-editor'], ['autolisp.monarch.mjs']) || browserSkip;
if (skip) console.log(`grammar suite skipped: ${skip}`);

// The form's token of each kind, looked up the other way.
const kindOfToken = new Map(Object.entries(monarchTokens).map(([kind, token]) => [token, kind]));

async function loadMonaco() {
  const monaco = await openMonaco(playwright, () => launchBrowser(playwright, 'chromium', browserPath), grammarDir,
    { autolisp: 'autolisp.monarch.mjs' });
  return {
    kinds: async (text) => {
      const lines = await monaco.tokenTypes(text, 'autolisp');
      const kinds = new Array(text.length).fill('plain');
      for (const [index, [start, line]] of editorLines(text).entries()) {
        for (let i = 0; i < line.length; ++i) {
          const type = lines[index][i];
          if (type === '') continue;
          const kind = kindOfToken.get(type);
          if (kind === undefined) throw new Error(`an unknown token type "${type}"`);
          kinds[start + i] = kind;
        }
      }
      return kinds;
    },
    close: () => monaco.close(),
  };
}

describeAgreement({
  engine: 'the Monarch definition in the Monaco Editor', load: loadMonaco, skip,
  loneCarriageReturn: [['comment read as plain', 1], ['comment read as symbol', 3], ['string read as plain', 1],
    ['block-comment read as plain', 1]],
});

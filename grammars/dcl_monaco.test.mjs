// The DCL Monarch definition in the Monaco Editor's own tokenizer
// (monaco-editor, npm ci here), in Chromium. The kind of each character
// must be the dcl reading's (dcl_agreement.mjs). Monaco splits lines at
// LF, CR LF and a lone CR. Needs Chromium and playwright-core (npm ci in
// tests/browser).
import { browserSetup, launchBrowser } from '../tests/browser/support.mjs';
import { editorLines, grammarDir, skipReasonFor, tokenDump } from './agreement.mjs';
import { describeDclAgreement } from './dcl_agreement.mjs';
import { openMonaco } from './monaco-page.mjs';
import { dclMonarchTokens } from './forms/dcl_monarch.mjs';

const { browserPath, playwright, skipReason: browserSkip } = await browserSetup(tokenDump);
const skip = skipReasonFor(['monaco-editor'], ['dcl.monarch.mjs']) || browserSkip;
if (skip) console.log(`grammar suite skipped: ${skip}`);

const kindOfToken = new Map(Object.entries(dclMonarchTokens).map(([kind, token]) => [token, kind]));

async function loadMonaco() {
  const monaco = await openMonaco(playwright, () => launchBrowser(playwright, 'chromium', browserPath), grammarDir,
    { dcl: 'dcl.monarch.mjs' });
  return {
    kinds: async (text) => {
      const lines = await monaco.tokenTypes(text, 'dcl');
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

describeDclAgreement({ engine: 'the DCL Monarch definition in the Monaco Editor', load: loadMonaco, skip,
  // The line ends at the CR: "a" and its ":" define nothing, the comment
  // stops, and so does the string, whose closing '"' opens one.
  loneCarriageReturn: [['comment read as plain', 1], ['comment read as symbol', 2], ['definition read as symbol', 1],
    ['operator read as string', 1], ['string read as plain', 1], ['string read as symbol', 1]],
});

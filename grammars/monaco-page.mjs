// The Monaco Editor in Chromium, as a page loads it: its AMD build
// (min/vs) and a generated Monarch module, served over HTTP from this
// folder's node_modules and the grammar folder, driven by playwright-core
// (tests/browser's). The test and the benchmark both start it here.
import { createServer } from 'node:http';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const monacoDir = join(here, 'node_modules/monaco-editor/min');
const types = { '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css', '.html': 'text/html' };

const page = `<!doctype html><meta charset="utf-8"><title>Monaco</title>
<script src="/vs/loader.js"></script>
<script>
  require.config({ paths: { vs: '/vs' } });
  window.ready = new Promise((resolve, reject) => require(['vs/editor/editor.main'], resolve, reject));
</script>`;

/// Serves `routes` ({ prefix: folder }) and the page at "/"; resolves to
/// the server and its address.
function serve(routes) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (path === '/') {
      response.writeHead(200, { 'content-type': 'text/html' });
      response.end(page);
      return;
    }
    for (const [prefix, folder] of Object.entries(routes)) {
      if (!path.startsWith(prefix)) continue;
      const file = normalize(join(folder, path.slice(prefix.length)));
      if (!file.startsWith(folder) || !existsSync(file)) break;
      response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
      response.end(readFileSync(file));
      return;
    }
    response.writeHead(404);
    response.end();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

/// A Chromium page with Monaco loaded and `languages` ({ id: module file
/// in grammarDir, exporting `language` }) registered; `tokenize(text, id)`
/// gives each UTF-16 unit's token type (without the postfix) through
/// `monaco.editor.tokenize`, a list per line of Monaco's (split at LF,
/// CR LF and a lone CR).
export async function openMonaco(playwright, launch, grammarDir, languages) {
  const server = await serve({ '/vs/': join(monacoDir, 'vs'), '/grammars/': grammarDir });
  const browser = await launch();
  try {
    const tab = await browser.newPage();
    const errors = [];
    tab.on('pageerror', (error) => errors.push(error.message));
    await tab.goto(`http://127.0.0.1:${server.address().port}/`);
    await tab.evaluate(async (languages) => {
      await window.ready;
      for (const [id, file] of Object.entries(languages)) {
        const { language } = await import(`/grammars/${file}`);
        window.monaco.languages.register({ id });
        window.monaco.languages.setMonarchTokensProvider(id, language);
      }
    }, languages);
    if (errors.length) throw new Error(`the Monaco page failed: ${errors.join('; ')}`);
    return {
      tab,
      /// Each character's token type, the language's postfix taken off:
      /// a list per line (the page sends a letter per character and the
      /// letters' types, which is quicker than a string each).
      tokenTypes: async (text, id) => {
        const { names, lines } = await tab.evaluate(([text, id]) => {
          const names = [];
          const letters = new Map();
          const letterOf = (type) => {
            if (!letters.has(type)) { letters.set(type, String.fromCharCode(65 + names.length)); names.push(type); }
            return letters.get(type);
          };
          const lines = text.split(/\r\n|\r|\n/);
          const tokenized = window.monaco.editor.tokenize(text, id);
          return {
            names,
            lines: tokenized.map((tokens, index) => {
              const line = lines[index];
              let letters = '';
              tokens.forEach((token, k) => {
                const end = k + 1 < tokens.length ? tokens[k + 1].offset : line.length;
                const type = token.type.endsWith(`.${id}`) ? token.type.slice(0, -id.length - 1) : token.type;
                letters += letterOf(type).repeat(Math.max(0, end - token.offset));
              });
              return letters;
            }),
          };
        }, [text, id]);
        return lines.map((letters) => [...letters].map((letter) => names[letter.charCodeAt(0) - 65]));
      },
      close: async () => { await browser.close(); server.close(); },
    };
  } catch (error) {
    await browser.close();
    server.close();
    throw error;
  }
}

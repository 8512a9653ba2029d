// The npm package as a user gets it: `npm pack` in the WebAssembly build's
// npm/ folder, the tarball installed into a fresh project without the
// network, then used from Node.js, from a page in Chromium (and in Firefox
// where it is installed), and through markdown-it's highlight function.
// Each result must be the command's.
//
// Needs what web.test.mjs needs, npm and markdown-it. LSPCOLOR_NPM_DIR names the folder
// (default ../../build-wasm/npm).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { browserLabel, browserSetup, launchBrowser } from './support.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const program = process.env.LSPCOLOR ?? join(root, 'build/lspcolor');
const npmDir = process.env.LSPCOLOR_NPM_DIR ?? join(root, 'build-wasm/npm');
const npm = process.platform === 'win32' ? 'npm.cmd' : 'npm';

// markdown-it, or null when `npm ci` has not been run here: asked for only
// now, so that its absence is a reason to skip and not a failed import.
const MarkdownIt = await import('markdown-it').then((module) => module.default, () => null);
const { browserPath, playwright, skipReason } = await browserSetup(program, [
  [MarkdownIt, 'markdown-it not installed: run npm ci in tests/browser'],
  [existsSync(join(npmDir, 'package.json')), `no npm package folder at ${npmDir}: build the WebAssembly build first`],
]);
if (skipReason) console.log(`npm package suite skipped: ${skipReason}`);
// Firefox as well where it is installed.
const firefox = await browserSetup(program, [], 'firefox');
const browsers = [['chromium', browserPath, false], ['firefox', firefox.browserPath, firefox.skipReason]];

// The command's page for `bytes` in a file `name`, and its lines.
function commandOutput(work, name, bytes, env = {}) {
  writeFileSync(join(work, name), bytes);
  const page = execFileSync(program, [name], { cwd: work, env: { LSPCOLOR_TRACE: 'off', ...env } });
  const start = page.indexOf('<PRE>\n') + 6;
  return { page, lines: page.subarray(start, page.lastIndexOf('</PRE>\n')) };
}

const source = Buffer.from('(DEFUN c:demo (/ p) ; r\u00e9sultat\r\n  (setq p (getpoint "\\nPoint: "))\r\n  (princ "a<b>&\\"q\\"")\r\n)\r\n');

describe('the npm package, installed from its tarball', { skip: skipReason }, () => {
  let work;
  let project;

  before(() => {
    work = mkdtempSync(join(tmpdir(), 'lspcolor-npm-'));
    execFileSync(npm, ['pack', '--pack-destination', work], { cwd: npmDir, stdio: 'pipe' });
    const [tarball] = readdirSync(work).filter((file) => /^lspcolor-\d+\.\d+\.\d+\.tgz$/.test(file));
    assert.ok(tarball, 'npm pack made lspcolor-VERSION.tgz');
    project = join(work, 'project');
    mkdirSync(project);
    writeFileSync(join(project, 'package.json'), JSON.stringify({ name: 'uses-lspcolor', private: true, type: 'module' }));
    execFileSync(npm, ['install', '--offline', '--no-audit', '--no-fund', join(work, tarball)], { cwd: project, stdio: 'pipe' });
  });

  after(() => {
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it('holds the module, its API and its types', () => {
    const installed = readdirSync(join(project, 'node_modules/lspcolor')).sort();
    for (const file of ['lspcolor.js', 'converter.js', 'lspcolor.wasm', 'lspcolor.d.ts', 'README.md', 'package.json']) {
      assert.ok(installed.includes(file), `${file} in the package`);
    }
  });

  it('converts in Node.js as the command does, bytes and strings, with the settings', () => {
    writeFileSync(join(project, 'convert.mjs'), `
      import { load } from 'lspcolor';
      import { readFileSync } from 'node:fs';
      const lspcolor = await load();
      const [file, mode] = process.argv.slice(2);
      const bytes = readFileSync(file);
      const out = mode === 'page' ? lspcolor.page(bytes, { name: 'demo.lsp', charset: 'auto', keywords: 'any-case' })
        : lspcolor.lines(bytes.toString('utf8'));
      process.stdout.write(out);
    `);
    const file = join(work, 'demo.lsp');
    const withSettings = commandOutput(work, 'demo.lsp', source, { LSPCOLOR_CHARSET: 'auto', LSPCOLOR_KEYWORDS: 'any-case' });
    assert.ok(execFileSync('node', ['convert.mjs', file, 'page'], { cwd: project }).equals(withSettings.page));
    const plain = commandOutput(work, 'demo.lsp', source);
    assert.ok(execFileSync('node', ['convert.mjs', file, 'lines'], { cwd: project }).equals(plain.lines));
  });

  it('renders an autolisp block through markdown-it as the command\'s lines', async () => {
    const { load } = await import(pathToFileURL(join(project, 'node_modules/lspcolor/lspcolor.js')));
    const lspcolor = await load();
    const md = new MarkdownIt({ highlight: (code, language) => (language === 'autolisp' ? lspcolor.lines(code) : '') });
    const block = source.toString('utf8').replace(/\r\n/g, '\n');
    const html = md.render(`# A routine\n\n\`\`\`autolisp\n${block}\`\`\`\n\nAnd some text.\n`);
    const pre = /<pre><code class="language-autolisp">([\s\S]*?)<\/code><\/pre>/.exec(html);
    assert.ok(pre, html);
    assert.equal(pre[1], commandOutput(work, 'block.lsp', Buffer.from(block)).lines.toString('utf8'));
    assert.throws(() => lspcolor.page('x', { charset: 'utf 8' }), (error) => error.status === 2);
  });

  for (const [browserName, executable, skip] of browsers) {
    it(`converts in ${browserLabel(browserName)}, imported from where npm put it`, { skip }, async () => {
      const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
      const server = createServer((request, response) => {
        const path = join(project, decodeURIComponent(new URL(request.url, 'http://x').pathname));
        if (!path.startsWith(project) || !existsSync(path)) return response.writeHead(404).end();
        response.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream' }).end(readFileSync(path));
      });
      await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
      writeFileSync(join(project, 'index.html'), '<!DOCTYPE html><title>uses lspcolor</title>');
      const browser = await launchBrowser(playwright, browserName, executable);
      try {
        const tab = await browser.newPage();
        await tab.goto(`http://127.0.0.1:${server.address().port}/index.html`);
        const page = await tab.evaluate(async (base64) => {
          const { load } = await import('/node_modules/lspcolor/lspcolor.js');
          const lspcolor = await load();
          const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
          return btoa(String.fromCharCode(...lspcolor.page(bytes, { name: 'demo.lsp' })));
        }, source.toString('base64'));
        assert.ok(Buffer.from(page, 'base64').equals(commandOutput(work, 'demo.lsp', source).page));
      } finally {
        await browser.close();
        server.close();
      }
    });
  }
});

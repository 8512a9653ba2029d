// Colours the AutoLISP and DCL code blocks of a site Hugo has built, with
// lspcolor's npm package: each block the render hooks of layouts/ left
// (<pre class="lspcolor-source" data-syntax="autolisp|dcl">) becomes
// lspcolor's class markup (<pre class="lspcolor">), which lspcolor.css
// colours. Hugo cannot take a lexer from a site, so this runs after it:
//
//   hugo && node lspcolor-hugo.mjs public
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { load } from 'lspcolor';

// What Hugo's templates write for the five characters they escape, and
// numeric references.
const named = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };
const unescape = (html) => html.replace(/&(?:#(\d+)|#x([0-9a-fA-F]+)|(amp|lt|gt|quot|apos));/g,
  (_, decimal, hex, name) => (name ? named[name] : String.fromCodePoint(decimal ? Number(decimal) : parseInt(hex, 16))));
const block = /<pre class="lspcolor-source" data-syntax="(autolisp|dcl)"><code>([\s\S]*?)<\/code><\/pre>/g;

function htmlFilesUnder(folder) {
  const files = [];
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) files.push(...htmlFilesUnder(path));
    else if (entry.isFile() && entry.name.endsWith('.html')) files.push(path);
  }
  return files;
}

async function main([site]) {
  if (!site) {
    process.stderr.write('usage: node lspcolor-hugo.mjs SITE_FOLDER (the folder hugo built, public by default)\n');
    return 2;
  }
  try {
    if (!statSync(site).isDirectory()) throw new Error('not a folder');
  } catch (error) {
    process.stderr.write(`lspcolor-hugo.mjs: ${site}: ${error.code === 'ENOENT' ? 'no such folder' : error.message}\n`);
    return 1;
  }
  const lspcolor = await load();
  let blocks = 0;
  let pages = 0;
  for (const file of htmlFilesUnder(site)) {
    const html = readFileSync(file, 'utf8');
    let count = 0;
    let failure = null;
    const coloured = html.replace(block, (whole, syntax, code) => {
      try {
        const lines = lspcolor.lines(unescape(code), { syntax, markup: 'class' });
        ++count;
        return lines;
      } catch (error) {
        failure ??= error;
        return whole;
      }
    });
    if (failure) {
      process.stderr.write(`lspcolor-hugo.mjs: ${file}: a code block was not coloured: ${failure.message}\n`);
      return 1;
    }
    if (count > 0) {
      writeFileSync(file, coloured);
      blocks += count;
      pages += 1;
    }
  }
  process.stdout.write(`lspcolor-hugo.mjs: code blocks coloured: ${blocks}; pages rewritten: ${pages}\n`);
  return 0;
}

process.exitCode = await main(process.argv.slice(2));

// The real AutoLISP files of a folder, for the Node.js suites.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';

/// Every .lsp file (any letter case) under `folder`, sorted.
export function lspFilesUnder(folder) {
  const files = [];
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (entry.isFile() && /\.lsp$/i.test(entry.name)) files.push(path);
    }
  };
  walk(folder);
  return files.sort();
}

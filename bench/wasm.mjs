// The WebAssembly module's speed against the library's, both converting in
// memory, on the shapes of bench/run.sh, in one run (compare the ratio,
// not the seconds):
//   node bench/wasm.mjs [MODULE_DIR[,MODULE_DIR...]] [INPUT...]
// MODULE_DIR: the WebAssembly build's web folder (default build-wasm/web),
// or several, comma-separated, to compare builds in the same run; INPUT:
// files (default: real code, every ../shared/corpus file up to its own
// first NUL, when that folder exists; 20 MB of generated code; that code
// as one line, one comment and one unclosed string; 5 MB of empty lines;
// a million unclosed strings). Needs the tools of
// `cmake --build build --target bench_tools`. The library's time is
// bench_class_lines (lspcolor_lines_with_options, the default lines, class
// markup, and class markup with line numbers, each the median of RUNS in
// one process); the module's is
// converter.js's lines() of the same bytes with the same settings, as the
// web page and the npm package call it: bytes in, and the bytes copied
// out (`bytes`) or decoded straight from the module's memory to a string,
// as the npm package gives a string's lines (`string`; where the folder's
// converter.js has no such form, its bytes decoded, as the package did). Medians of RUNS (default 5), alternating.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const [moduleDirs = join(root, 'build-wasm/web'), ...given] = process.argv.slice(2);
const runs = Number(process.env.RUNS ?? 5);
const tools = join(root, 'build/bench');
const classLines = join(tools, 'bench_class_lines');
if (!existsSync(classLines)) throw new Error(`no ${classLines}: cmake --build build --target bench_tools`);
const work = mkdtempSync(join(tmpdir(), 'lspcolor-wasm-bench-'));

// The shapes, made as bench/run.sh makes them.
const inputs = [...given];
if (inputs.length === 0) {
  const shape = (name, bytes) => {
    writeFileSync(join(work, name), bytes);
    inputs.push(join(work, name));
    return bytes;
  };
  const corpus = resolve(root, '../shared/corpus');
  const generated = execFileSync(join(tools, 'bench_gen_lisp'), [String(20 << 20), '42'], { maxBuffer: 1 << 30 });
  let code = generated;
  if (existsSync(corpus)) {
    const files = spawnSync('find', [corpus, '-type', 'f', '-iname', '*.lsp'], { encoding: 'utf8' })
      .stdout.split('\n').filter(Boolean).sort();
    code = shape('real.lsp', execFileSync(join(tools, 'bench_prepare'), ['text', ...files], { maxBuffer: 1 << 30 }));
  }
  shape('generated.lsp', generated);
  const line = shape('code-line.lsp', execFileSync(join(tools, 'bench_prepare'), ['code-line'], { input: code, maxBuffer: 1 << 30 }));
  shape('comment.lsp', Buffer.concat([Buffer.from(';'), line]));
  shape('string.lsp', Buffer.concat([Buffer.from('"'), Buffer.from(line.toString('latin1').replaceAll('"', ''), 'latin1')]));
  shape('empty-lines.lsp', Buffer.alloc(5000000, '\n'));
  shape('unclosed-strings.lsp', Buffer.from('(princ "unclosed\r\n'.repeat(1000000)));
}

const converters = [];
for (const moduleDir of moduleDirs.split(',')) {
  const { loadConverter } = await import(pathToFileURL(join(moduleDir, 'converter.js')));
  converters.push({ moduleDir, converter: await loadConverter(readFileSync(join(moduleDir, 'lspcolor.wasm'))) });
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const settings = [['font', undefined], ['class', { markup: 'class' }], ['numbered', { markup: 'class', lineNumbers: 'on' }]];
const forms = ['bytes', 'string'];
const stringOf = new TextDecoder('utf-8', { ignoreBOM: true });

const several = converters.length > 1;
console.log(`| input | MB | markup |${several ? ' module |' : ''} library s | module bytes s | /library | module string s | /library |`);
console.log(`|---|---|---|${several ? '---|' : ''}---|---|---|---|---|`);
for (const input of inputs) {
  const text = new Uint8Array(readFileSync(input));
  // The library's medians of `runs` conversions of each, in one process
  // (warm, as the module's instance is), alternating.
  const library = execFileSync(classLines, [String(runs), input], { encoding: 'utf8' }).trim().split(' ').map(Number);
  const modules = converters.map(() => settings.map(() => forms.map(() => [])));
  for (let i = 0; i < runs; i++) {
    // Each build in turn comes first, so that none always pays for the
    // garbage the one before it left.
    converters.forEach((_, k) => {
      const c = (i + k) % converters.length;
      settings.forEach(([, options], s) => forms.forEach((form, f) => {
        const start = process.hrtime.bigint();
        const result = converters[c].converter.lines(text, options, form);
        // A converter.js without the string form gives bytes, which the
        // npm package then decoded.
        let { status } = result;
        if (form === 'string' && status === 0 && result.string === undefined) {
          try {
            stringOf.decode(result.bytes);
          } catch {
            status = -1;  // past the longest string
          }
        }
        // A string past what V8 holds in one (about 512 M characters) is refused.
        modules[c][s][f].push(status === 0 ? Number(process.hrtime.bigint() - start) / 1e9 : NaN);
      }));
    });
  }
  const mb = text.length / 1048576;
  converters.forEach(({ moduleDir }, c) => settings.forEach(([markup], s) => {
    const l = library[s];
    const [b, t] = forms.map((_, f) => median(modules[c][s][f]));
    console.log(`| ${basename(input)} | ${mb.toFixed(1)} | ${markup} |${several ? ` ${moduleDir} |` : ''} ${l.toFixed(3)} | ` +
      `${b.toFixed(3)} | ${(b / l).toFixed(2)} | ${t.toFixed(3)} | ${(t / l).toFixed(2)} |`);
  }));
}
rmSync(work, { recursive: true, force: true });

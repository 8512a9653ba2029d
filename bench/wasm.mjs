// The WebAssembly module's speed against the native program's, on the same
// inputs, in one run (compare the ratio, not the seconds):
//   node bench/wasm.mjs [PROGRAM] [MODULE_DIR[,MODULE_DIR...]] [INPUT...]
// PROGRAM: the native lspcolor (default build/lspcolor); MODULE_DIR: the
// WebAssembly build's web folder (default build-wasm/web), or several,
// comma-separated, to compare builds in the same run; INPUT: files
// (default: real code, every ../shared/corpus file up to its own first NUL,
// when that folder exists; 20 MB of generated code; the shipped example
// repeated to 20 MB; the first two need the tools of
// `cmake --build build --target bench_tools`). The native time is a whole run
// with the page to /dev/null, and again to a file (where, as for the
// module, the whole page ends up in memory); the module's time is one
// conversion in memory, as the web page makes it (bytes in, bytes out).
// Medians of 5, alternating.
import { execFileSync, spawnSync } from 'node:child_process';
import { closeSync, existsSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const [program = join(root, 'build/lspcolor'), moduleDirs = join(root, 'build-wasm/web'), ...given] =
  process.argv.slice(2);
const runs = Number(process.env.RUNS ?? 5);
const work = mkdtempSync(join(tmpdir(), 'lspcolor-wasm-bench-'));

const inputs = [...given];
if (inputs.length === 0) {
  const corpus = resolve(root, '../shared/corpus');
  const prepare = join(root, 'build/bench/bench_prepare');
  if (existsSync(corpus) && existsSync(prepare)) {
    const files = spawnSync('find', [corpus, '-type', 'f', '-iname', '*.lsp'], { encoding: 'utf8' })
      .stdout.split('\n').filter(Boolean).sort();
    const real = join(work, 'real.lsp');
    writeFileSync(real, execFileSync(prepare, ['text', ...files], { maxBuffer: 1 << 30 }));
    inputs.push(real);
  }
  const generator = join(root, 'build/bench/bench_gen_lisp');
  if (existsSync(generator)) {
    const generated = join(work, 'generated.lsp');
    writeFileSync(generated, execFileSync(generator, [String(20 << 20), '42'], { maxBuffer: 1 << 30 }));
    inputs.push(generated);
  }
  const example = readFileSync(join(root, 'examples/gridlbl.lsp'));
  const repeated = join(work, 'example-x2000.lsp');
  writeFileSync(repeated, Buffer.concat(Array(Math.ceil((20 << 20) / example.length)).fill(example)));
  inputs.push(repeated);
}

const converters = [];
for (const moduleDir of moduleDirs.split(',')) {
  const { loadConverter } = await import(pathToFileURL(join(moduleDir, 'converter.js')));
  converters.push({ moduleDir, converter: await loadConverter(readFileSync(join(moduleDir, 'lspcolor.wasm'))) });
}
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const devNull = openSync('/dev/null', 'w');
const pageFile = join(work, 'page.html');
const runNative = (input, output) => {
  const start = process.hrtime.bigint();
  const run = spawnSync(program, [input], { stdio: ['ignore', output, 'inherit'], env: { LSPCOLOR_TRACE: 'off' } });
  if (run.status !== 0) throw new Error(`${program} failed on ${input}`);
  return Number(process.hrtime.bigint() - start) / 1e9;
};

const several = converters.length > 1;
console.log(`| input | MB |${several ? ' module |' : ''} native s | native to a file s | module s | module / native | ` +
  'module / native to a file | module MB/s |');
console.log(`|---|---|${several ? '---|' : ''}---|---|---|---|---|---|`);
for (const input of inputs) {
  const text = new Uint8Array(readFileSync(input));
  const name = new TextEncoder().encode(basename(input));
  const native = [];
  const toFile = [];
  const modules = converters.map(() => []);
  for (let i = 0; i < runs; i++) {
    native.push(runNative(input, devNull));
    const file = openSync(pageFile, 'w');  // emptied, so each run writes a new file
    toFile.push(runNative(input, file));
    closeSync(file);
    // Each build in turn comes first, so that none always pays for the
    // garbage the one before it left.
    converters.forEach((_, k) => {
      const c = (i + k) % converters.length;
      const { converter } = converters[c];
      const start = process.hrtime.bigint();
      const { status } = converter.page(text, name, new Uint8Array());
      modules[c].push(Number(process.hrtime.bigint() - start) / 1e9);
      if (status !== 0) throw new Error(`the module failed on ${input}: ${status}`);
    });
  }
  const mb = text.length / 1048576;
  const n = median(native);
  const f = median(toFile);
  converters.forEach(({ moduleDir }, c) => {
    const m = median(modules[c]);
    const which = several ? ` ${moduleDir} |` : '';
    console.log(`| ${basename(input)} | ${mb.toFixed(1)} |${which} ${n.toFixed(3)} | ${f.toFixed(3)} | ${m.toFixed(3)} | ` +
      `${(m / n).toFixed(2)} | ${(m / f).toFixed(2)} | ${(mb / m).toFixed(1)} |`);
  });
}
rmSync(work, { recursive: true, force: true });

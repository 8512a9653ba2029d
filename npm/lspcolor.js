// lspcolor for JavaScript: AutoLISP source as a syntax-coloured HTML page,
// or just its highlighted lines, byte for byte what the lspcolor command
// writes. The converter is WebAssembly (lspcolor.wasm beside this file);
// it runs in Node.js 18 and later and in browsers, with no bundler.
import { LSPCOLOR_INVALID_ARGUMENT, LSPCOLOR_OK, LSPCOLOR_TOO_LARGE, loadConverter } from './converter.js';

// The module's bytes: from disk in Node.js, fetched beside this file in a
// browser.
async function moduleBytes() {
  const url = new URL('./lspcolor.wasm', import.meta.url);
  const failed = (why, cause) => new Error(`lspcolor: ${url} could not be loaded (${why})`, { cause });
  if (url.protocol === 'file:' && typeof process !== 'undefined' && process.versions?.node) {
    const { readFile } = await import('node:fs/promises');
    return readFile(url).catch((error) => { throw failed(error.message, error); });
  }
  const response = await fetch(url).catch((error) => { throw failed(error.message, error); });
  if (!response.ok) throw failed(`HTTP ${response.status}`);
  return response.arrayBuffer();
}

const reasons = {
  [LSPCOLOR_INVALID_ARGUMENT]: 'an option it cannot use (a charset that is not a plain label, keywords not "exact" or "any-case")',
  [LSPCOLOR_TOO_LARGE]: 'a page too large for the memory the converter may have',
};

function wrap(converter) {
  const encoder = new TextEncoder();
  // A byte-order mark at the start of the lines is text, as it is in bytes.
  const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
  const bytesOf = (source) => (typeof source === 'string' ? encoder.encode(source) : source);
  const result = (source, { status, bytes }) => {
    if (status !== LSPCOLOR_OK) {
      const error = new Error(`lspcolor: ${reasons[status] ?? 'out of memory'} (status ${status})`);
      error.status = status;
      throw error;
    }
    return typeof source === 'string' ? decoder.decode(bytes) : bytes;
  };
  return {
    version: converter.version,
    page(source, { name = '', background = '', charset = '', keywords = 'exact' } = {}) {
      const converted = converter.page(bytesOf(source), encoder.encode(name), encoder.encode(background),
        { charset, keywords });
      return result(source, converted);
    },
    lines(source, { keywords = 'exact' } = {}) {
      return result(source, converter.lines(bytesOf(source), { keywords }));
    },
  };
}

let loading = null;

/// Loads the converter (once; later calls give the same one). Resolves to
/// { version, page, lines }, whose functions are synchronous. A load that
/// failed is not kept, so the next call tries again.
export function load() {
  loading ??= moduleBytes().then(loadConverter).then(wrap).catch((error) => {
    loading = null;
    throw error;
  });
  return loading;
}

// lspcolor for JavaScript: AutoLISP source as a syntax-coloured HTML page,
// or just its highlighted lines, byte for byte what the lspcolor command
// writes. The converter is WebAssembly (lspcolor.wasm beside this file);
// it runs in Node.js 18 and later and in browsers, with no bundler.
import { LSPCOLOR_INVALID_ARGUMENT, LSPCOLOR_INVALID_TEXT, LSPCOLOR_OK, LSPCOLOR_TOO_LARGE, loadConverter } from './converter.js';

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

// Why a conversion to `result` ('a page', 'the lines', 'the tokens')
// failed, by its status beyond a setting refused.
const reasons = {
  [LSPCOLOR_TOO_LARGE]: (result) => `${result} might not fit in the memory the converter may have`,
};

// Throws a TypeError naming the argument unless `value` is a string.
function checkString(value, argument) {
  if (typeof value !== 'string') throw new TypeError(`lspcolor: ${argument} must be a string, not ${value === null ? 'null' : typeof value}`);
}

// The tokens with their byte offsets in `source`'s UTF-8 turned into
// UTF-16 offsets in the string, so that source.slice(start, end) is each
// token's text. A string's UTF-8 is well-formed, so no offset falls inside
// a character.
function inCodeUnits(source, tokens) {
  let unit = 0;
  let byte = 0;
  const unitAt = (offset) => {
    while (byte < offset) {
      const point = source.codePointAt(unit);
      byte += point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;  // a lone surrogate: U+FFFD, 3
      unit += point > 0xFFFF ? 2 : 1;
    }
    return unit;
  };
  return tokens.map((token) => ({ ...token, start: unitAt(token.start), end: unitAt(token.end) }));
}

function wrap(converter) {
  const encoder = new TextEncoder();
  // A byte-order mark at the start of the lines is text, as it is in bytes.
  const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
  const bytesOf = (source) => {
    if (typeof source === 'string') return encoder.encode(source);
    if (source instanceof Uint8Array) return source;
    throw new TypeError(`lspcolor: source must be a string or a Uint8Array, not ${source === null ? 'null' : typeof source}`);
  };
  const checked = ({ status, problem }, result) => {
    if (status === LSPCOLOR_INVALID_ARGUMENT) {
      const error = new RangeError(`lspcolor: ${problem ?? 'an option it cannot use'}`);
      error.status = status;
      throw error;
    }
    if (status === LSPCOLOR_INVALID_TEXT) {
      const error = new Error(`lspcolor: ${problem}`);
      error.status = status;
      throw error;
    }
    if (status !== LSPCOLOR_OK) {
      const error = new Error(`lspcolor: ${reasons[status]?.(result) ?? 'out of memory'} (status ${status})`);
      error.status = status;
      throw error;
    }
  };
  const result = (source, converted, what) => {
    checked(converted, what);
    return typeof source === 'string' ? decoder.decode(converted.bytes) : converted.bytes;
  };
  // The page's own arguments apart; the rest are the converter's settings,
  // which it checks.
  const pageArguments = (options = {}) => {
    if (options === null || typeof options !== 'object') return { settings: options };
    const { name = '', background = '', ...settings } = options;
    checkString(name, 'options.name');
    checkString(background, 'options.background');
    return { name: encoder.encode(name), background: encoder.encode(background), settings };
  };
  return {
    version: converter.version,
    page(source, options) {
      const { name, background, settings } = pageArguments(options);
      return result(source, converter.page(bytesOf(source), name ?? new Uint8Array(), background ?? new Uint8Array(), settings),
        'a page');
    },
    lines(source, options) {
      return result(source, converter.lines(bytesOf(source), options), 'the lines');
    },
    tokens(source, options) {
      const converted = converter.tokens(bytesOf(source), options);
      checked(converted, 'the tokens');
      return typeof source === 'string' ? inCodeUnits(source, converted.tokens) : converted.tokens;
    },
  };
}

let loading = null;

/// Loads the converter (once; later calls give the same one). Resolves to
/// { version, page, lines, tokens }, whose functions are synchronous. A load that
/// failed is not kept, so the next call tries again.
export function load() {
  loading ??= moduleBytes().then(loadConverter).then(wrap).catch((error) => {
    loading = null;
    throw error;
  });
  return loading;
}

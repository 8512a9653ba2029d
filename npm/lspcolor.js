// lspcolor for JavaScript: AutoLISP source as a syntax-coloured HTML page,
// or just its highlighted lines, byte for byte what the lspcolor command
// writes. The converter is WebAssembly (lspcolor.wasm beside this file);
// it runs in Node.js 18 and later and in browsers, with no bundler.
import { TOKEN_KINDS, checkBytes, checkOptions, describe, loadConverter, tokenObject } from './converter.js';

// The module's bytes: from disk in Node.js, fetched beside this file in a
// browser.
async function moduleBytes(url) {
  const failed = (why, cause) => new Error(`lspcolor: ${url} could not be loaded (${why})`, { cause });
  if (url.protocol === 'file:' && typeof process !== 'undefined' && process.versions?.node) {
    const { readFile } = await import('node:fs/promises');
    return readFile(url).catch((error) => { throw failed(error.message, error); });
  }
  const response = await fetch(url).catch((error) => { throw failed(error.message, error); });
  if (!response.ok) throw failed(`HTTP ${response.status}`);
  return response.arrayBuffer();
}

// The converter from the module's bytes; bytes that are no module, or not
// lspcolor's, are named as the file they came from.
async function converterFrom(url, bytes) {
  try {
    return await loadConverter(bytes);
  } catch (error) {
    throw new Error(`lspcolor: ${url} is damaged or is not lspcolor's module; install the package again ` +
      `(${error.message.replace(/^lspcolor: /, '')})`, { cause: error });
  }
}

// About what one token object ({ kind, start, end }) and its place in the
// array cost of the JavaScript heap, rounded up (measured: 56 to 70 bytes
// in Node.js 20).
const HEAP_BYTES_PER_TOKEN = 80;

// The heap the token objects may take: half of what is left of the
// JavaScript heap where the host says (Node.js, Chromium), else a fixed
// quarter of a GiB, which every host's heap holds.
async function tokenHeapRoom() {
  if (typeof process !== 'undefined' && process.versions?.node) {
    const { getHeapStatistics } = await import('node:v8');
    return () => {
      const { heap_size_limit: limit, used_heap_size: used } = getHeapStatistics();
      return (limit - used) / 2;
    };
  }
  return () => {
    const memory = globalThis.performance?.memory;
    return memory?.jsHeapSizeLimit ? (memory.jsHeapSizeLimit - memory.usedJSHeapSize) / 2 : 256 << 20;
  };
}

// The tokens' arrays with their byte offsets in `source`'s UTF-8 turned
// into UTF-16 offsets in the string, in place, so that
// source.slice(start, end) is each token's text. A string's UTF-8 is
// well-formed, so no offset falls inside a character.
function inCodeUnits(source, starts, ends) {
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
  for (let i = 0; i < starts.length; i++) {
    starts[i] = unitAt(starts[i]);
    ends[i] = unitAt(ends[i]);
  }
}

function wrap(converter, heapRoom) {
  const { statuses } = converter;
  const encoder = new TextEncoder();
  const bytesOf = (source) => {
    if (typeof source === 'string') return encoder.encode(source);
    checkBytes(source, 'source', 'a string or a Uint8Array');
    return source;
  };
  const failure = (ErrorType, message, status) => Object.assign(new ErrorType(`lspcolor: ${message}`), { status });
  // Why a conversion to `result` ('a page', 'the lines', 'the tokens')
  // failed, by its status beyond a setting refused.
  const checked = ({ status, problem }, result) => {
    if (status === statuses.invalidArgument) throw failure(RangeError, problem ?? 'an option it cannot use', status);
    if (status === statuses.invalidText) throw failure(Error, problem, status);
    if (status === statuses.tooLarge) {
      throw failure(Error, `${result} might not fit in the memory the converter may have (status ${status})`, status);
    }
    if (status !== statuses.ok) throw failure(Error, `out of memory (status ${status})`, status);
  };
  // A string's result is a string, decoded where the module wrote it.
  const formOf = (source) => (typeof source === 'string' ? 'string' : 'bytes');
  // The page's own arguments apart; the rest are the converter's settings,
  // which it checks.
  const pageArguments = (options) => {
    checkOptions(options);
    const { name = '', background = '', ...settings } = options ?? {};
    for (const [value, argument] of [[name, 'options.name'], [background, 'options.background']]) {
      if (typeof value !== 'string') throw new TypeError(`lspcolor: ${argument} must be a string, not ${describe(value)}`);
    }
    return { name: encoder.encode(name), background: encoder.encode(background), settings };
  };
  // The tokens' arrays, their offsets in the source's own units; past
  // `mostTokens` a refusal that says what they would cost as objects.
  const tokenArrays = (source, options, mostTokens = Infinity) => {
    const arrays = converter.tokenArrays(bytesOf(source), options, mostTokens);
    if (arrays.status === statuses.tooLarge && arrays.count !== undefined) {
      const megabytes = (bytes) => Math.ceil(bytes / 1048576);
      throw failure(Error, `the tokens (${arrays.count}) would take about ${megabytes(arrays.count * HEAP_BYTES_PER_TOKEN)} MB ` +
        `of this JavaScript heap as objects, more than the ${megabytes(mostTokens * HEAP_BYTES_PER_TOKEN)} MB they may ` +
        `have: use tokenArrays(), which holds each in 13 bytes beside the heap (status ${arrays.status})`, arrays.status);
    }
    checked(arrays, 'the tokens');
    const { starts, ends, kinds, depths } = arrays;
    if (typeof source === 'string') inCodeUnits(source, starts, ends);
    return { starts, ends, kinds, depths };
  };
  return {
    version: converter.version,
    tokenKinds: TOKEN_KINDS,
    page(source, options) {
      const { name, background, settings } = pageArguments(options);
      const page = converter.page(bytesOf(source), name, background, settings, formOf(source));
      checked(page, 'a page');
      // A string is Unicode: its page is UTF-8, and a page that declared
      // another set would be read as that set.
      if (typeof source === 'string' && page.declared !== null && !converter.isUtf8Label(page.declared)) {
        throw failure(RangeError, `options.charset is ${JSON.stringify(settings.charset)}, which a page of a string ` +
          'cannot declare: a string is Unicode, and its page is UTF-8 (charset "utf-8", "auto" or none); ' +
          'to declare another character set, pass the text\'s bytes as a Uint8Array', statuses.invalidArgument);
      }
      return page.string ?? page.bytes;
    },
    lines(source, options) {
      const lines = converter.lines(bytesOf(source), options, formOf(source));
      checked(lines, 'the lines');
      return lines.string ?? lines.bytes;
    },
    tokenArrays: (source, options) => tokenArrays(source, options),
    tokens(source, options) {
      const { starts, ends, kinds, depths } = tokenArrays(source, options, Math.floor(heapRoom() / HEAP_BYTES_PER_TOKEN));
      const tokens = new Array(kinds.length);  // at its length at once: an array that grew would be copied
      for (let i = 0; i < kinds.length; i++) tokens[i] = tokenObject(kinds[i], starts[i], ends[i], depths[i]);
      return tokens;
    },
  };
}

let loading = null;

/// Loads the converter (once; later calls give the same one). Resolves to
/// { version, tokenKinds, page, lines, tokens, tokenArrays }, whose
/// functions are synchronous. A load that failed is not kept, so the next
/// call tries again.
export function load() {
  const url = new URL('./lspcolor.wasm', import.meta.url);
  loading ??= Promise.all([moduleBytes(url).then((bytes) => converterFrom(url, bytes)), tokenHeapRoom()])
    .then(([converter, heapRoom]) => wrap(converter, heapRoom))
    .catch((error) => {
      loading = null;
      throw error;
    });
  return loading;
}

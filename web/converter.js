// lspcolor's converter for JavaScript: lspcolor.wasm (the command line's
// converter compiled to WebAssembly) behind two functions, for browsers,
// workers and Node.js alike. Bytes in, bytes out: nothing is decoded, so
// 8-bit code pages survive as they do on the command line.

export const LSPCOLOR_OK = 0;
export const LSPCOLOR_OUT_OF_MEMORY = 1;
export const LSPCOLOR_INVALID_ARGUMENT = 2;
export const LSPCOLOR_TOO_LARGE = 3;

// An instance whose memory has grown past this is let go after its call,
// so that a very large file leaves no large memory behind. Below it the
// instance is kept warm: all it allocated is freed after each call, and
// each page's memory is asked for anew, so what a file can have does not
// depend on the files before it.
const KEEP_MEMORY_UP_TO = 512 << 20;

// The module imports a few WASI calls that a conversion never makes (the C
// library links them in); each answers "not supported" (ENOSYS).
function wasiStubs(module) {
  const stubs = {};
  for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== 'function') continue;
    stubs[from] ??= {};
    stubs[from][name] = name === 'proc_exit' ? (code) => { throw new Error(`lspcolor.wasm ended (${code})`); } : () => 52;
  }
  return stubs;
}

/// The text as the converter takes it: `bytes` up to their first NUL, so
/// nothing after it is copied in.
export const upToNul = (bytes) => {
  const nul = bytes.indexOf(0);
  return nul < 0 ? bytes : bytes.subarray(0, nul);
};

/// Compiles lspcolor.wasm from its bytes. Returns { version, page, lines,
/// isCharsetSetting, largestPage }: page(text, name, background, options)
/// and lines(text, options) take Uint8Arrays and return { status, bytes },
/// bytes a Uint8Array on status LSPCOLOR_OK. A status that is not OK leaves
/// the converter as good as new. `options` (all optional) are the settings
/// for publishing:
///   charset: '' (no declaration, the default), 'auto' ('utf-8' when the
///            text is valid UTF-8) or a label such as 'windows-1252';
///            anything else is LSPCOLOR_INVALID_ARGUMENT
///   keywords: 'exact' (the default) or 'any-case' (built-in names in any
///            letter case)
/// isCharsetSetting(value) is true for a charset the conversions take, as
/// it stands; largestPage is the most bytes a page can have (past it:
/// LSPCOLOR_TOO_LARGE), so no text longer than that converts.
export async function loadConverter(wasmBytes) {
  const module = await WebAssembly.compile(wasmBytes);
  const imports = wasiStubs(module);
  let current = null;  // the exports of the instance in use; null: a fresh one at the next call
  const instance = () => {
    if (current === null) {
      current = new WebAssembly.Instance(module, imports).exports;
      current._initialize?.();
    }
    return current;
  };

  // The core's rule, asked with the setting's own bytes (a NUL in it
  // included, which the options' C string would cut).
  const isCharsetSetting = (value) => {
    const bytes = new TextEncoder().encode(String(value));
    if (bytes.length === 0) return true;
    const api = instance();
    const at = api.lspcolor_alloc(bytes.length) >>> 0;
    if (at === 0) return false;
    new Uint8Array(api.memory.buffer).set(bytes, at);
    const usable = api.lspcolor_is_charset_setting(at, bytes.length) !== 0;
    api.lspcolor_free(at);
    return usable;
  };

  const call = (convert, inputs, options = {}) => {
    if (options.keywords !== undefined && !['exact', 'any-case'].includes(options.keywords)) {
      return { status: LSPCOLOR_INVALID_ARGUMENT };
    }
    if (options.charset && !isCharsetSetting(options.charset)) return { status: LSPCOLOR_INVALID_ARGUMENT };
    const api = instance();
    const memory = () => new Uint8Array(api.memory.buffer);
    const placed = [];
    const blocks = [];  // everything else placed, freed after the call
    let result = 0;
    let broken = false;
    // Copies bytes into the module's memory: their address, 0 for none, -1
    // when the module has no memory for them.
    const place = (bytes) => {
      if (bytes.length === 0) return 0;
      const at = api.lspcolor_alloc(bytes.length) >>> 0;  // past 2 GiB: negative
      if (at === 0) return -1;
      memory().set(bytes, at);
      return at;
    };
    try {
      for (const bytes of inputs) {
        const at = place(bytes);
        if (at < 0) return { status: LSPCOLOR_OUT_OF_MEMORY };
        placed.push(at);
      }
      // lspcolor_options as wasm32 lays it out: size, charset, keywords_any_case.
      const charset = options.charset ? place(new TextEncoder().encode(`${options.charset}\0`)) : 0;
      if (charset < 0) return { status: LSPCOLOR_OUT_OF_MEMORY };
      if (charset !== 0) blocks.push(charset);
      const settings = api.lspcolor_alloc(12) >>> 0;
      if (settings === 0) return { status: LSPCOLOR_OUT_OF_MEMORY };
      blocks.push(settings);
      const fields = new DataView(api.memory.buffer, settings, 12);
      fields.setUint32(0, 12, true);
      fields.setUint32(4, charset, true);
      fields.setInt32(8, options.keywords === 'any-case' ? 1 : 0, true);
      result = api.lspcolor_alloc(8) >>> 0;  // the result pointer and its length
      if (result === 0) return { status: LSPCOLOR_OUT_OF_MEMORY };
      const args = inputs.flatMap((bytes, i) => [placed[i], bytes.length]);
      const status = api[convert](...args, settings, result, result + 4);
      if (status !== LSPCOLOR_OK) return { status };
      const view = new DataView(api.memory.buffer);
      const at = view.getUint32(result, true);
      const length = view.getUint32(result + 4, true);
      const bytes = memory().slice(at, at + length);
      api.lspcolor_free(at);
      return { status, bytes };
    } catch {
      // A trap inside the module, or a result too large for this
      // JavaScript heap: this instance is not used again.
      broken = true;
      return { status: LSPCOLOR_OUT_OF_MEMORY };
    } finally {
      if (broken || api.memory.buffer.byteLength > KEEP_MEMORY_UP_TO) {
        current = null;
      } else {
        for (const at of [...placed, ...blocks]) if (at !== 0) api.lspcolor_free(at);
        if (result !== 0) api.lspcolor_free(result);
      }
    }
  };

  const api = instance();
  const versionAt = api.lspcolor_version() >>> 0;
  const bytes = new Uint8Array(api.memory.buffer);
  const version = new TextDecoder().decode(bytes.subarray(versionAt, bytes.indexOf(0, versionAt)));
  return {
    version,
    isCharsetSetting,
    largestPage: api.lspcolor_largest_page() >>> 0,
    page: (text, name, background, options) =>
      call('lspcolor_page_with_options', [upToNul(text), name, background], options),
    lines: (text, options) => call('lspcolor_lines_with_options', [upToNul(text)], options),
  };
}

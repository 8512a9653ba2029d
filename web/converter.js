// lspcolor's converter for JavaScript: lspcolor.wasm (the command line's
// converter compiled to WebAssembly) behind two functions, for browsers,
// workers and Node.js alike. Bytes in, bytes out: nothing is decoded, so
// 8-bit code pages survive as they do on the command line.

export const LSPCOLOR_OK = 0;
export const LSPCOLOR_OUT_OF_MEMORY = 1;
export const LSPCOLOR_TOO_LARGE = 3;

// An instance whose memory has grown past this is let go after its call,
// so that a large file leaves no large memory behind and what the next
// file can have does not depend on the one before.
const KEEP_MEMORY_UP_TO = 64 << 20;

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

// The text ends at its first NUL byte, so nothing after it is copied in.
const upToNul = (bytes) => {
  const nul = bytes.indexOf(0);
  return nul < 0 ? bytes : bytes.subarray(0, nul);
};

/// Compiles lspcolor.wasm from its bytes. Returns { version, page, lines }:
/// page(text, name, background) and lines(text) take Uint8Arrays and
/// return { status, bytes }, bytes a Uint8Array on status LSPCOLOR_OK.
/// A status that is not OK leaves the converter as good as new.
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

  const call = (convert, inputs) => {
    const api = instance();
    const memory = () => new Uint8Array(api.memory.buffer);
    const placed = [];
    let result = 0;
    let broken = false;
    try {
      // Each input copied into the module's memory; 0 for an empty one.
      for (const bytes of inputs) {
        const at = bytes.length === 0 ? 0 : api.lspcolor_alloc(bytes.length) >>> 0;  // past 2 GiB: negative
        if (bytes.length > 0 && at === 0) return { status: LSPCOLOR_OUT_OF_MEMORY };
        if (at !== 0) memory().set(bytes, at);
        placed.push(at);
      }
      result = api.lspcolor_alloc(8) >>> 0;  // the result pointer and its length
      if (result === 0) return { status: LSPCOLOR_OUT_OF_MEMORY };
      const args = inputs.flatMap((bytes, i) => [placed[i], bytes.length]);
      const status = api[convert](...args, result, result + 4);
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
        for (const at of placed) if (at !== 0) api.lspcolor_free(at);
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
    page: (text, name, background) => call('lspcolor_page', [upToNul(text), name, background]),
    lines: (text) => call('lspcolor_lines', [upToNul(text)]),
  };
}

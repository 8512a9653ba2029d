// lspcolor's converter for JavaScript: lspcolor.wasm (the command line's
// converter compiled to WebAssembly) behind two functions, for browsers,
// workers and Node.js alike. Bytes in, bytes out: no 8-bit text is
// decoded, so code pages survive as they do on the command line.

export const LSPCOLOR_OK = 0;
export const LSPCOLOR_OUT_OF_MEMORY = 1;
export const LSPCOLOR_INVALID_ARGUMENT = 2;
export const LSPCOLOR_TOO_LARGE = 3;
export const LSPCOLOR_INVALID_TEXT = 4;

/// The token kinds by their number in lspcolor.h (LSPCOLOR_TOKEN_*), as
/// the module names them (lspcolor_token_kind_name): loading a module that
/// names them otherwise fails. The classic reading gives the first eight;
/// the autolisp reading (syntax: 'autolisp') the finer ones too.
export const TOKEN_KINDS = Object.freeze(['plain', 'keyword', 'hash', 'comment', 'string', 'number', 'operator',
  'line-end', 'constant', 'definition', 'parenthesis', 'escape', 'real', 'block-comment', 'symbol']);

const PARENTHESIS = TOKEN_KINDS.indexOf('parenthesis');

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

/// The text of bytes that are not UTF-16 as the converter takes it: `bytes`
/// up to their first NUL, so nothing after it is copied in.
export const upToNul = (bytes) => {
  const nul = bytes.indexOf(0);
  return nul < 0 ? bytes : bytes.subarray(0, nul);
};

// What a value is, for a message: "a string", "null", "an array"...
function describe(value) {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'an array';
  const type = typeof value;
  if (type === 'undefined') return 'undefined';
  return /^[aeiou]/.test(type) ? `an ${type}` : `a ${type}`;
}

const isBytes = (value) => value instanceof Uint8Array || Object.prototype.toString.call(value) === '[object Uint8Array]';

// Throws a TypeError naming the argument unless `value` is bytes.
function checkBytes(value, argument) {
  if (!isBytes(value)) throw new TypeError(`lspcolor: ${argument} must be a Uint8Array, not ${describe(value)}`);
}

// A NUL-ended string of the module's memory at `at`.
function cString(api, at) {
  const bytes = new Uint8Array(api.memory.buffer);
  return new TextDecoder().decode(bytes.subarray(at, bytes.indexOf(0, at)));
}

/// Compiles lspcolor.wasm from its bytes, or takes it compiled (a
/// WebAssembly.Module, as a page hands it to its worker). Returns
/// { version, settings, page, lines, tokens, isCharsetSetting, refusal,
/// isUtf8, isUtf16, largestPage }:
/// page(text, name, background, options) and lines(text, options) take
/// Uint8Arrays and return { status, bytes }, bytes a Uint8Array on status
/// LSPCOLOR_OK; a page also has `declared`, the character set it declares
/// (null for none). tokens(text, options) returns { status, tokens }, the
/// tokens an array of { kind, start, end }: a name of TOKEN_KINDS and the
/// byte offsets of the token in `text` (as lspcolor_tokens gives them: in
/// order up to the first NUL, merged per line in the classic reading, each
/// line end its own); a parenthesis has its `depth` too (1 for the
/// outermost list, 0 for a ")" that closes none).
/// A status that is not OK leaves the converter as good as new. `options`
/// (all optional) are the settings for publishing, named as the module
/// names them (`settings`), each a string:
///   charset: '' (no declaration, the default), 'auto' in any case ('utf-8'
///            when the text is valid UTF-8) or a label of the WHATWG
///            Encoding Standard such as 'windows-1252'; with one, a name
///            and background beyond ASCII are written as letters (as
///            references on a page that does not declare UTF-8)
///   keywords: 'exact' (the default) or 'any-case' (built-in names in any
///            letter case)
///   blockComments: 'off' (the default) or 'on' (";|" opens a comment that
///            runs to the next "|;", over line ends)
///   markup: 'font' (the default page) or 'class' (a span with a class
///            per kind in <pre class="lspcolor"><code>; the page an HTML5
///            document with lspcolor.css inline)
///   palette: 'auto' (the default), 'light', 'dark' or 'classic': the
///            pre's palette class (class markup only)
///   lineNumbers: 'off' (the default) or 'on': each line a span with the
///            anchor L<number> and its number's link (class markup only)
/// A value the module refuses, or one the other settings rule out (a
/// palette or line numbers without class markup), is
/// LSPCOLOR_INVALID_ARGUMENT, with `problem` saying which and why. An argument of the wrong type, or an option that
/// is no setting, throws a TypeError or a RangeError that names it.
/// isCharsetSetting(value) is true for a charset the conversions take, as
/// it stands; refusal(name, value) is null when the setting `name` takes
/// `value`, else the module's words for why not ("neither exact nor
/// any-case"); isUtf8(bytes) is the module's judgement of valid UTF-8 (the
/// one 'auto' declares by); isUtf16(bytes) whether it reads them as UTF-16 (a
/// byte-order mark first), which it converts to UTF-8 and declares so; a
/// UTF-16 text that is broken is LSPCOLOR_INVALID_TEXT, with `problem`
/// saying why; largestPage is the most bytes a page can have
/// (past it: LSPCOLOR_TOO_LARGE), so no text longer than that converts.
/// Tokens of UTF-16 count their offsets in the UTF-8 it is converted to.
export async function loadConverter(wasm) {
  const encoder = new TextEncoder();
  const module = wasm instanceof WebAssembly.Module ? wasm : await WebAssembly.compile(wasm);
  const imports = wasiStubs(module);
  let current = null;  // the exports of the instance in use; null: a fresh one at the next call
  const instance = () => {
    if (current === null) {
      current = new WebAssembly.Instance(module, imports).exports;
      current._initialize?.();
    }
    return current;
  };

  const first = instance();
  const settings = Array.from({ length: first.lspcolor_setting_count() >>> 0 }, (_, i) => ({
    name: cString(first, first.lspcolor_setting_name(i) >>> 0),
    refusal: cString(first, first.lspcolor_setting_refusal(i) >>> 0),
  }));
  const settingNames = settings.map(({ name }) => name);
  const kindNames = Array.from({ length: first.lspcolor_token_kind_count() >>> 0 },
    (_, i) => cString(first, first.lspcolor_token_kind_name(i) >>> 0));
  if (kindNames.join() !== TOKEN_KINDS.join()) {
    throw new Error(`lspcolor: the module names its token kinds ${kindNames.join(', ')}, not as this converter does: ` +
      'a lspcolor.wasm of another version');
  }
  // An lspcolor_token in the module's memory, as the module lays it out:
  // each field a 32-bit word.
  const token = {
    size: first.lspcolor_token_size() >>> 0,
    start: first.lspcolor_token_start_offset() >>> 0,
    length: first.lspcolor_token_length_offset() >>> 0,
    kind: first.lspcolor_token_kind_offset() >>> 0,
  };

  // The options as [setting, value] pairs. Throws for anything but an
  // object of string settings (undefined leaves one at its default).
  const settingPairs = (options) => {
    if (options === undefined) return [];
    if (options === null || typeof options !== 'object' || Array.isArray(options)) {
      throw new TypeError(`lspcolor: options must be an object, not ${describe(options)}`);
    }
    const pairs = [];
    for (const [key, value] of Object.entries(options)) {
      const setting = settings.find(({ name }) => name === key);
      if (setting === undefined) {
        throw new RangeError(`lspcolor: options.${key} is not a setting (the settings are ${settingNames.join(', ')})`);
      }
      if (value === undefined) continue;
      if (typeof value !== 'string') throw new TypeError(`lspcolor: options.${key} must be a string, not ${describe(value)}`);
      pairs.push([setting, value]);
    }
    return pairs;
  };

  // Runs `use` with the module's exports and a way to copy bytes in; all
  // that was placed is freed after it. A trap, or a result too large for
  // this JavaScript heap, is LSPCOLOR_OUT_OF_MEMORY and lets the instance
  // go.
  const withModule = (use) => {
    const api = instance();
    const blocks = [];
    let broken = false;
    // Copies bytes into the module's memory: their address, 0 for none, -1
    // when the module has no memory for them.
    const place = (bytes) => {
      if (bytes.length === 0) return 0;
      const at = api.lspcolor_alloc(bytes.length) >>> 0;  // past 2 GiB: negative
      if (at === 0) return -1;
      blocks.push(at);
      new Uint8Array(api.memory.buffer).set(bytes, at);
      return at;
    };
    const room = (size) => {
      const at = api.lspcolor_alloc(size) >>> 0;
      if (at !== 0) blocks.push(at);
      return at;
    };
    try {
      return use(api, place, room);
    } catch {
      broken = true;
      return { status: LSPCOLOR_OUT_OF_MEMORY };
    } finally {
      if (broken || api.memory.buffer.byteLength > KEEP_MEMORY_UP_TO) {
        current = null;
      } else {
        for (const at of blocks) api.lspcolor_free(at);
      }
    }
  };

  // The module's options value for `pairs`: { status, at } (`at` the
  // value to free, 0 for none), with `problem` for the first it refuses.
  const moduleOptions = (api, place, room, pairs) => {
    const at = api.lspcolor_options_new() >>> 0;
    if (at === 0) return { status: LSPCOLOR_OUT_OF_MEMORY, at };
    for (const [{ name, refusal }, value] of pairs) {
      const nameBytes = encoder.encode(name);
      const valueBytes = encoder.encode(value);
      const nameAt = place(nameBytes);
      const valueAt = place(valueBytes);
      if (nameAt < 0 || valueAt < 0) return { status: LSPCOLOR_OUT_OF_MEMORY, at };
      const status = api.lspcolor_options_set(at, nameAt, nameBytes.length, valueAt, valueBytes.length);
      if (status !== LSPCOLOR_OK) {
        return { status, at, problem: `options.${name} is ${JSON.stringify(value)}, which is ${refusal}` };
      }
    }
    // The settings together, by the module's one rule between them.
    const outs = room(8);
    if (outs === 0) return { status: LSPCOLOR_OUT_OF_MEMORY, at };
    const conflicting = api.lspcolor_options_conflict(at, outs, outs + 4);
    if (conflicting >= 0) {
      const view = new DataView(api.memory.buffer);
      const { name } = settings[conflicting];
      const needs = settings[view.getUint32(outs, true)].name;
      const needed = cString(api, view.getUint32(outs + 4, true));
      const value = pairs.find(([setting]) => setting.name === name)[1];
      return {
        status: LSPCOLOR_INVALID_ARGUMENT, at,
        problem: `options.${name} is ${JSON.stringify(value)}, which needs options.${needs} ${JSON.stringify(needed)}`,
      };
    }
    return { status: LSPCOLOR_OK, at };
  };

  const call = (convert, inputs, options) => {
    const pairs = settingPairs(options);
    return withModule((api, place, room) => {
      const placed = [];
      for (const bytes of inputs) {
        const at = place(bytes);
        if (at < 0) return { status: LSPCOLOR_OUT_OF_MEMORY };
        placed.push(at);
      }
      const made = moduleOptions(api, place, room, pairs);
      try {
        if (made.status !== LSPCOLOR_OK) return made.problem ? { status: made.status, problem: made.problem } : { status: made.status };
        // The result's pointer and length, then (for a page) the declared
        // label's: 32-bit each, as the module's out arguments.
        const result = room(16);
        if (result === 0) return { status: LSPCOLOR_OUT_OF_MEMORY };
        const args = inputs.flatMap((bytes, i) => [placed[i], bytes.length]);
        const outs = convert === 'page' ? [result, result + 4, result + 8, result + 12] : [result, result + 4];
        const status = convert === 'page' ? api.lspcolor_page_with_settings(...args, made.at, ...outs)
          : convert === 'tokens' ? api.lspcolor_tokens_with_settings(...args, made.at, ...outs)
          : api.lspcolor_lines_with_settings(...args, made.at, ...outs);
        if (status === LSPCOLOR_INVALID_TEXT) {
          return { status, problem: `text ${cString(api, api.lspcolor_text_problem(placed[0], inputs[0].length) >>> 0)}` };
        }
        if (status !== LSPCOLOR_OK) return { status };
        const view = new DataView(api.memory.buffer);
        const at = view.getUint32(result, true);
        const length = view.getUint32(result + 4, true);
        if (convert === 'tokens') {
          const tokens = Array.from({ length }, (_, i) => {
            const base = at + i * token.size;
            const start = view.getUint32(base + token.start, true);
            const end = start + view.getUint32(base + token.length, true);
            // A parenthesis has its depth above the kind's low 8 bits.
            const kind = view.getInt32(base + token.kind, true);
            return kind > 0xFF ? { kind: TOKEN_KINDS[kind & 0xFF], start, end, depth: kind >>> 8 }
              : kind === PARENTHESIS ? { kind: TOKEN_KINDS[kind], start, end, depth: 0 }
              : { kind: TOKEN_KINDS[kind], start, end };
          });
          api.lspcolor_free(at);
          return { status, tokens };
        }
        const bytes = new Uint8Array(api.memory.buffer).slice(at, at + length);
        api.lspcolor_free(at);
        if (convert !== 'page') return { status, bytes };
        const labelAt = view.getUint32(result + 8, true);
        const labelLength = view.getUint32(result + 12, true);
        const declared = labelLength === 0 ? null
          : new TextDecoder().decode(new Uint8Array(api.memory.buffer, labelAt, labelLength));
        return { status, bytes, declared };
      } finally {
        if (made.at) api.lspcolor_free(made.at);
      }
    });
  };

  // Whether the setting `name` takes `value`, asked of the module with the
  // value's own bytes (a NUL in it included).
  const takes = (name, value) => withModule((api, place, room) => {
    const made = moduleOptions(api, place, room, [[settings.find((setting) => setting.name === name), value]]);
    if (made.at) api.lspcolor_free(made.at);
    return made.status === LSPCOLOR_OK;
  }) === true;

  const refusal = (name, value) => {
    const setting = settings.find((candidate) => candidate.name === name);
    if (setting === undefined) throw new RangeError(`lspcolor: ${name} is not a setting (the settings are ${settingNames.join(', ')})`);
    return takes(name, String(value)) ? null : setting.refusal;
  };

  const isUtf8 = (bytes) => {
    checkBytes(bytes, 'bytes');
    return withModule((api, place) => {
      const at = place(bytes);
      return at >= 0 && api.lspcolor_is_valid_utf8(at, bytes.length) !== 0;
    }) === true;
  };

  // Whether the module reads `bytes` as UTF-16; it looks at the mark alone,
  // so only that much is copied in.
  const isUtf16 = (bytes) => {
    checkBytes(bytes, 'bytes');
    const mark = bytes.subarray(0, 2);
    return withModule((api, place) => {
      const at = place(mark);
      return at >= 0 && api.lspcolor_starts_as_utf16(at, mark.length) !== 0;
    }) === true;
  };

  // The bytes the module converts: UTF-16 whole (its end is its first
  // U+0000, which the module finds), anything else only up to its first NUL,
  // so that nothing after it is copied in.
  const textOf = (bytes) => (isUtf16(bytes) ? bytes : upToNul(bytes));

  const versionAt = first.lspcolor_version() >>> 0;
  return {
    version: cString(first, versionAt),
    settings: settingNames,
    isCharsetSetting: (value) => takes('charset', String(value)),
    refusal,
    isUtf8,
    isUtf16,
    largestPage: first.lspcolor_largest_page() >>> 0,
    page: (text, name, background, options) => {
      checkBytes(text, 'text');
      checkBytes(name, 'name');
      checkBytes(background, 'background');
      return call('page', [textOf(text), name, background], options);
    },
    lines: (text, options) => {
      checkBytes(text, 'text');
      return call('lines', [textOf(text)], options);
    },
    tokens: (text, options) => {
      checkBytes(text, 'text');
      return call('tokens', [textOf(text)], options);
    },
  };
}

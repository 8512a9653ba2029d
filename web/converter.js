// lspcolor's converter for JavaScript: lspcolor.wasm (the command line's
// converter compiled to WebAssembly) behind two functions, for browsers,
// workers and Node.js alike. Bytes in, bytes out: no 8-bit text is
// decoded, so code pages survive as they do on the command line.

/// The token kinds by their number in lspcolor.h (LSPCOLOR_TOKEN_*), as
/// the module names them (lspcolor_token_kind_name): loading a module that
/// names them otherwise fails. The classic reading gives the first eight;
/// the autolisp reading (syntax: 'autolisp') the finer ones too.
export const TOKEN_KINDS = Object.freeze(['plain', 'keyword', 'hash', 'comment', 'string', 'number', 'operator',
  'line-end', 'constant', 'definition', 'parenthesis', 'escape', 'real', 'block-comment', 'symbol']);

/// A token object of `kind` (an index into TOKEN_KINDS): a parenthesis has
/// its depth too.
export function tokenObject(kind, start, end, depth) {
  return kind === PARENTHESIS ? { kind: TOKEN_KINDS[kind], start, end, depth } : { kind: TOKEN_KINDS[kind], start, end };
}

const PARENTHESIS = TOKEN_KINDS.indexOf('parenthesis');

// An instance that may have written to more of its memory than this is
// let go after its call, so that a very large file leaves no large memory
// behind. Below it the instance is kept warm: all it allocated is freed
// after each call, and each page's memory is asked for anew, so what a file
// can have does not depend on the files before it. What counts is memory
// written, not memory grown: a conversion first takes room for the longest
// page its text can make (class markup: dozens of times the text), of which
// only the page's own length is ever written, and the rest is no memory
// the system gives until it is. Judged by its size, an instance was let go
// after every class markup page of a text past about 12 MB, and the next
// call paid for a fresh one and every page of memory it wrote anew, which
// took longer than converting.
const KEEP_MEMORY_UP_TO = 512 << 20;

// The most of its memory a call may have written: the heap is empty
// between calls, so each call's blocks start where the last one's did, and
// all a call writes lies within what it copied in and what it made. The
// bytes copied in count 2.5 times (a UTF-16 text is decoded to UTF-8 of at
// most 1.5 times its bytes), a result as the conversion says (wrote, in
// withModule), and a little besides (the line being written, the keyword
// table).
const mostWritten = (placed, made) => 2.5 * placed + made + (1 << 20);

// The functions of lspcolor.wasm this file calls: a module without them is
// some other module.
const requiredExports = ['memory', 'lspcolor_alloc', 'lspcolor_free', 'lspcolor_version', 'lspcolor_largest_page',
  'lspcolor_setting_count', 'lspcolor_setting_name', 'lspcolor_setting_refusal', 'lspcolor_options_new',
  'lspcolor_options_set', 'lspcolor_options_conflict', 'lspcolor_page_with_settings', 'lspcolor_lines_with_settings',
  'lspcolor_tokens_with_settings', 'lspcolor_is_valid_utf8', 'lspcolor_starts_as_utf16', 'lspcolor_text_problem',
  'lspcolor_token_size', 'lspcolor_token_start_offset', 'lspcolor_token_length_offset', 'lspcolor_token_kind_offset',
  'lspcolor_status_ok', 'lspcolor_status_out_of_memory', 'lspcolor_status_invalid_argument', 'lspcolor_status_too_large',
  'lspcolor_status_invalid_text', 'lspcolor_is_utf8_label'];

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

// The name of a typed array's kind ('Uint8Array'), read from the array
// itself by the getter every realm's typed arrays share the behaviour of;
// undefined for anything else. No instanceof: a Uint8Array made in another
// realm (an iframe, Node's vm, a test runner's context) is bytes too.
const typedArrayName = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Uint8Array.prototype), Symbol.toStringTag).get;

/// Whether `value` is a Uint8Array (a Buffer too), of any realm.
export const isBytes = (value) => typedArrayName.call(value) === 'Uint8Array';

// Whether a plain object: with no prototype or one that has none itself
// (Object.prototype of any realm). A Map, an array, a class instance or an
// object that inherits its properties is not.
function isPlainObject(value) {
  if (value === null || typeof value !== 'object') return false;
  const prototype = Object.getPrototypeOf(value);
  return prototype === null || Object.getPrototypeOf(prototype) === null;
}

// What a value is, for a message: "a string", "null", "an array"...
export function describe(value) {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'an array';
  const type = typeof value;
  if (type === 'undefined') return 'undefined';
  if (type === 'object') {
    // By its constructor's name: a toStringTag can be anything.
    const kind = typedArrayName.call(value) ?? (typeof value.constructor === 'function' ? value.constructor.name : 'Object');
    if (kind !== 'Object' && kind !== '') return /^[AEIO]/.test(kind) ? `an ${kind}` : `a ${kind}`;  // a Map, a Uint8Array, an ArrayBuffer
    if (!isPlainObject(value)) return 'an object that inherits from another';
  }
  return /^[aeiou]/.test(type) ? `an ${type}` : `a ${type}`;
}

/// The one rule for an options value, in every function: undefined (every
/// setting at its default) or a plain object whose own enumerable
/// properties are the settings. Throws a TypeError for anything else.
export function checkOptions(options) {
  if (options !== undefined && !isPlainObject(options)) {
    throw new TypeError(`lspcolor: options must be a plain object of settings (its own properties), not ${describe(options)}`);
  }
}

// Whether the buffer under `bytes` was detached (transferred to a worker,
// or by ArrayBuffer.prototype.transfer): such an array reads as empty, and
// no view of that buffer can be made.
function isDetached(bytes) {
  if (bytes.length !== 0) return false;
  try {
    new Uint8Array(bytes.buffer, 0, 0);
    return false;
  } catch {
    return true;
  }
}

/// Throws a TypeError naming the argument unless `value` is bytes that are
/// still there; `expected` says what it may be.
export function checkBytes(value, argument, expected = 'a Uint8Array') {
  if (!isBytes(value)) throw new TypeError(`lspcolor: ${argument} must be ${expected}, not ${describe(value)}`);
  if (isDetached(value)) {
    throw new TypeError(`lspcolor: ${argument} is a Uint8Array whose buffer was detached (transferred to a worker ` +
      'or to another buffer), so its bytes are no longer there: pass the bytes where they now are');
  }
}

// A NUL-ended string of the module's memory at `at`.
function cString(api, at) {
  const bytes = new Uint8Array(api.memory.buffer);
  return new TextDecoder().decode(bytes.subarray(at, bytes.indexOf(0, at)));
}

/// Compiles lspcolor.wasm from its bytes, or takes it compiled (a
/// WebAssembly.Module, as a page hands it to its worker). Returns
/// { version, statuses, settings, page, lines, tokens, tokenArrays,
/// isCharsetSetting, refusal, isUtf8, isUtf16, isUtf8Label, largestPage }.
/// statuses are the library's numbers by name: { ok, outOfMemory,
/// invalidArgument, tooLarge, invalidText }.
/// page(text, name, background, options, form) and lines(text, options,
/// form) take Uint8Arrays and return { status, bytes }, bytes a Uint8Array
/// on statuses.ok (with `form` 'string': { status, string }, the result
/// decoded from UTF-8 straight out of the module's memory, a byte-order
/// mark kept); a page also has `declared`, the character set it declares
/// (null for none). tokenArrays(text, options) returns { status, starts,
/// ends, kinds, depths }: per token its byte offsets in `text` (Uint32Arrays),
/// its kind (a Uint8Array of indexes into TOKEN_KINDS) and a parenthesis's
/// depth (a Uint32Array: 1 for the outermost list, 0 for a ")" that closes
/// none and for every other token), as lspcolor_tokens
/// gives them: in order up to the first NUL, merged per line, each line end
/// its own; past `mostTokens` (a third argument, optional) no arrays are
/// made: { status: statuses.tooLarge, count }. tokens(text, options) returns { status, tokens }, the same
/// tokens as an array of { kind, start, end }, kind a name of TOKEN_KINDS, a
/// parenthesis with its `depth` too.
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
/// statuses.invalidArgument, with `problem` saying which and why. An argument of the wrong type, or an option that
/// is no setting, throws a TypeError or a RangeError that names it.
/// isCharsetSetting(value) is true for a charset the conversions take, as
/// it stands; refusal(name, value) is null when the setting `name` takes
/// `value`, else the module's words for why not ("neither exact nor
/// any-case"); isUtf8(bytes) is the module's judgement of valid UTF-8 (the
/// one 'auto' declares by); isUtf16(bytes) whether it reads them as UTF-16 (a
/// byte-order mark first), which it converts to UTF-8 and declares so; a
/// UTF-16 text that is broken is statuses.invalidText, with `problem`
/// saying why; isUtf8Label(label) whether a charset label stands for UTF-8;
/// largestPage is the most bytes a page can have (past it:
/// statuses.tooLarge), so no text longer than that converts. Bytes that are
/// not a WebAssembly module throw its CompileError; a module that is not
/// lspcolor's (without its functions) an Error that says so.
/// Tokens of UTF-16 count their offsets in the UTF-8 it is converted to.
export async function loadConverter(wasm) {
  const encoder = new TextEncoder();
  const module = wasm instanceof WebAssembly.Module ? wasm : await WebAssembly.compile(wasm);
  const exported = new Set(WebAssembly.Module.exports(module).map(({ name }) => name));
  const missing = requiredExports.filter((name) => !exported.has(name));
  if (missing.length > 0) {
    throw new Error(`lspcolor: the WebAssembly module is not lspcolor's (it has no ${missing.join(', ')})`);
  }
  const imports = wasiStubs(module);
  let current = null;  // the exports of the instance in use; null: a fresh one at the next call
  let written = 0;  // the most of its memory the instance in use may have written (mostWritten)
  const instance = () => {
    if (current === null) {
      current = new WebAssembly.Instance(module, imports).exports;
      current._initialize?.();
    }
    return current;
  };

  const first = instance();
  const statuses = Object.freeze({
    ok: first.lspcolor_status_ok(),
    outOfMemory: first.lspcolor_status_out_of_memory(),
    invalidArgument: first.lspcolor_status_invalid_argument(),
    tooLarge: first.lspcolor_status_too_large(),
    invalidText: first.lspcolor_status_invalid_text(),
  });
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
    checkOptions(options);
    if (options === undefined) return [];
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
  // this JavaScript heap, is statuses.outOfMemory and lets the instance
  // go.
  // `use` says how long a conversion's result is with wrote(bytes), or
  // wrote(null) when it failed and what it wrote is not known (then all the
  // memory the instance has may have been written).
  const withModule = (use) => {
    const api = instance();
    const blocks = [];
    let broken = false;
    let placed = 0;
    let madeBytes = 0;
    let unknown = false;
    // Copies bytes into the module's memory: their address, 0 for none, -1
    // when the module has no memory for them.
    const place = (bytes) => {
      if (bytes.length === 0) return 0;
      const at = api.lspcolor_alloc(bytes.length) >>> 0;  // past 2 GiB: negative
      if (at === 0) return -1;
      blocks.push(at);
      new Uint8Array(api.memory.buffer).set(bytes, at);
      placed += bytes.length;
      return at;
    };
    const room = (size) => {
      const at = api.lspcolor_alloc(size) >>> 0;
      if (at !== 0) blocks.push(at);
      return at;
    };
    const wrote = (bytes) => {
      if (bytes === null) unknown = true;
      else madeBytes += bytes;
    };
    try {
      return use(api, place, room, wrote);
    } catch {
      broken = true;
      return { status: statuses.outOfMemory };
    } finally {
      const size = api.memory.buffer.byteLength;
      written = Math.max(written, unknown ? size : Math.min(size, mostWritten(placed, madeBytes)));
      if (broken || written > KEEP_MEMORY_UP_TO) {
        current = null;
        written = 0;
      } else {
        for (const at of blocks) api.lspcolor_free(at);
      }
    }
  };

  // The module's options value for `pairs`: { status, at } (`at` the
  // value to free, 0 for none), with `problem` for the first it refuses.
  const moduleOptions = (api, place, room, pairs) => {
    const at = api.lspcolor_options_new() >>> 0;
    if (at === 0) return { status: statuses.outOfMemory, at };
    for (const [{ name, refusal }, value] of pairs) {
      const nameBytes = encoder.encode(name);
      const valueBytes = encoder.encode(value);
      const nameAt = place(nameBytes);
      const valueAt = place(valueBytes);
      if (nameAt < 0 || valueAt < 0) return { status: statuses.outOfMemory, at };
      const status = api.lspcolor_options_set(at, nameAt, nameBytes.length, valueAt, valueBytes.length);
      if (status !== statuses.ok) {
        return { status, at, problem: `options.${name} is ${JSON.stringify(value)}, which is ${refusal}` };
      }
    }
    // The settings together, by the module's one rule between them.
    const outs = room(8);
    if (outs === 0) return { status: statuses.outOfMemory, at };
    const conflicting = api.lspcolor_options_conflict(at, outs, outs + 4);
    if (conflicting >= 0) {
      const view = new DataView(api.memory.buffer);
      const { name } = settings[conflicting];
      const needs = settings[view.getUint32(outs, true)].name;
      const needed = cString(api, view.getUint32(outs + 4, true));
      const value = pairs.find(([setting]) => setting.name === name)[1];
      return {
        status: statuses.invalidArgument, at,
        problem: `options.${name} is ${JSON.stringify(value)}, which needs options.${needs} ${JSON.stringify(needed)}`,
      };
    }
    return { status: statuses.ok, at };
  };

  // The UTF-8 of a result, as a string, read where the module wrote it.
  const utf8 = new TextDecoder('utf-8', { ignoreBOM: true });

  // Converts `inputs` (placed in the module's memory) to `convert`'s result:
  // for a page or lines, bytes copied out (or, in `form` 'string', decoded
  // from where they lie); for tokens, their arrays.
  const call = (convert, inputs, options, form = 'bytes', mostTokens = Infinity) => {
    const pairs = settingPairs(options);
    return withModule((api, place, room, wrote) => {
      const placed = [];
      for (const bytes of inputs) {
        const at = place(bytes);
        if (at < 0) return { status: statuses.outOfMemory };
        placed.push(at);
      }
      const made = moduleOptions(api, place, room, pairs);
      try {
        if (made.status !== statuses.ok) return made.problem ? { status: made.status, problem: made.problem } : { status: made.status };
        // The result's pointer and length, then (for a page) the declared
        // label's: 32-bit each, as the module's out arguments.
        const result = room(16);
        if (result === 0) return { status: statuses.outOfMemory };
        const args = inputs.flatMap((bytes, i) => [placed[i], bytes.length]);
        const outs = convert === 'page' ? [result, result + 4, result + 8, result + 12] : [result, result + 4];
        const status = convert === 'page' ? api.lspcolor_page_with_settings(...args, made.at, ...outs)
          : convert === 'tokens' ? api.lspcolor_tokens_with_settings(...args, made.at, ...outs)
          : api.lspcolor_lines_with_settings(...args, made.at, ...outs);
        if (status === statuses.invalidText) {
          return { status, problem: `text ${cString(api, api.lspcolor_text_problem(placed[0], inputs[0].length) >>> 0)}` };
        }
        if (status !== statuses.ok) {
          // Refused up front (too large) or stopped part way (out of memory).
          wrote(null);
          return { status };
        }
        const view = new DataView(api.memory.buffer);
        const at = view.getUint32(result, true);
        const length = view.getUint32(result + 4, true);
        // A page or lines are written once, front to back; a tokens' array,
        // grown by realloc as it fills, may have been copied on the way, and
        // the whole of it counts three times.
        wrote(convert === 'tokens' ? 3 * length * token.size : length);
        try {
          if (convert === 'tokens') {
            return length > mostTokens ? { status: statuses.tooLarge, count: length } : { status, ...tokenArraysAt(api, at, length) };
          }
          const written = new Uint8Array(api.memory.buffer, at, length);
          const converted = form === 'string' ? { status, string: utf8.decode(written) } : { status, bytes: written.slice() };
          if (convert !== 'page') return converted;
          const labelAt = view.getUint32(result + 8, true);
          const labelLength = view.getUint32(result + 12, true);
          converted.declared = labelLength === 0 ? null
            : new TextDecoder().decode(new Uint8Array(api.memory.buffer, labelAt, labelLength));
          return converted;
        } finally {
          api.lspcolor_free(at);
        }
      } finally {
        if (made.at) api.lspcolor_free(made.at);
      }
    });
  };

  // The `count` tokens of the module's array at `at` as three arrays: each
  // field is read as a 32-bit word, in one pass.
  const tokenArraysAt = (api, at, count) => {
    const starts = new Uint32Array(count);
    const ends = new Uint32Array(count);
    const kinds = new Uint8Array(count);
    const depths = new Uint32Array(count);
    const words = new Int32Array(api.memory.buffer);
    const stride = token.size / 4;
    let start = at / 4 + token.start / 4;
    let length = at / 4 + token.length / 4;
    let kind = at / 4 + token.kind / 4;
    for (let i = 0; i < count; i++, start += stride, length += stride, kind += stride) {
      starts[i] = words[start];
      ends[i] = words[start] + words[length];
      // A parenthesis has its depth above the kind's low 8 bits.
      kinds[i] = words[kind] & 0xFF;
      depths[i] = words[kind] >>> 8;
    }
    return { starts, ends, kinds, depths };
  };

  // Whether the setting `name` takes `value`, asked of the module with the
  // value's own bytes (a NUL in it included).
  const takes = (name, value) => withModule((api, place, room) => {
    const made = moduleOptions(api, place, room, [[settings.find((setting) => setting.name === name), value]]);
    if (made.at) api.lspcolor_free(made.at);
    return made.status === statuses.ok;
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

  // Whether a charset label stands for UTF-8, asked with the label's bytes.
  const isUtf8Label = (label) => withModule((api, place) => {
    const bytes = encoder.encode(String(label));
    const at = place(bytes);
    return at >= 0 && api.lspcolor_is_utf8_label(at, bytes.length) !== 0;
  }) === true;

  const versionAt = first.lspcolor_version() >>> 0;
  return {
    version: cString(first, versionAt),
    statuses,
    settings: settingNames,
    isCharsetSetting: (value) => takes('charset', String(value)),
    refusal,
    isUtf8,
    isUtf16,
    isUtf8Label,
    largestPage: first.lspcolor_largest_page() >>> 0,
    page: (text, name, background, options, form) => {
      checkBytes(text, 'text');
      checkBytes(name, 'name');
      checkBytes(background, 'background');
      return call('page', [textOf(text), name, background], options, form);
    },
    lines: (text, options, form) => {
      checkBytes(text, 'text');
      return call('lines', [textOf(text)], options, form);
    },
    tokenArrays: (text, options, mostTokens) => {
      checkBytes(text, 'text');
      return call('tokens', [textOf(text)], options, 'bytes', mostTokens);
    },
    tokens: (text, options) => {
      checkBytes(text, 'text');
      const { status, problem, starts, ends, kinds, depths } = call('tokens', [textOf(text)], options);
      if (status !== statuses.ok) return problem === undefined ? { status } : { status, problem };
      return { status, tokens: Array.from(kinds, (kind, i) => tokenObject(kind, starts[i], ends[i], depths[i])) };
    },
  };
}

// The page's converter: the worker, and the module it converts with. The
// module arrives once; conversions asked for before then wait for it, and
// if it never comes, each is told why. The page compiles it once and hands
// the compiled module to the worker; its own instance of it answers the
// checks made before converting (a setting, the largest page) at once,
// while the worker may be busy with a large file.
import { loadConverter } from './converter.js';
import { moduleBytes, startWorker } from './served.js';

/// Why the module could not be had, as a person reads it.
function describeLoadFailure(error) {
  if (error instanceof WebAssembly.CompileError) {
    return 'lspcolor.wasm is damaged: it is not a module this browser can run';
  }
  return error.message;
}

/// Starts the worker and loads the module. Returns { ready, convert }:
/// `ready` settles once, with the page's instance of the converter (for
/// refusal, isUtf16 and largestPage) or with the reason, a phrase, why
/// nothing can be converted; convert(bytes, name, settings) answers
/// { page, declared, utf8 } (bytes, the character set the page declares or
/// null, whether the text is UTF-8), { status, problem } or { error } when
/// the module is there.
export function startConversions() {
  const worker = startWorker();
  const pending = new Map();
  let nextId = 1;
  let stopped = null;  // why the worker can't convert, once it can't

  const ready = moduleBytes().then(async (bytes) => {
    const module = await WebAssembly.compile(bytes);
    const converter = await loadConverter(module);
    worker.postMessage({ module });
    return converter;
  }).catch((error) => {
    throw describeLoadFailure(error);
  });
  ready.catch(() => {});  // each use says it

  const answer = (id, result) => {
    const done = pending.get(id);
    pending.delete(id);
    done?.(result);
  };
  worker.onmessage = ({ data }) => answer(data.id, data);
  worker.onerror = (event) => {
    event.preventDefault();
    stopped = 'the converter could not be started';
    for (const id of [...pending.keys()]) answer(id, { error: stopped });
  };

  // The bytes are copied, so that the entry keeps them for a later setting.
  const convert = async (bytes, name, settings) => {
    try {
      await ready;
    } catch (reason) {
      return { error: reason };
    }
    if (stopped) return { error: stopped };
    return new Promise((resolve) => {
      const id = nextId++;
      pending.set(id, resolve);
      const text = bytes.slice().buffer;
      worker.postMessage({ id, text, name, background: new TextEncoder().encode(settings.background),
        options: settings.options }, [text]);
    });
  };
  return { ready, convert };
}

// The converting side of the web page, in a Web Worker so that a large
// file never freezes the page. { module } brings the module, compiled by
// the page, once; each { id, text, name, background, options } (bytes, and
// the settings as loadConverter takes them) is answered with
// { id, page, declared, utf8 } (bytes, the character set the page declares
// or null, and whether the text is UTF-8 by the module's judgement),
// { id, status, problem } (problem: what a refused setting was) or
// { id, error }, once the module is there, whatever the
// order the messages came in.
import { loadConverter, upToNul } from './converter.js';

let arrived;
const converter = new Promise((resolve) => { arrived = resolve; });

self.onmessage = async ({ data }) => {
  if ('module' in data) {
    arrived(loadConverter(data.module));
    return;
  }
  const { id, text, name, background, options } = data;
  try {
    const loaded = await converter;
    const bytes = new Uint8Array(text);
    const converted = loaded.page(bytes, name, background, options);
    if (converted.status === loaded.statuses.ok) {
      const page = converted.bytes.buffer;
      self.postMessage({ id, page, declared: converted.declared, utf8: loaded.isUtf8(upToNul(bytes)) }, [page]);
    } else {
      self.postMessage({ id, status: converted.status, problem: converted.problem });
    }
  } catch (error) {
    self.postMessage({ id, error: error.message });
  }
};

// The converting side of the web page, in a Web Worker so that a large
// file never freezes the page. { module } brings the module's bytes, once;
// each { id, text, name, background, options } (bytes, and the settings as
// loadConverter takes them) is answered with { id, page, declared } (bytes, and
// the character set the page declares or null),
// { id, status, problem } or { id, error }, once the module is there, whatever the
// order the messages came in.
import { LSPCOLOR_OK, loadConverter } from './converter.js';

let arrived;
const converter = new Promise((resolve) => { arrived = resolve; });

self.onmessage = async ({ data }) => {
  if ('module' in data) {
    arrived(loadConverter(data.module));
    return;
  }
  const { id, text, name, background, options } = data;
  try {
    const { status, bytes, declared, problem } = (await converter).page(new Uint8Array(text), name, background, options);
    if (status === LSPCOLOR_OK) {
      self.postMessage({ id, page: bytes.buffer, declared }, [bytes.buffer]);
    } else {
      self.postMessage({ id, status, problem });
    }
  } catch (error) {
    self.postMessage({ id, error: error.message });
  }
};

// The converting side of the web page, in a Web Worker so that a large
// file never freezes the page. The first message brings the module
// ({ module } bytes, or { moduleError }); then each { id, text, name,
// background, options } (bytes, and the settings as loadConverter takes
// them) is answered with { id, page } (bytes), { id, status } or
// { id, error }.
import { LSPCOLOR_OK, loadConverter } from './converter.js';

let converter = null;

self.onmessage = async ({ data }) => {
  if (converter === null) {
    converter = data.moduleError ? Promise.reject(new Error(data.moduleError)) : loadConverter(data.module);
    converter.catch(() => {});  // each conversion says it
    return;
  }
  const { id, text, name, background, options } = data;
  try {
    const { status, bytes } = (await converter).page(new Uint8Array(text), name, background, options);
    if (status === LSPCOLOR_OK) {
      self.postMessage({ id, page: bytes.buffer }, [bytes.buffer]);
    } else {
      self.postMessage({ id, status });
    }
  } catch (error) {
    self.postMessage({ id, error: error.message });
  }
};

// The converting side of the web page, in a Web Worker so that a large
// file never freezes the page. Takes { id, text, name, background }
// (bytes) and { options } (the settings for publishing, as loadConverter
// takes them), and answers { id, page } (bytes) or { id, status } or
// { id, error }.
import { LSPCOLOR_OK, loadConverter } from './converter.js';

const converter = fetch(new URL('lspcolor.wasm', import.meta.url))
  .then((response) => {
    if (!response.ok) throw new Error(`lspcolor.wasm could not be loaded (${response.status})`);
    return response.arrayBuffer();
  })
  .then(loadConverter);

self.onmessage = async ({ data: { id, text, name, background, options } }) => {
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

// Where the page's converter comes from when a server serves its folder:
// the worker and the module are files beside the page.

/// Starts the converting worker.
export const startWorker = () => new Worker(new URL('worker.js', import.meta.url), { type: 'module' });

/// The module's bytes, as an ArrayBuffer; a failure says in words what
/// went wrong.
export async function moduleBytes() {
  const address = new URL('lspcolor.wasm', import.meta.url);
  try {
    const response = await fetch(address);
    if (!response.ok) {
      throw new Error(`the server answered "${`${response.status} ${response.statusText}`.trim()}" for lspcolor.wasm`);
    }
    return await response.arrayBuffer();
  } catch (error) {
    if (error.name !== 'TypeError') throw error;
    throw new Error(address.protocol === 'file:' ? 'lspcolor.wasm could not be read from beside the page'
      : 'lspcolor.wasm could not be fetched: the connection to the server failed');
  }
}

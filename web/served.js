// Where the page's converter comes from when a server serves its folder:
// the worker and the module are files beside the page.

/// Starts the converting worker.
export const startWorker = () => new Worker(new URL('worker.js', import.meta.url), { type: 'module' });

/// The module's bytes, as an ArrayBuffer.
export async function moduleBytes() {
  const response = await fetch(new URL('lspcolor.wasm', import.meta.url));
  if (!response.ok) throw new Error(`lspcolor.wasm could not be loaded (${response.status})`);
  return response.arrayBuffer();
}

// Where the page's converter comes from in the single file: both the
// worker's code and the module are inside the page, so nothing is fetched
// (a page opened from disk may fetch nothing, not even a file beside it).

/// Starts the converting worker from the page's own copy of its code.
const startWorker = () => {
  const code = document.getElementById('lspcolor-worker').textContent;
  return new Worker(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
};

/// The module's bytes, as an ArrayBuffer.
const moduleBytes = async () =>
  Uint8Array.from(atob(document.getElementById('lspcolor-module').textContent), (c) => c.charCodeAt(0)).buffer;

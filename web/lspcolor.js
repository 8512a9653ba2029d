// lspcolor in the browser: the converter of the command line, compiled to
// WebAssembly (lspcolor.wasm beside this file), run in a Web Worker so a
// large file never freezes the page. This one module is three things:
//  - loadConverter(): the module's C interface for JavaScript (also used
//    by the tests in Node.js);
//  - in a worker, the converting side;
//  - on the page (index.html), the user interface.
// Files travel as bytes both ways: nothing is decoded, so 8-bit code pages
// survive as they do on the command line.

const LSPCOLOR_OK = 0;
const LSPCOLOR_OUT_OF_MEMORY = 1;
const LSPCOLOR_TOO_LARGE = 3;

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

/// Instantiates lspcolor.wasm from its bytes. Returns { version, page,
/// lines }: page(text, name, background) and lines(text) take Uint8Arrays
/// and return { status, bytes } with bytes a Uint8Array (on status 0).
export async function loadConverter(wasmBytes) {
  const module = await WebAssembly.compile(wasmBytes);
  const instance = await WebAssembly.instantiate(module, wasiStubs(module));
  const api = instance.exports;
  api._initialize?.();
  const memory = () => new Uint8Array(api.memory.buffer);

  // Copies `bytes` into the module's memory; 0 for an empty array.
  const place = (bytes) => {
    if (bytes.length === 0) return 0;
    const at = api.lspcolor_alloc(bytes.length) >>> 0;  // addresses past 2 GiB come back negative
    if (at === 0) return -1;
    memory().set(bytes, at);
    return at;
  };

  const call = (convert, inputs) => {
    const placed = inputs.map(place);
    const result = api.lspcolor_alloc(8) >>> 0;  // the result pointer and its length
    try {
      if (placed.includes(-1) || result === 0) return { status: LSPCOLOR_OUT_OF_MEMORY };
      const args = inputs.flatMap((bytes, i) => [placed[i], bytes.length]);
      const status = convert(...args, result, result + 4);
      if (status !== LSPCOLOR_OK) return { status };
      const view = new DataView(api.memory.buffer);
      const at = view.getUint32(result, true);
      const length = view.getUint32(result + 4, true);
      const bytes = memory().slice(at, at + length);
      api.lspcolor_free(at);
      return { status, bytes };
    } finally {
      for (const at of placed) if (at > 0) api.lspcolor_free(at);
      api.lspcolor_free(result);
    }
  };

  const versionAt = api.lspcolor_version() >>> 0;
  const bytes = memory();
  const version = new TextDecoder().decode(bytes.subarray(versionAt, bytes.indexOf(0, versionAt)));
  return {
    version,
    page: (text, name, background) => call(api.lspcolor_page, [text, name, background]),
    lines: (text) => call(api.lspcolor_lines, [text]),
  };
}

// What a status means for the person who dropped the file.
function describeFailure(status, size) {
  const megabytes = (size / 1048576).toFixed(1);
  if (status === LSPCOLOR_TOO_LARGE) {
    return `This file (${megabytes} MB) could make a page larger than this browser gives the converter ` +
      '(up to 4 GB); the command-line lspcolor has no such limit.';
  }
  if (status === LSPCOLOR_OUT_OF_MEMORY) return `Out of memory converting this file (${megabytes} MB).`;
  return `The converter failed (status ${status}).`;
}

// ---- The converting side, in a worker.
function serveInWorker() {
  const converter = fetch(new URL('lspcolor.wasm', import.meta.url))
    .then((response) => {
      if (!response.ok) throw new Error(`lspcolor.wasm could not be loaded (${response.status})`);
      return response.arrayBuffer();
    })
    .then(loadConverter);
  self.onmessage = async ({ data: { id, text, name, background } }) => {
    try {
      const { status, bytes } = (await converter).page(new Uint8Array(text), name, background);
      if (status === LSPCOLOR_OK) {
        self.postMessage({ id, page: bytes.buffer }, [bytes.buffer]);
      } else {
        self.postMessage({ id, problem: describeFailure(status, text.byteLength) });
      }
    } catch (error) {
      self.postMessage({ id, problem: `The converter failed: ${error.message}` });
    }
  };
}

// ---- The page.
function runPage() {
  const $ = (selector) => document.querySelector(selector);
  const picker = $('#files');
  const dropZone = $('#drop');
  const backgroundField = $('#background');
  const results = $('#results');
  const busy = $('#busy');
  const encoder = new TextEncoder();
  const worker = new Worker(new URL(import.meta.url), { type: 'module' });
  const pending = new Map();
  let nextId = 1;
  let waiting = 0;

  const showBusy = () => {
    busy.hidden = waiting === 0;
    busy.textContent = waiting === 1 ? 'Converting 1 file…' : `Converting ${waiting} files…`;
  };

  worker.onmessage = ({ data }) => {
    const done = pending.get(data.id);
    pending.delete(data.id);
    waiting -= 1;
    showBusy();
    done(data);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    for (const done of pending.values()) done({ problem: 'The converter could not be started.' });
    pending.clear();
    waiting = 0;
    showBusy();
  };

  const convertInWorker = (text, name, background) =>
    new Promise((resolve) => {
      const id = nextId++;
      pending.set(id, resolve);
      waiting += 1;
      showBusy();
      worker.postMessage({ id, text, name, background }, [text]);
    });

  // One entry of the results: the file's name, a note, then the page.
  const addEntry = (name) => {
    const entry = document.createElement('li');
    entry.className = 'entry';
    const heading = document.createElement('h2');
    heading.textContent = name;
    const note = document.createElement('p');
    note.className = 'note';
    entry.append(heading, note);
    results.prepend(entry);
    return { entry, note };
  };

  const saveName = (name) => `${name.includes('.') ? name.slice(0, name.lastIndexOf('.')) : name}.html`;

  const convertFile = async (file) => {
    const { entry, note } = addEntry(file.name);
    const remarks = [];
    if (!/\.lsp$/i.test(file.name)) {
      remarks.push('Not an .lsp file: converted as AutoLISP all the same, as the command line would.');
    }
    note.textContent = [...remarks, 'Converting…'].join(' ');
    entry.classList.add('busy');
    let text;
    try {
      text = await file.arrayBuffer();
    } catch (error) {
      entry.classList.replace('busy', 'failed');
      note.textContent = `This file could not be read (${error.name}): it may be too large for this browser.`;
      return;
    }
    const result = await convertInWorker(text, encoder.encode(file.name), encoder.encode(backgroundField.value));
    entry.classList.remove('busy');
    if (result.problem) {
      entry.classList.add('failed');
      note.textContent = [...remarks, result.problem].join(' ');
      return;
    }
    const url = URL.createObjectURL(new Blob([result.page], { type: 'text/html' }));
    const save = document.createElement('a');
    save.href = url;
    save.download = saveName(file.name);
    save.className = 'save';
    save.textContent = `Save ${save.download}`;
    const frame = document.createElement('iframe');
    // Its own opaque origin: the page's little script (the date line) runs,
    // but nothing in the frame can reach this page or its files.
    frame.sandbox = 'allow-scripts';
    frame.title = `The page of ${file.name}`;
    frame.src = url;
    note.textContent = [...remarks, `${result.page.byteLength.toLocaleString()} bytes.`].join(' ');
    entry.append(save, frame);
  };

  const convertAll = (files) => Promise.all([...files].map(convertFile));

  picker.addEventListener('change', () => {
    convertAll(picker.files);
    picker.value = '';
  });
  for (const type of ['dragenter', 'dragover']) {
    dropZone.addEventListener(type, (event) => {
      event.preventDefault();
      dropZone.classList.add('over');
    });
  }
  dropZone.addEventListener('dragleave', () => dropZone.classList.remove('over'));
  dropZone.addEventListener('drop', (event) => {
    event.preventDefault();
    dropZone.classList.remove('over');
    const files = [];
    for (const item of event.dataTransfer.items) {
      if (item.kind !== 'file') continue;
      const entry = item.webkitGetAsEntry?.();
      const file = item.getAsFile();
      if (entry?.isDirectory) {
        const { entry: shown, note } = addEntry(entry.name);
        shown.classList.add('failed');
        note.textContent = 'A folder: drop or pick the .lsp files in it instead.';
      } else if (file) {
        files.push(file);
      }
    }
    convertAll(files);
  });
}

if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) {
  serveInWorker();
} else if (typeof document !== 'undefined') {
  runPage();
}

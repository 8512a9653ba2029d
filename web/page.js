// The web page's interface: files picked or dropped, a background typed
// in, each page shown and offered for saving. The converting is done by
// worker.js, so a large file never freezes the page.
import { LSPCOLOR_OUT_OF_MEMORY, LSPCOLOR_TOO_LARGE } from './converter.js';

const $ = (selector) => document.querySelector(selector);
const picker = $('#files');
const dropZone = $('#drop');
const backgroundField = $('#background');
const results = $('#results');
const busy = $('#busy');
const encoder = new TextEncoder();
const worker = new Worker(new URL('worker.js', import.meta.url), { type: 'module' });
const pending = new Map();
let nextId = 1;
let waiting = 0;

// What a status means for the person who dropped the file.
function describeFailure(status, size) {
  const megabytes = (size / 1048576).toFixed(1);
  if (status === LSPCOLOR_TOO_LARGE) {
    return `This file (${megabytes} MB) could make a page larger than this browser gives the converter ` +
      '(up to 2 GB); the command-line lspcolor has no such limit.';
  }
  if (status === LSPCOLOR_OUT_OF_MEMORY) return `Out of memory converting this file (${megabytes} MB).`;
  return `The converter failed (status ${status}).`;
}

// Why a picked file could not be read. The browser refuses a file that was
// changed, moved or deleted since it was picked (NotReadableError,
// NotFoundError); only a failure to get the memory for it (RangeError)
// says anything about its size.
function describeReadError(error) {
  if (error.name === 'NotFoundError' || error.name === 'NotReadableError') {
    return 'This file could not be read: it was changed, moved or deleted after it was picked. Pick it again.';
  }
  if (error.name === 'RangeError') return 'This file could not be read: it is too large for this browser.';
  return `This file could not be read (${error.name}).`;
}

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
  for (const done of pending.values()) done({ error: 'the converter could not be started' });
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
  const fail = (problem) => {
    entry.classList.remove('busy');
    entry.classList.add('failed');
    note.textContent = [...remarks, problem].join(' ');
  };
  note.textContent = [...remarks, 'Converting…'].join(' ');
  entry.classList.add('busy');
  let text;
  try {
    text = await file.arrayBuffer();
  } catch (error) {
    fail(describeReadError(error));
    return;
  }
  const size = text.byteLength;
  const result = await convertInWorker(text, encoder.encode(file.name), encoder.encode(backgroundField.value));
  if (result.error) {
    fail(`The converter failed: ${result.error}.`);
    return;
  }
  if (!result.page) {
    fail(describeFailure(result.status, size));
    return;
  }
  entry.classList.remove('busy');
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

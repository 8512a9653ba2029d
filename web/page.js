// The web page's interface: files picked or dropped, a background and the
// settings for publishing chosen, each page shown as a browser will show
// the saved file and offered for saving. The converting is done by the
// worker (worker.js, started by conversions.js), so a large file never
// freezes the page; served.js says where the worker and the module come
// from (the single file has its own).
import { upToNul } from './converter.js';
import { startConversions } from './conversions.js';
import { readPickedFile } from './reading.js';
import { likelyCharsets } from './charset_guess.js';
import { charsetOffer } from './charset_offer.js';
import { previewBytes } from './preview_scheme.js';

const $ = (selector) => document.querySelector(selector);
const picker = $('#files');
const dropZone = $('#drop');
const backgroundField = $('#background');
const charsetChoice = $('#charset');
const otherCharset = $('#charset-other');
const charsetProblem = $('#charset-problem');
const anyCase = $('#any-case');
const blockComments = $('#block-comments');
const syntaxChoice = $('#syntax');
const markupChoice = $('#markup');
const paletteChoice = $('#palette');
const lineNumbers = $('#line-numbers');
const previewScheme = $('#preview-scheme');
const results = $('#results');
const busy = $('#busy');
const converterProblem = $('#converter-problem');
const encoder = new TextEncoder();
const conversions = startConversions();
let converter = null;  // the page's instance of the module, once it has arrived
const shown = [];  // every entry on the page, to convert again when a setting changes
let waiting = 0;

// What a status means for the person who dropped the file; `problem` is the
// converter's own word on a setting it refused or a text it can't convert.
function describeFailure(status, size, problem) {
  const { tooLarge, outOfMemory, invalidArgument, invalidText } = converter.statuses;
  const megabytes = (size / 1048576).toFixed(1);
  if (status === tooLarge) {
    return `This file (${megabytes} MB) could make a page larger than this browser gives the converter ` +
      '(up to 2 GB); the command-line lspcolor has no such limit.';
  }
  if (status === outOfMemory) return `Out of memory converting this file (${megabytes} MB).`;
  if (status === invalidArgument) return `Not converted: ${problem}.`;
  if (status === invalidText) return `No page: its ${problem}.`;
  return `The converter failed (status ${status}).`;
}

// The settings as chosen, or a problem to show instead of converting. The
// converter says which character sets it takes, and in what words not.
function chosenSettings() {
  const charset = charsetChoice.value === 'other' ? otherCharset.value : charsetChoice.value;
  const refusal = converter.refusal('charset', charset);
  if (refusal !== null) return { problem: `"${charset}" is ${refusal}.` };
  const options = {
    charset, keywords: anyCase.checked ? 'any-case' : 'exact', blockComments: blockComments.checked ? 'on' : 'off',
    markup: markupChoice.value, syntax: syntaxChoice.value,
  };
  // A palette and line numbers are for class markup only: the converter
  // refuses them with FONT markup.
  if (options.markup === 'class') {
    options.palette = paletteChoice.value;
    options.lineNumbers = lineNumbers.checked ? 'on' : 'off';
  }
  return { options, background: backgroundField.value };
}

// The settings for one entry: the chosen ones, with the character set that
// its own offer declared, if any (the chosen one is for the other files).
const settingsFor = (entry, settings) =>
  entry.charset ? { ...settings, options: { ...settings.options, charset: entry.charset } } : settings;

const showBusy = () => {
  busy.hidden = waiting === 0;
  busy.textContent = waiting === 1 ? 'Converting 1 file…' : `Converting ${waiting} files…`;
};

const convertInWorker = async (bytes, name, settings) => {
  waiting += 1;
  showBusy();
  const result = await conversions.convert(bytes, name, settings);
  waiting -= 1;
  showBusy();
  return result;
};

// One entry of the results: the file's name, a note, then the page.
const addEntry = (name) => {
  const element = document.createElement('li');
  element.className = 'entry';
  const heading = document.createElement('h2');
  heading.textContent = name;
  const note = document.createElement('p');
  note.className = 'note';
  element.append(heading, note);
  results.prepend(element);
  return { name, element, note, remarks: [], urls: [], conversion: 0 };
};

const saveName = (name) => `${name.includes('.') ? name.slice(0, name.lastIndexOf('.')) : name}.html`;

const fail = (entry, problem) => {
  entry.element.classList.remove('busy');
  entry.element.classList.add('failed');
  entry.note.textContent = [...entry.remarks, problem].join(' ');
};

function showPage(entry, page, declared, utf8) {
  entry.element.classList.remove('busy', 'failed');
  for (const url of entry.urls) URL.revokeObjectURL(url);
  entry.element.querySelectorAll('a.save, iframe').forEach((old) => old.remove());
  // The preview decodes the page by its declaration (as the converter
  // gave it), or else as UTF-8 when the converter found its text valid
  // UTF-8, and in the code page its text is likeliest in when it is not
  // (windows-1252 when the detector knows none). The saved bytes are the
  // page's own.
  const text = upToNul(entry.bytes);
  // (A UTF-16 file's page is UTF-8 and declares so: nothing to guess.)
  if (entry.likely === undefined) {
    entry.likely = utf8 ? null : entry.utf16 ? [] : likelyCharsets(text);
  }
  const previewCharset = declared ?? (entry.likely === null ? 'utf-8' : entry.likely[0]?.label ?? 'windows-1252');
  const saved = URL.createObjectURL(new Blob([page], { type: 'text/html' }));
  const preview = URL.createObjectURL(new Blob([previewBytes(page, previewScheme.value)],
    { type: `text/html; charset=${previewCharset}` }));
  entry.page = page;
  entry.declared = declared;
  entry.urls = [saved, preview];
  const save = document.createElement('a');
  save.href = saved;
  save.download = saveName(entry.name);
  save.className = 'save';
  save.textContent = `Save ${save.download}`;
  const frame = document.createElement('iframe');
  // Its own opaque origin: the page's little script (the date line) runs,
  // but nothing in the frame can reach this page or its files.
  frame.sandbox = 'allow-scripts';
  frame.title = `The page of ${entry.name}`;
  frame.src = preview;
  entry.note.replaceChildren([...entry.remarks, `${page.byteLength.toLocaleString()} bytes.`].join(' '));
  if (declared === null && text.some((byte) => byte > 0x7f) && !entry.utf16) {
    entry.note.append(' ', charsetOffer(text, entry.likely, (charset) => {
      entry.charset = charset;
      convertEntry(entry);
    }));
  }
  entry.element.append(save, frame);
}

async function convertEntry(entry) {
  const chosen = chosenSettings();
  if (chosen.problem) {
    fail(entry, `Not converted: ${chosen.problem}`);
    return;
  }
  const settings = settingsFor(entry, chosen);
  entry.settings = JSON.stringify(settings);
  const conversion = ++entry.conversion;
  entry.element.classList.add('busy');
  entry.note.textContent = [...entry.remarks, 'Converting…'].join(' ');
  const result = await convertInWorker(entry.bytes, encoder.encode(entry.name), settings);
  if (conversion !== entry.conversion) return;  // a later setting's conversion is on its way
  if (result.error) {
    fail(entry, `The converter failed: ${result.error}.`);
  } else if (!result.page) {
    fail(entry, describeFailure(result.status, entry.bytes.length, result.problem));
  } else {
    showPage(entry, new Uint8Array(result.page), result.declared, result.utf8);
  }
}

const convertFile = async (file) => {
  const entry = addEntry(file.name);
  if (!/\.lsp$/i.test(file.name)) {
    entry.remarks.push('Not an .lsp file: converted as AutoLISP all the same, as the command line would.');
  }
  entry.element.classList.add('busy');
  if (converter === null) entry.note.textContent = [...entry.remarks, 'Waiting for the converter to arrive…'].join(' ');
  try {
    await conversions.ready;
  } catch {
    fail(entry, 'This file can\'t be converted: the converter could not be loaded (see above).');
    return;
  }
  entry.note.textContent = [...entry.remarks, 'Reading…'].join(' ');
  const read = await readPickedFile(file, converter.largestPage);
  if (read.problem) {
    fail(entry, read.problem);
    return;
  }
  entry.bytes = read.bytes;
  entry.utf16 = converter.isUtf16(entry.bytes);
  if (entry.utf16) {
    entry.remarks.push('This file is UTF-16 (Notepad\'s "Unicode"): its page is in UTF-8, and declares so.');
  }
  shown.push(entry);
  await convertEntry(entry);
};

const convertAll = (files) => Promise.all([...files].map(convertFile));

// A setting or the background changed: every page shown that was made
// with other settings is converted again.
function settingsChanged() {
  otherCharset.hidden = charsetChoice.value !== 'other';
  // The palette, line numbers and the preview's scheme are class markup's.
  paletteChoice.disabled = lineNumbers.disabled = previewScheme.disabled = markupChoice.value !== 'class';
  // The AutoLISP reading takes names in any case and block comments always.
  anyCase.disabled = blockComments.disabled = syntaxChoice.value === 'autolisp';
  if (converter === null) return;  // checked once it has arrived
  const settings = chosenSettings();
  charsetProblem.hidden = !settings.problem;
  charsetProblem.textContent = settings.problem ?? '';
  if (settings.problem) return;
  for (let i = shown.length - 1; i >= 0; i -= 1) {
    if (!shown[i].element.isConnected) shown.splice(i, 1);
  }
  for (const entry of shown) if (entry.settings !== JSON.stringify(settingsFor(entry, settings))) convertEntry(entry);
}

let typing = 0;
const settingsTyped = () => {
  clearTimeout(typing);
  typing = setTimeout(settingsChanged, 300);
};
charsetChoice.addEventListener('change', settingsChanged);
anyCase.addEventListener('change', settingsChanged);
blockComments.addEventListener('change', settingsChanged);
for (const control of [markupChoice, paletteChoice, lineNumbers, syntaxChoice]) {
  control.addEventListener('change', settingsChanged);
}
// The scheme changes the preview only: each page shown is shown again.
previewScheme.addEventListener('change', () => {
  for (const entry of shown) if (entry.page && entry.element.isConnected) showPage(entry, entry.page, entry.declared);
});
otherCharset.addEventListener('input', settingsTyped);
backgroundField.addEventListener('input', settingsTyped);

// The module's arrival settles the settings chosen meanwhile; its failure
// is said once, here, and each file picked says it can't be converted.
conversions.ready.then((loaded) => {
  converter = loaded;
  settingsChanged();
}, (reason) => {
  converterProblem.textContent = `The converter could not be loaded, so no file can be converted: ${reason}. ` +
    'Reload the page to try again.';
  converterProblem.hidden = false;
  document.documentElement.classList.add('converter-unavailable');
});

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
    const folder = item.webkitGetAsEntry?.();
    const file = item.getAsFile();
    if (folder?.isDirectory) {
      const entry = addEntry(folder.name);
      entry.element.classList.add('failed');
      entry.note.textContent = 'A folder: drop or pick the .lsp files in it instead.';
    } else if (file) {
      files.push(file);
    }
  }
  convertAll(files);
});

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
import { crc32, zipArchive, zipRefusal } from './zip_archive.js';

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
const announcer = $('#announce');
const saveAll = $('#save-all');
const converterProblem = $('#converter-problem');
const encoder = new TextEncoder();
const conversions = startConversions();
let converter = null;  // the page's instance of the module, once it has arrived
const shown = [];  // every file's entry on the page, to convert again when a setting changes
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

// The settings as chosen, with `problem` when the chosen character set is
// one the converter refuses (in its words): a file without its own set is
// then not converted.
function chosenSettings() {
  const charset = charsetChoice.value === 'other' ? otherCharset.value : charsetChoice.value;
  const refusal = converter.refusal('charset', charset);
  const problem = refusal === null ? undefined : `"${charset}" is ${refusal}.`;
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
  return { options, background: backgroundField.value, problem };
}

// The settings for one entry: the chosen ones, with the character set that
// its own offer declared, if any (the chosen one is for the other files);
// { problem } when there are none it can be converted with.
function settingsFor(entry, { options, background, problem }) {
  if (entry.charset) return { options: { ...options, charset: entry.charset }, background };
  return problem ? { problem } : { options, background };
}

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

// Says once, when every one of `conversions` (promises) is done, how
// `entries` came out: one message for a batch, not one for each note.
async function announceWhenDone(conversions, entries) {
  await Promise.all(conversions);
  const current = entries.filter((entry) => entry.element.isConnected);
  if (current.length === 0) return;
  const pages = current.filter((entry) => entry.page !== null).length;
  const files = current.length === 1 ? `${current[0].name}:` : `${current.length} files:`;
  const made = pages === 1 ? '1 page to save' : `${pages} pages to save`;
  const failed = current.length - pages;
  announcer.textContent = `${files} ${made}${failed > 0 ? `, ${failed} not converted (the entry says why)` : ''}.`;
}

// The link that saves every page shown as one archive, once none is being
// made again (until then some would be stale); none for fewer than two.
let archiveUrl = null;
function offerArchive() {
  if (archiveUrl) URL.revokeObjectURL(archiveUrl);
  archiveUrl = null;
  const entries = shown.filter((entry) => entry.element.isConnected);
  const pages = entries.filter((entry) => entry.page !== null);
  const link = saveAll.querySelector('a');
  const problem = saveAll.querySelector('.note');
  link.removeAttribute('href');
  problem.textContent = '';
  saveAll.hidden = pages.length < 2 || entries.some((entry) => entry.element.classList.contains('busy'));
  if (saveAll.hidden) return;
  // Two files whose pages have one name (a.lsp, a.txt) keep both.
  const taken = new Set();
  const members = pages.map((entry) => {
    const name = saveName(entry.name);
    let unique = name;
    for (let n = 2; taken.has(unique.toLowerCase()); n += 1) unique = name.replace(/\.html$/, ` (${n}).html`);
    taken.add(unique.toLowerCase());
    // Reckoned once a page: showing it again (another preview scheme) keeps it.
    if (entry.crcOf !== entry.page) Object.assign(entry, { crc: crc32(entry.page), crcOf: entry.page });
    return { name: unique, bytes: entry.saved, crc: entry.crc, size: entry.saved.size };
  });
  const refusal = zipRefusal(members);
  link.textContent = `Save all ${pages.length} pages as ${link.download}`;
  if (refusal) {
    problem.textContent = ` Not as one archive: ${refusal}, past what a ZIP file without its large-file extension holds. ` +
      'Save them one by one.';
    return;
  }
  archiveUrl = URL.createObjectURL(zipArchive(members, new Date()));
  link.href = archiveUrl;
  const left = entries.length - pages.length;
  if (left === 1) problem.textContent = ' 1 file has no page (its entry says why).';
  if (left > 1) problem.textContent = ` ${left} files have no page (their entries say why).`;
}

// One entry of the results: the file's name, a note, then the page.
const addEntry = (name) => {
  const element = document.createElement('li');
  element.className = 'entry';
  element.tabIndex = -1;  // where focus stays while its page is made again
  const heading = document.createElement('h2');
  heading.textContent = name;
  const note = document.createElement('p');
  note.className = 'note';
  element.append(heading, note);
  return { name, element, note, remarks: [], urls: [], conversion: 0, page: null };
};

// Takes the entry's page away (its preview and save link): it is not the
// page of the settings now chosen.
function removePage(entry) {
  for (const url of entry.urls) URL.revokeObjectURL(url);
  entry.urls = [];
  entry.element.querySelectorAll('a.save, iframe').forEach((old) => old.remove());
  const had = entry.page !== null;
  entry.page = entry.saved = null;
  return had;
}

const saveName = (name) => `${name.includes('.') ? name.slice(0, name.lastIndexOf('.')) : name}.html`;

const stalePageRemoved = 'Its page made with the settings before is no longer shown or offered, so that it is not ' +
  'saved in their place.';

function fail(entry, problem) {
  entry.element.classList.remove('busy');
  entry.element.classList.add('failed');
  // Said until a page is shown again, through any failures after it.
  entry.pageRemoved = removePage(entry) || entry.pageRemoved;
  entry.note.textContent = [...entry.remarks, problem, ...(entry.pageRemoved ? [stalePageRemoved] : [])].join(' ');
  offerArchive();
}

function showPage(entry, page, declared, utf8) {
  entry.element.classList.remove('busy', 'failed');
  removePage(entry);
  entry.pageRemoved = false;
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
  entry.saved = new Blob([page], { type: 'text/html' });
  const saved = URL.createObjectURL(entry.saved);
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
  // A stop of the Tab key, as is its page's body (see preview_scheme.js).
  frame.tabIndex = 0;
  frame.src = preview;
  entry.note.replaceChildren([...entry.remarks, `${page.byteLength.toLocaleString()} bytes.`].join(' '));
  if (declared === null && text.some((byte) => byte > 0x7f) && !entry.utf16) {
    entry.note.append(' ', charsetOffer(text, entry.likely, entry.name, (charset) => {
      entry.charset = charset;
      // The button goes with the offer: focus stays on its entry.
      entry.element.focus();
      announceWhenDone([convertEntry(entry)], [entry]);
    }));
  }
  entry.element.append(save, frame);
}

async function convertEntry(entry) {
  const settings = settingsFor(entry, chosenSettings());
  entry.settings = JSON.stringify(settings);
  const conversion = ++entry.conversion;
  if (settings.problem) {
    fail(entry, `Not converted: ${settings.problem}`);
    return;
  }
  entry.element.classList.add('busy');
  entry.note.textContent = [...entry.remarks, 'Converting…'].join(' ');
  // Until the new page is there, the one shown is not saved.
  entry.element.querySelector('a.save')?.removeAttribute('href');
  offerArchive();
  const result = await convertInWorker(entry.bytes, encoder.encode(entry.name), settings);
  // A later setting's conversion is on its way, or the entry was replaced.
  if (conversion !== entry.conversion || !entry.element.isConnected) return;
  if (result.error) {
    fail(entry, `The converter failed: ${result.error}.`);
  } else if (!result.page) {
    fail(entry, describeFailure(result.status, entry.bytes.length, result.problem));
  } else {
    showPage(entry, new Uint8Array(result.page), result.declared, result.utf8);
    offerArchive();
  }
}

// A file picked again (changed, or with other settings in mind) replaces
// its entry, whose page would be saved under the same name. Two files of
// one name in one batch (dropped from two folders) are two files.
const convertFile = async (file, entry, batch) => {
  const earlier = shown.find((other) => other.name === file.name && other.element.isConnected && !batch.includes(other));
  if (earlier) {
    earlier.conversion += 1;  // whatever it was waiting for is not shown
    removePage(earlier);
    earlier.element.replaceWith(entry.element);
    shown.splice(shown.indexOf(earlier), 1);
    entry.remarks.push('Picked again: this replaces its page from before.');
  } else {
    results.prepend(entry.element);
  }
  shown.push(entry);
  if (!/\.lsp$/i.test(file.name)) {
    entry.remarks.push('Not an .lsp file: converted as AutoLISP all the same, as the command line would.');
  }
  entry.element.classList.add('busy');
  offerArchive();  // none while this file is on its way
  if (converter === null) entry.note.textContent = [...entry.remarks, 'Waiting for the converter to arrive…'].join(' ');
  try {
    await conversions.ready;
  } catch {
    fail(entry, 'This file can\'t be converted: the converter could not be loaded (see above).');
    return;
  }
  entry.note.textContent = [...entry.remarks, 'Reading…'].join(' ');
  const read = await readPickedFile(file, converter.largestPage);
  if (!entry.element.isConnected) return;
  if (read.problem) {
    fail(entry, read.problem);
    return;
  }
  entry.bytes = read.bytes;
  entry.utf16 = converter.isUtf16(entry.bytes);
  if (entry.utf16) {
    entry.remarks.push('This file is UTF-16 (Notepad\'s "Unicode"): its page is in UTF-8, and declares so.');
  }
  await convertEntry(entry);
};

// Files picked or dropped together; `more` are entries shown with them (a
// dropped folder). Said once when all are done.
function convertAll(files, more = []) {
  const entries = [...files].map((file) => addEntry(file.name));
  announceWhenDone([...files].map((file, i) => convertFile(file, entries[i], entries)), [...entries, ...more]);
}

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
  for (let i = shown.length - 1; i >= 0; i -= 1) {
    if (!shown[i].element.isConnected) shown.splice(i, 1);
  }
  // Entries still reading their file are converted once they have it.
  const changed = shown.filter((entry) => entry.bytes && entry.settings !== JSON.stringify(settingsFor(entry, settings)));
  if (changed.length > 0) announceWhenDone(changed.map(convertEntry), changed);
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
const showPreviewsAgain = () => {
  for (const entry of shown) if (entry.page && entry.element.isConnected) showPage(entry, entry.page, entry.declared);
  offerArchive();
};
previewScheme.addEventListener('change', () => {
  previewScheme.dataset.chosen = 'yes';
  showPreviewsAgain();
});
// The preview starts in the reader's own scheme, and follows it until
// another is chosen.
const darkReader = matchMedia('(prefers-color-scheme: dark)');
previewScheme.value = darkReader.matches ? 'dark' : 'light';
darkReader.addEventListener('change', () => {
  if (previewScheme.dataset.chosen) return;
  previewScheme.value = darkReader.matches ? 'dark' : 'light';
  showPreviewsAgain();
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
  const folders = [];
  for (const item of event.dataTransfer.items) {
    if (item.kind !== 'file') continue;
    const folder = item.webkitGetAsEntry?.();
    const file = item.getAsFile();
    if (folder?.isDirectory) {
      const entry = addEntry(folder.name);
      results.prepend(entry.element);
      fail(entry, 'A folder: drop or pick the .lsp files in it instead.');
      folders.push(entry);
    } else if (file) {
      files.push(file);
    }
  }
  convertAll(files, folders);
});

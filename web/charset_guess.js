// Which code page a text that is not UTF-8 is in, as chardet (the
// detection library, bundled beside this file as chardet.js) ranks them,
// told in labels that TextDecoder and a page's declaration both take.
import chardet from './chardet.js';

// chardet's names that a page declares otherwise: GB18030 as gbk, the name
// Windows' code page 936 goes by (browsers decode both alike, as GB18030);
// ISO-8859-1 as windows-1252, which is what browsers decode it as.
const declaredAs = { 'gb18030': 'gbk', 'iso-8859-1': 'windows-1252' };
// Sets of letters chardet names that a page cannot declare for 8-bit text.
const notForAPage = ['utf-8', 'utf-16le', 'utf-16be', 'ascii'];
// chardet's double-byte sets (the others take one byte a letter), in the
// order to try them when nothing else tells them apart: by how many
// people's Windows use them (Simplified Chinese, Japanese, Traditional
// Chinese, Korean; EUC-JP is Unix's).
const multiByte = ['gbk', 'shift_jis', 'big5', 'euc-kr', 'euc-jp'];
// The 8-bit sets of the reader's languages (by the first subtag, as
// navigator.languages gives them), as browsers choose their fallback for
// an undeclared page; a pattern for the whole tag where the script or
// region decides.
const Western = 'windows-1252';
const readersSets = [
  [/^zh-(tw|hk|mo|hant)\b/i, ['big5']],
  [/^zh\b/i, ['gbk']],
  [/^ja\b/i, ['shift_jis', 'euc-jp']],
  [/^ko\b/i, ['euc-kr']],
  [/^(cs|sk|pl|hu|sl|hr|bs|ro|sq)\b/i, ['windows-1250', 'iso-8859-2']],
  [/^ru\b/i, ['windows-1251', 'koi8-r', 'ibm866']],
  [/^uk\b/i, ['windows-1251', 'koi8-u']],
  [/^(be|bg|mk|sr|kk|ky|tg|mn)\b/i, ['windows-1251']],
  [/^el\b/i, ['windows-1253', 'iso-8859-7']],
  [/^(tr|az)\b/i, ['windows-1254', 'iso-8859-9']],
  [/^(he|yi)\b/i, ['windows-1255', 'iso-8859-8']],
  [/^(ar|fa|ur)\b/i, ['windows-1256', 'iso-8859-6']],
  [/^(lt|lv|et)\b/i, ['windows-1257', 'iso-8859-13']],
  [/^vi\b/i, ['windows-1258']],
  [/^th\b/i, ['windows-874']],
];
// What a set gains on chardet's confidence (0 to 100): one of the reader's
// own languages, or the Western set, which most 8-bit text of the world's
// AutoLISP outside East Asia is in. chardet judges a short text by a few
// letters, and gives several sets the same confidence or nearly (a French
// line as much windows-1250 as windows-1252, a short KOI8-R line 40 as
// Greek and 13 as KOI8-R): there the reader's sets decide. The Western set
// only breaks a near tie: a Czech text of 22 letters beyond ASCII is 24
// windows-1250 and 21 windows-1252. Measured on the web page's fixtures
// (tests/browser/web.test.mjs).
const readersWeight = 30;
const westernWeight = 2;
// Fewer letters beyond ASCII than this are too few for chardet to be sure.
const fewestForSure = 16;
// chardet reads every byte it is given; the first MiB tells as much.
const analysedLength = 1 << 20;

// The detector is sure of its first set when it gives it a confidence of
// at least 60 (of 100) and at least 10 more than the next set's, and, for a
// single-byte set, when no double-byte set reads the text too (chardet
// gives those 10 when it finds too few double-byte letters to judge, and
// then cannot weigh them against a single-byte reading). Measured in
// Chromium on the 350 8-bit files of a corpus of real AutoLISP (324 from
// Chinese collections): 277 picks are sure, 1 of them wrong as a person
// reads it (EUC-KR for GBK); of the 73 unsure ones about half have the right
// set first, and all but 5 (in DOS code page 437, which no browser knows)
// have it among those offered.
const sureConfidence = 60;
const sureLead = 10;

/// The label that `name` (chardet's) is declared as, or null when a page
/// cannot declare it.
function labelFor(name) {
  const lower = name.toLowerCase();
  if (notForAPage.includes(lower)) return null;
  const label = declaredAs[lower] ?? lower;
  try {
    new TextDecoder(label);
    return label;
  } catch {
    return null;  // a set TextDecoder does not know (ISO-2022-KR, ISO-2022-CN)
  }
}

// Whether every byte of `text` is part of a letter in `label`'s set.
function readsWhole(text, label) {
  try {
    new TextDecoder(label, { fatal: true }).decode(text);
    return true;
  } catch {
    return false;
  }
}

/// The sets of `languages` (the reader's, as navigator.languages), in
/// their order, each once.
export function readersCharsets(languages) {
  const sets = languages.flatMap((language) => readersSets.find(([pattern]) => pattern.test(language))?.[1] ?? []);
  return [...new Set(sets)];
}

// Where a set stands among those of the same score: the reader's first,
// then the double-byte sets by how many use them.
function tieOrder(label, own) {
  const mine = own.indexOf(label);
  return mine >= 0 ? mine : own.length + (multiByte.includes(label) ? multiByte.indexOf(label) : multiByte.length);
}

/// The sets `text` (bytes) is likeliest in, best first, each once:
/// [{ label, confidence, score, multiByte, whole, readers }] (confidence
/// chardet's, score that with the weight of the reader's sets and the
/// Western set; whole: every byte is part of a letter in that set; readers:
/// a set of the reader's languages). The reader's own
/// sets (of `languages`, as navigator.languages) are among them whenever
/// they read every byte, even where chardet names them not. Of sets of the
/// same score (double-byte sets all get 10 when chardet finds too few
/// letters to judge), those that read every byte as a letter come first,
/// then the reader's, then as multiByte says.
export function likelyCharsets(text, languages = navigator.languages ?? []) {
  const analysed = text.subarray(0, analysedLength);
  const own = readersCharsets(languages);
  const weightOf = (label) => (own.includes(label) ? readersWeight : 0) + (label === Western ? westernWeight : 0);
  const found = [];
  const canonical = new Set();
  const add = (label, confidence) => {
    const decodes = new TextDecoder(label).encoding;
    if (canonical.has(decodes)) return;
    canonical.add(decodes);
    const whole = readsWhole(analysed, label);
    // A set of the reader's that chardet did not name is one only where it
    // reads the text.
    if (confidence === 0 && !whole) return;
    found.push({ label, confidence, score: confidence + weightOf(label), multiByte: multiByte.includes(label), whole,
      readers: own.includes(label) });
  };
  for (const { name, confidence } of chardet.analyse(analysed)) {
    const label = labelFor(name);
    if (label !== null) add(label, confidence);
  }
  for (const label of [...own, Western]) add(label, 0);
  found.sort((a, b) => b.score - a.score || b.whole - a.whole || tieOrder(a.label, own) - tieOrder(b.label, own));
  return found;
}

/// Whether the first of `ranked` (as likelyCharsets gives them for `text`)
/// is a guess that the person should check against the others.
export const isUnsure = (ranked, text) => {
  const [first, second] = ranked;
  const beyondAscii = text.subarray(0, analysedLength).reduce((count, byte) => count + (byte > 0x7f), 0);
  return first === undefined || first.score < sureConfidence || beyondAscii < fewestForSure ||
    (second !== undefined && first.score - second.score < sureLead) ||
    (!first.multiByte && ranked.some((candidate) => candidate.multiByte && candidate.whole));
};

/// The first line of `text` (bytes) that holds a byte beyond ASCII, without
/// its line end, or an empty array.
export function firstLineBeyondAscii(text) {
  const at = text.findIndex((byte) => byte > 0x7f);
  if (at < 0) return text.subarray(0, 0);
  const start = text.lastIndexOf(0x0a, at) + 1;
  const end = text.indexOf(0x0a, at);
  return text.subarray(start, end < 0 ? text.length : end).filter((byte) => byte !== 0x0d);
}

// The most sets an unsure guess offers.
const mostOffered = 4;

/// The sets to offer for `text` when the detector is unsure: up to
/// mostOffered that show its first line of letters differently (else there
/// is nothing to pick between): the likeliest, the reader's own, the
/// likeliest of the other kind (single-byte sets read any bytes as some
/// letters, so a double-byte set is offered whenever one reads the text,
/// and the reverse), the Western set, the rest of the other kind that read
/// the text, then the next likeliest:
/// [{ label, line }].
export function setsToOffer(ranked, text) {
  const sample = firstLineBeyondAscii(text);
  const lineIn = (label) => new TextDecoder(label).decode(sample).trim();
  // The likeliest is what the preview shows: always offered, first.
  const offered = ranked.slice(0, 1).map(({ label }) => ({ label, line: lineIn(label) }));
  const take = (candidate) => {
    if (offered.length === mostOffered) return false;
    const line = lineIn(candidate.label);
    // A set that cannot read the line is not the line's set.
    if (line.includes('\ufffd') || offered.some((shown) => shown.line === line)) return false;
    offered.push({ label: candidate.label, line });
    return true;
  };
  ranked.filter((candidate) => candidate.readers).forEach(take);
  const otherKind = ranked.filter((candidate) => candidate.multiByte !== ranked[0].multiByte && candidate.whole);
  otherKind.some(take);
  ranked.filter((candidate) => candidate.label === Western).forEach(take);
  otherKind.forEach(take);
  ranked.forEach(take);
  return offered;
}

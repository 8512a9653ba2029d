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
// order to try them when it cannot tell them apart: the reader's own first
// (by the browser's languages, as browsers choose their fallback), then by
// how many people's Windows use them (Simplified Chinese, Japanese,
// Traditional Chinese, Korean; EUC-JP is Unix's).
const multiByte = ['gbk', 'shift_jis', 'big5', 'euc-kr', 'euc-jp'];
const readersSet = [[/^ja\b/i, 'shift_jis'], [/^ko\b/i, 'euc-kr'], [/^zh-(tw|hk|mo|hant)\b/i, 'big5'], [/^zh\b/i, 'gbk']];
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

// Where a set stands among those chardet gives the same confidence.
function tieOrder(label, languages) {
  const own = languages.flatMap((language) => readersSet.filter(([pattern]) => pattern.test(language)))
    .map(([, set]) => set);
  const mine = own.indexOf(label);
  return mine >= 0 ? mine : own.length + (multiByte.includes(label) ? multiByte.indexOf(label) : multiByte.length);
}

/// The sets `text` (bytes) is likeliest in, best first, each once:
/// [{ label, confidence, multiByte, whole }] (whole: every byte is part of
/// a letter in that set). Of sets chardet gives the same
/// confidence (double-byte sets all get 10 when it finds too few letters to
/// judge), those that read every byte as a letter come first, then as
/// `languages` (the reader's, as navigator.languages) and multiByte say.
export function likelyCharsets(text, languages = navigator.languages ?? []) {
  const analysed = text.subarray(0, analysedLength);
  const found = [];
  const canonical = new Set();
  for (const { name, confidence } of chardet.analyse(analysed)) {
    const label = labelFor(name);
    if (label === null) continue;
    const decodes = new TextDecoder(label).encoding;
    if (canonical.has(decodes)) continue;
    canonical.add(decodes);
    found.push({ label, confidence, multiByte: multiByte.includes(label), whole: readsWhole(analysed, label) });
  }
  found.sort((a, b) => b.confidence - a.confidence || b.whole - a.whole ||
    tieOrder(a.label, languages) - tieOrder(b.label, languages));
  return found;
}

/// Whether the first of `ranked` (as likelyCharsets gives them) is a guess
/// that the person should check against the others.
export const isUnsure = (ranked) => {
  const [first, second] = ranked;
  return first === undefined || first.confidence < sureConfidence ||
    (second !== undefined && first.confidence - second.confidence < sureLead) ||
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

/// The sets to offer for `text` when the detector is unsure: two or three
/// that show its first line of letters differently (else there is nothing to
/// pick between). Single-byte sets read any bytes as some letters, so the
/// likeliest double-byte set is offered whenever the detector finds one
/// possible, and the reverse: [{ label, line }].
export function setsToOffer(ranked, text) {
  const sample = firstLineBeyondAscii(text);
  const lineIn = (label) => new TextDecoder(label).decode(sample).trim();
  // The likeliest is what the preview shows: always offered, first.
  const offered = ranked.slice(0, 1).map(({ label }) => ({ label, line: lineIn(label) }));
  const take = (candidate) => {
    if (offered.length === 3) return false;
    const line = lineIn(candidate.label);
    // A set that cannot read the line is not the line's set.
    if (line.includes('\ufffd') || offered.some((shown) => shown.line === line)) return false;
    offered.push({ label: candidate.label, line });
    return true;
  };
  ranked.filter((candidate) => candidate.multiByte !== ranked[0].multiByte).some(take);
  ranked.forEach(take);
  return offered;
}

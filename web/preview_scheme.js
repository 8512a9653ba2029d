// The preview's copy of a page, which is the page as the converter made it
// but for two attributes that only the preview needs (the saved page is
// left as it is):
// - a class markup page's stylesheet follows the reader's light or dark
//   scheme, and a page's theme switch (data-theme on html) wins over it,
//   so the preview's copy gets that switch;
// - a frame is a stop of the Tab key only where its page has one
//   (Chromium), so the copy's body is one, and the keys scroll the preview.

// Named apart: the single file puts every script in one scope.
const classPageStart = new TextEncoder().encode('<!DOCTYPE html>\n<html');
const bodyTags = ['<body', '<BODY'].map((tag) => new TextEncoder().encode(tag));

// Where the first of `tags` (bytes) begins in `page`, or -1.
function firstTag(page, tags) {
  for (let at = page.indexOf(0x3c); at >= 0; at = page.indexOf(0x3c, at + 1)) {
    const found = tags.find((tag) => tag.every((byte, i) => page[at + i] === byte));
    // "<body" followed by a blank or ">", not "<bodyx".
    if (found && [0x20, 0x3e, 0x0a, 0x0d, 0x09].includes(page[at + found.length])) return at + found.length;
  }
  return -1;
}

// `page` with `insertions` ([at, text], in order) put in.
function withInserted(page, insertions) {
  const added = insertions.map(([at, text]) => [at, new TextEncoder().encode(text)]);
  const preview = new Uint8Array(page.length + added.reduce((total, [, bytes]) => total + bytes.length, 0));
  let from = 0;
  let to = 0;
  for (const [at, bytes] of added) {
    preview.set(page.subarray(from, at), to);
    to += at - from;
    preview.set(bytes, to);
    to += bytes.length;
    from = at;
  }
  preview.set(page.subarray(from), to);
  return preview;
}

/// The bytes to preview `page` by in `scheme` ('light' or 'dark'): a class
/// markup page (an HTML5 document) with data-theme on its html, and any
/// page with its body in the tab order.
export function previewBytes(page, scheme) {
  const insertions = [];
  if (page.length >= classPageStart.length && classPageStart.every((byte, i) => page[i] === byte)) {
    // Right after the tag's name.
    insertions.push([classPageStart.length, ` data-theme="${scheme === 'dark' ? 'dark' : 'light'}"`]);
  }
  const body = firstTag(page, bodyTags);
  if (body >= 0) insertions.push([body, ' tabindex="0"']);
  return withInserted(page, insertions);
}

// The scheme a class markup page is previewed in: the stylesheet it
// carries follows the reader's light or dark scheme, and a page's theme
// switch (data-theme on html) wins over it, so the preview's copy of the
// page gets that switch. The saved page is left as the converter made it.

// Named apart: the single file puts every script in one scope.
const classPageStart = new TextEncoder().encode('<!DOCTYPE html>\n<html');

/// The bytes to preview `page` by in `scheme` ('light' or 'dark'): a class
/// markup page (an HTML5 document) with data-theme on its html; any other
/// page as it is.
export function previewBytes(page, scheme) {
  if (page.length < classPageStart.length || !classPageStart.every((byte, i) => page[i] === byte)) return page;
  const attribute = new TextEncoder().encode(` data-theme="${scheme === 'dark' ? 'dark' : 'light'}"`);
  const at = classPageStart.length;  // right after the tag's name
  const preview = new Uint8Array(page.length + attribute.length);
  preview.set(page.subarray(0, at));
  preview.set(attribute, at);
  preview.set(page.subarray(at), at + attribute.length);
  return preview;
}

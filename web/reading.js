// Reading a picked file, and why it could not be read: a browser reads
// only so much, and refuses a file that changed since it was picked.

// The most a browser reads of a file: Chromium 156 reads 2 GiB - 2 MiB
// (one byte more fails as a changed file does, NotReadableError), Firefox
// 153 reads the size modulo 4 GiB (1 GiB of a 5 GiB file).
const LARGEST_FILE_READ = 2 ** 31 - 2 ** 21;

const changedSincePicked =
  'This file could not be read: it was changed, moved or deleted after it was picked. Pick it again.';

const megabytes = (bytes) => `${Math.floor(bytes / 1e6).toLocaleString('en')} MB`;

// Why a picked file could not be read. A browser refuses a file that was
// changed, moved or deleted since it was picked (Chromium: NotReadableError
// or NotFoundError; Firefox: AbortError); only a failure to get the memory
// for it (RangeError) says anything about its size.
function describeReadError(error) {
  if (['NotFoundError', 'NotReadableError', 'AbortError'].includes(error.name)) return changedSincePicked;
  if (error.name === 'RangeError') return 'This file could not be read: it is too large for this browser.';
  return `This file could not be read (${error.name}).`;
}

/// The bytes of a picked `file` ({ bytes }), or why they can't be had
/// ({ problem }, a sentence). A file is not read at all when it is longer
/// than a browser reads or than `largestPage`, the converter's bound: its
/// page would be longer still.
export async function readPickedFile(file, largestPage) {
  const largest = Math.min(LARGEST_FILE_READ, largestPage);
  if (file.size > largest) {
    return { problem: `This file (${megabytes(file.size)}) is too large to convert in a browser, which takes ` +
      `files up to ${megabytes(largest)}; the command-line lspcolor has no such limit.` };
  }
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    return { problem: describeReadError(error) };
  }
  // Firefox reads a file changed since it was picked as it is now: a size
  // other than the one picked shows that it changed.
  if (bytes.length !== file.size) return { problem: changedSincePicked };
  return { bytes };
}

// An archive of saved pages, written in the page itself: a ZIP file whose
// members are stored as they are (pages are saved to disk, where their
// size matters little, and storing keeps this writer small enough for the
// single file and every byte of a page as the converter made it). Names
// are UTF-8, flagged so; no ZIP64, so an archive holds less than 4 GiB in
// fewer than 65,535 members (zipRefusal says so before one is written).

// Named apart: the single file puts every script in one scope.
const zipCrcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const zipLargest = 2 ** 32 - 1;
const zipMostMembers = 0xffff;

/// The CRC-32 of `bytes` (a Uint8Array), as ZIP keeps it.
export function crc32(bytes) {
  let crc = 0xffffffff;
  for (let i = 0; i < bytes.length; i += 1) crc = zipCrcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

// The headers of one member, and of the archive's end, as ZIP lays them out.
function zipHeader(signature, fields, name) {
  const header = new Uint8Array(4 + fields.reduce((total, [size]) => total + size, 0) + name.length);
  const view = new DataView(header.buffer);
  view.setUint32(0, signature, true);
  let at = 4;
  for (const [size, value] of fields) {
    if (size === 2) view.setUint16(at, value, true);
    else view.setUint32(at, value, true);
    at += size;
  }
  header.set(name, at);
  return header;
}

/// Why `members` ([{ name, size }], size in bytes) can't be one archive,
/// a phrase, or null when they can.
export function zipRefusal(members) {
  if (members.length > zipMostMembers) return `more than ${zipMostMembers.toLocaleString('en')} pages`;
  const total = members.reduce((sum, { name, size }) => sum + 76 + 2 * new TextEncoder().encode(name).length + size, 22);
  return total > zipLargest ? 'more than 4 GiB of pages' : null;
}

/// The archive of `members` ([{ name, bytes, crc }]: a name, a Blob or a
/// Uint8Array, and its crc32), each dated `date`, as a Blob. The members'
/// bytes are taken as they are, not copied (a Blob refers to them).
export function zipArchive(members, date) {
  const time = (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1);
  const day = ((Math.max(date.getFullYear(), 1980) - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate();
  const utf8Names = 0x0800;
  const parts = [];
  const directory = [];
  let offset = 0;
  for (const { name, bytes, crc } of members) {
    const encoded = new TextEncoder().encode(name);
    const size = bytes.size ?? bytes.length;
    const common = [[2, utf8Names], [2, 0], [2, time], [2, day], [4, crc], [4, size], [4, size], [2, encoded.length], [2, 0]];
    const local = zipHeader(0x04034b50, [[2, 20], ...common], encoded);
    directory.push(zipHeader(0x02014b50, [[2, 20], [2, 20], ...common, [2, 0], [2, 0], [2, 0], [4, 0], [4, offset]], encoded));
    parts.push(local, bytes);
    offset += local.length + size;
  }
  const directorySize = directory.reduce((total, header) => total + header.length, 0);
  const end = zipHeader(0x06054b50, [[2, 0], [2, 0], [2, members.length], [2, members.length], [4, directorySize],
    [4, offset], [2, 0]], new Uint8Array(0));
  return new Blob([...parts, ...directory, end], { type: 'application/zip' });
}

// Draws the page's icons as PNG files: four tiles of the board in the game's warm colours on a
// dark square, in the sizes browsers ask for (192 and 512 pixels) and a maskable one whose
// tiles keep inside the safe circle a launcher may cut out.
//   node web/make-icons.mjs OUTPUT_FOLDER
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

const background = [0x1b, 0x1a, 0x2e];
const tiles = [[0xee, 0xe4, 0xda], [0xed, 0xc2, 0x2e], [0xf5, 0x95, 0x63], [0xf6, 0x5e, 0x3b]];

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; bit++) {
      crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
    }
  }
  return ~crc >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'ascii');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

// The colour at (x, y) of an icon `size` wide whose board fills `fill` of it.
function colourAt(x, y, size, fill) {
  const margin = (size * (1 - fill)) / 2;
  const cell = (size - 2 * margin) / 2;
  const gap = cell * 0.08;
  const u = x - margin;
  const v = y - margin;
  if (u < 0 || v < 0 || u >= 2 * cell || v >= 2 * cell) {
    return background;
  }
  const column = Math.floor(u / cell);
  const row = Math.floor(v / cell);
  const inX = u - column * cell;
  const inY = v - row * cell;
  if (inX < gap || inY < gap || inX > cell - gap || inY > cell - gap) {
    return background;
  }
  return tiles[row * 2 + column];
}

function png(size, fill) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per channel
  header[9] = 2;  // RGB
  const rows = Buffer.alloc(size * (1 + 3 * size));
  for (let y = 0; y < size; y++) {
    const start = y * (1 + 3 * size);
    rows[start] = 0;  // no filter
    for (let x = 0; x < size; x++) {
      const colour = colourAt(x + 0.5, y + 0.5, size, fill);
      rows.set(colour, start + 1 + 3 * x);
    }
  }
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                        chunk('IHDR', header), chunk('IDAT', deflateSync(rows)),
                        chunk('IEND', Buffer.alloc(0))]);
}

const folder = process.argv[2];
if (!folder) {
  console.error('make-icons: give the output folder');
  process.exit(2);
}
mkdirSync(folder, { recursive: true });
writeFileSync(join(folder, 'icon-192.png'), png(192, 0.8));
writeFileSync(join(folder, 'icon-512.png'), png(512, 0.8));
writeFileSync(join(folder, 'icon-maskable-512.png'), png(512, 0.56));

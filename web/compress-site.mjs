// Compresses the page's files once, as a static host keeps them beside the files: FILE.br
// (brotli, its best level) and FILE.gz (gzip, its best level), which web/serve.mjs answers with
// for a browser that takes them. Pictures are compressed already and are left as they are.
//   node web/compress-site.mjs SITE_FOLDER
import { readdirSync, readFileSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import { extname, join } from 'node:path';
import { brotliCompress, constants, gzip } from 'node:zlib';
import { promisify } from 'node:util';

const kept = new Set(['.png', '.br', '.gz']);

function files(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
}

const site = process.argv[2];
if (!site) {
  console.error('compress-site: give the site folder');
  process.exit(2);
}
const brotli = promisify(brotliCompress);
const deflate = promisify(gzip);
await Promise.all(files(site).filter((file) => !kept.has(extname(file))).map(async (file) => {
  const body = readFileSync(file);
  const [br, gz] = await Promise.all([
    brotli(body, { params: { [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_SIZE_HINT]: body.length } }),
    deflate(body, { level: 9 }),
  ]);
  // The file and its compressed copies carry the same time, in whole seconds (which every
  // file system keeps exactly): a file changed after them is newer than its copies.
  const time = Math.floor(statSync(file).mtimeMs / 1000);
  for (const [suffix, bytes] of [['.br', br], ['.gz', gz]]) {
    writeFileSync(file + suffix, bytes);
    utimesSync(file + suffix, time, time);
  }
  utimesSync(file, time, time);
}));

// Serves the built page (build-web/site/) on 127.0.0.1 and prints its address: the files as
// they are, compressed with gzip for a browser that takes it, with the types browsers insist
// on (application/wasm for streaming compilation). A port of 0 takes a free one.
//   node web/serve.mjs SITE_FOLDER [PORT]
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.json': 'application/json',
};

const root = normalize(process.argv[2] || '');
const port = Number(process.argv[3] || 0);
if (!process.argv[2]) {
  console.error('serve: give the site folder');
  process.exit(2);
}
const compressed = new Map();

async function answer(request, response) {
  const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
  if (file !== root && !file.startsWith(root.endsWith(sep) ? root : root + sep)) {
    response.writeHead(403).end();
    return;
  }
  let body;
  let version;
  try {
    const facts = await stat(file);
    if (!facts.isFile()) {
      throw new Error('not a file');
    }
    body = await readFile(file);
    version = `${file}\t${facts.size}\t${facts.mtimeMs}`;
  } catch {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    return;
  }
  const headers = {
    'Content-Type': types[extname(file)] || 'application/octet-stream',
    // Every request asks again; the service worker keeps the copies for offline play.
    'Cache-Control': 'no-cache',
  };
  if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
    // A file rebuilt while the server runs is compressed anew.
    if (!compressed.has(version)) {
      compressed.set(version, gzipSync(body, { level: 9 }));
    }
    body = compressed.get(version);
    headers['Content-Encoding'] = 'gzip';
  }
  headers['Content-Length'] = body.length;
  response.writeHead(200, headers);
  response.end(request.method === 'HEAD' ? undefined : body);
}

const server = createServer((request, response) => {
  answer(request, response).catch(() => response.writeHead(500).end());
});
server.listen(port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});

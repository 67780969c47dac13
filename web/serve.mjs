// Serves the built page (build-web/site/) on 127.0.0.1 and prints its address, as a static
// host serves it: each file compressed the best way the browser takes (the brotli or gzip copy
// that scripts/web made beside it, once it is seen to hold the file's bytes; a file changed
// after its copies were made is compressed here with gzip), with the types browsers insist on (application/wasm for streaming compilation)
// and a validator, so that a browser that asks again for a file it has gets "not modified"
// instead of the file. A port of 0 takes a free one. With a certificate and its key it serves
// https, as a real host does: a browser asks for brotli only over https.
//   node web/serve.mjs SITE_FOLDER [PORT [CERT_PEM KEY_PEM]]
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createServer as createTlsServer } from 'node:https';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';
import { brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.ttf': 'font/ttf',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.json': 'application/json',
};
// Compressed already.
const stored = new Set(['.png']);

const root = normalize(process.argv[2] || '');
const port = Number(process.argv[3] || 0);
const [certificate, key] = process.argv.slice(4, 6);
if (!process.argv[2]) {
  console.error('serve: give the site folder');
  process.exit(2);
}
const compressedHere = new Map();
// Whether a compressed copy holds its file's bytes, by the file's version and the copy.
const copyChecked = new Map();
const unpack = { br: brotliDecompressSync, gzip: gunzipSync };

async function fileFacts(file) {
  try {
    const facts = await stat(file);
    return facts.isFile() ? facts : null;
  } catch {
    return null;
  }
}

/// The body to send for `file` and its encoding, for a browser that accepts `accepted`.
async function encodedBody(file, facts, accepted) {
  if (stored.has(extname(file))) {
    return { body: await readFile(file) };
  }
  for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (!new RegExp(`\\b${encoding}\\b`).test(accepted)) {
      continue;
    }
    const copy = await fileFacts(file + suffix);
    if (!copy) {
      continue;
    }
    const version = `${file}${suffix}\t${facts.size}\t${facts.mtimeMs}\t${copy.size}\t${copy.mtimeMs}`;
    const body = await readFile(file + suffix);
    if (!copyChecked.has(version)) {
      copyChecked.set(version, unpack[encoding](body).equals(await readFile(file)));
    }
    if (copyChecked.get(version)) {
      return { body, encoding };
    }
  }
  if (/\bgzip\b/.test(accepted)) {
    const version = `${file}\t${facts.size}\t${facts.mtimeMs}`;
    if (!compressedHere.has(version)) {
      compressedHere.set(version, gzipSync(await readFile(file), { level: 6 }));
    }
    return { body: compressedHere.get(version), encoding: 'gzip' };
  }
  return { body: await readFile(file) };
}

async function answer(request, response) {
  const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
  if (file !== root && !file.startsWith(root.endsWith(sep) ? root : root + sep)) {
    response.writeHead(403).end();
    return;
  }
  const facts = await fileFacts(file);
  if (!facts) {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    return;
  }
  // Weak: the brotli, gzip and plain bodies are the same file.
  const tag = `W/"${facts.size.toString(16)}-${Math.floor(facts.mtimeMs).toString(16)}"`;
  const headers = {
    'Content-Type': types[extname(file)] || 'application/octet-stream',
    // Every request asks again; the service worker keeps the copies for offline play.
    'Cache-Control': 'no-cache',
    'ETag': tag,
    'Vary': 'Accept-Encoding',
  };
  if (request.headers['if-none-match'] === tag) {
    response.writeHead(304, headers).end();
    return;
  }
  const { body, encoding } = await encodedBody(file, facts, request.headers['accept-encoding'] || '');
  if (encoding) {
    headers['Content-Encoding'] = encoding;
  }
  headers['Content-Length'] = body.length;
  response.writeHead(200, headers);
  response.end(request.method === 'HEAD' ? undefined : body);
}

const respond = (request, response) => {
  answer(request, response).catch(() => response.writeHead(500).end());
};
const server = certificate
  ? createTlsServer({ cert: readFileSync(certificate), key: readFileSync(key) }, respond)
  : createServer(respond);
server.listen(port, '127.0.0.1', () => {
  console.log(`${certificate ? 'https' : 'http'}://127.0.0.1:${server.address().port}/`);
});

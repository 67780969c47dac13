// Measures the page as a player's phone first meets it. A benchmark, not a test: it prints
// figures and judges nothing.
//  - what a player downloads: each file the page loads and the service worker keeps, plain and
//    as web/serve.mjs serves it (its brotli and gzip copies, as a static host keeps them), and
//    the bytes that crossed the wire in a cold load, the service worker's copies included:
//    over https, as a host serves a page (Chromium asks for brotli only there), and over http
//    (gzip), as scripts/web serve does;
//  - the time from the start of the page's load to the game's first picture and to its title,
//    on loopback over https with a cold cache (a new profile each run) in headless Chromium;
//  - the time of the game's frames while it plays bench/perf/swipes.script there.
//   node bench/web/measure.mjs [RUNS]     (after scripts/web; cd web && npm ci once; 5 runs)
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';

import {
  certificateFor127, consoleLines, repository, serveSite, site, startBrowser, trusting,
} from '../../web/tests/browser.mjs';

function files(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
}

const sizeOf = (file) => {
  try {
    return statSync(file).size;
  } catch {
    return statSync(file.replace(/\.(br|gz)$/, '')).size;  // kept plain (pictures)
  }
};
const column = (value) => String(value).padStart(10);

function reportSizes() {
  const served = files(site).filter((file) => !/\.(br|gz)$/.test(file)).sort();
  const totals = { page: [0, 0, 0], fonts: [0, 0, 0] };
  console.log(`${'file'.padEnd(34)}${column('plain')}${column('brotli')}${column('gzip')}`);
  for (const file of served) {
    const sizes = [sizeOf(file), sizeOf(file + '.br'), sizeOf(file + '.gz')];
    const group = relative(site, file).startsWith('fonts/') ? totals.fonts : totals.page;
    sizes.forEach((size, i) => { group[i] += size; });
    console.log(`${relative(site, file).padEnd(34)}${sizes.map(column).join('')}`);
  }
  console.log(`${'downloaded by every player'.padEnd(34)}${totals.page.map(column).join('')}`);
  console.log(`${'whole fonts, for rare characters'.padEnd(34)}${totals.fonts.map(column).join('')}`);
}

/// The bytes a cold load moves over the wire until the title is shown and the service worker
/// has kept its copies, and the encoding the wasm came in.
async function coldLoadBytes(url, browserArguments) {
  const chromium = await startBrowser(browserArguments);
  const page = await chromium.browser.newPage();
  const log = consoleLines(page);
  const client = await page.target().createCDPSession();
  await client.send('Network.enable');
  let bytes = 0;
  let wasmEncoding = 'none';
  const urls = new Map();
  client.on('Network.requestWillBeSent', (event) => urls.set(event.requestId, event.request.url));
  client.on('Network.loadingFinished', (event) => {
    bytes += event.encodedDataLength;
    if (process.env.VORNEX_MEASURE_REQUESTS) {
      console.log(`  ${event.encodedDataLength} ${urls.get(event.requestId)}`);
    }
  });
  client.on('Network.responseReceived', (event) => {
    if (event.response.url.endsWith('.wasm')) {
      wasmEncoding = event.response.headers['Content-Encoding'] ?? event.response.headers['content-encoding'] ?? 'none';
    }
  });
  // The service worker fetches in a target of its own.
  const workerBytes = [];
  chromium.browser.on('targetcreated', async (target) => {
    if (target.type() !== 'service_worker') {
      return;
    }
    const session = await target.createCDPSession();
    const counted = { bytes: 0 };
    workerBytes.push(counted);
    session.on('Network.loadingFinished', (event) => { counted.bytes += event.encodedDataLength; });
    await session.send('Network.enable');
  });
  await page.goto(url);
  await log.waitFor(/onLoginSuccess/);
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    while (registration.active.state !== 'activated') {
      await new Promise((done) => registration.active.addEventListener('statechange', done, { once: true }));
    }
  });
  await chromium.stop();
  const worker = workerBytes.reduce((sum, counted) => sum + counted.bytes, 0);
  console.log(`a cold load from ${url} moved ${bytes} bytes for the page and ${worker} for ` +
    `the service worker's copies (${bytes + worker} in all); the wasm came ${wasmEncoding}-encoded`);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const spread = (values) => `median ${median(values).toFixed(0)} ms, ` +
  `${Math.min(...values).toFixed(0)} to ${Math.max(...values).toFixed(0)} ms`;

async function loadTimes(url, browserArguments, runs) {
  const firstPictures = [];
  const titles = [];
  for (let run = 1; run <= runs; run++) {
    const chromium = await startBrowser(browserArguments);
    const page = await chromium.browser.newPage();
    const log = consoleLines(page);
    // The page notes when each line is written, in its own clock (0 is the start of the load).
    await page.evaluateOnNewDocument(() => {
      const write = console.log;
      window.milestones = {};
      console.log = function (text, ...rest) {
        if (typeof text === 'string') {
          window.milestones[text.replace(/ [0-9]+ ms$/, '')] ??= performance.now();
        }
        return write.call(console, text, ...rest);
      };
    });
    await page.goto(url + '?timings');
    await log.waitFor(/^title shown /);
    const milestones = await page.evaluate(() => window.milestones);
    firstPictures.push(milestones['first content frame']);
    titles.push(milestones['title shown']);
    console.log(`run ${run}: first picture ${firstPictures.at(-1).toFixed(0)} ms, title ` +
      `${titles.at(-1).toFixed(0)} ms after the page began to load`);
    await chromium.stop();
  }
  console.log(`first picture: ${spread(firstPictures)}; title: ${spread(titles)} (${runs} runs)`);
}

/// The frames of a played game: the swipes script, as the native build's benchmark plays it.
async function swipeFrames() {
  const copy = mkdtempSync(join(tmpdir(), 'vornex-measure-'));
  cpSync(site, copy, { recursive: true });
  cpSync(join(repository, 'bench', 'perf', 'swipes.script'), join(copy, 'swipes.script'));
  const played = await serveSite(copy);
  const chromium = await startBrowser();
  const page = await chromium.browser.newPage();
  const log = consoleLines(page);
  await page.goto(played.url + '?seed=7&script=swipes.script');
  await log.waitFor(/onLoginSuccess/);
  await page.evaluate(() => {
    window.frameTimes = [];
    Module.onGameFrame = (ms) => window.frameTimes.push(ms);
  });
  await log.waitFor(/^the game has ended$/);
  const times = (await page.evaluate(() => window.frameTimes)).sort((a, b) => a - b);
  const at = (share) => times[Math.min(times.length - 1, Math.floor(share * times.length))];
  console.log(`swipes script at 1280x720: ${times.length} frames run, median ` +
    `${at(0.5).toFixed(2)} ms, 95th percentile ${at(0.95).toFixed(2)} ms, longest ` +
    `${times[times.length - 1].toFixed(2)} ms (each frame's whole pass on the page's main thread)`);
  await chromium.stop();
  await played.stop();
  rmSync(copy, { recursive: true, force: true });
}

reportSizes();
const certificates = mkdtempSync(join(tmpdir(), 'vornex-measure-tls-'));
const tls = certificateFor127(certificates);
const trust = [trusting(tls.certificate)];
const secure = await serveSite(site, tls);
const plain = await serveSite(site);
await coldLoadBytes(secure.url, trust);
await coldLoadBytes(plain.url, []);
await plain.stop();
await loadTimes(secure.url, trust, Number(process.argv[2] || 5));
await secure.stop();
rmSync(certificates, { recursive: true, force: true });
await swipeFrames();

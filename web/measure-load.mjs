// Measures the page as a player's phone first meets it: its files compressed as served, the
// time from the start of the page's load to the game's first picture and to its title, on
// loopback with a cold cache (a new profile each time) in headless Chromium, and the time the
// game's frames take while it plays bench/perf/swipes.script there. A benchmark, not a test:
// it prints figures and judges nothing.
//   node web/measure-load.mjs [RUNS]     (after scripts/web; cd web && npm ci once)
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { gzipSync } from 'node:zlib';

import { consoleLines, repository, serveSite, site, startBrowser } from './tests/browser.mjs';

function files(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
}

let total = 0;
for (const file of files(site).sort()) {
  const served = gzipSync(readFileSync(file), { level: 9 }).length;
  total += served;
  console.log(`${relative(site, file).padEnd(28)} ${String(served).padStart(9)} bytes served`);
}
console.log(`${'everything'.padEnd(28)} ${String(total).padStart(9)} bytes served`);

const runs = Number(process.argv[2] || 3);
const server = await serveSite();
for (let run = 1; run <= runs; run++) {
  const chromium = await startBrowser();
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
  await page.goto(server.url + '?timings');
  await log.waitFor(/^title shown /);
  const milestones = await page.evaluate(() => window.milestones);
  const firstPicture = milestones['first content frame'];
  const title = milestones['title shown'];
  console.log(`run ${run}: first picture ${firstPicture.toFixed(0)} ms, title ${title.toFixed(0)} ms after the page began to load`);
  await chromium.stop();
}
await server.stop();

// The frames of a played game: the swipes script, as the native build's benchmark plays it.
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
console.log(`swipes script: ${times.length} frames run, median ${at(0.5).toFixed(2)} ms, ` +
  `95th percentile ${at(0.95).toFixed(2)} ms, longest ${times[times.length - 1].toFixed(2)} ms`);
await chromium.stop();
await played.stop();
rmSync(copy, { recursive: true, force: true });

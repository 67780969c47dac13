// Measures the page as a player's phone first meets it: its files compressed as served, and
// the time from the start of the page's load to the game's first picture and to its title, on
// loopback with a cold cache (a new profile each time) in headless Chromium. A benchmark, not
// a test: it prints figures and judges nothing.
//   node web/measure-load.mjs [RUNS]     (after scripts/web; cd web && npm ci once)
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { gzipSync } from 'node:zlib';

import { consoleLines, serveSite, site, startBrowser } from './tests/browser.mjs';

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

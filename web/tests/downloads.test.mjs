// Bundles fetched by a page over https, through the engine's Downloader as the game fetches
// them from a remote host: a small page program (build-web/fetch-bundles.js) opens the bundles
// its address names and writes a line for each as it ends. The page is served by web/serve.mjs
// over https with a certificate made for the run, which the browser is told to trust.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { certificateFor127, consoleLines, repository, serveSite, startBrowser, trusting } from './browser.mjs';

const hangGuard = { timeout: 120000 };
const built = join(repository, 'build-web');
const bundle = join(repository, 'build', 'StreamingAssets', 'common');

/// The number of entries of a zip archive, as Python's zipfile reads it.
function entryCount(file) {
  return Number(execFileSync('/usr/bin/python3', ['-c',
    'import sys, zipfile; print(len(zipfile.ZipFile(sys.argv[1]).namelist()))', file],
  { encoding: 'utf8' }).trim());
}

describe('bundles over https in the page', () => {
  let folder;
  let server;
  let chromium;

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'vornex-downloads-'));
    const served = join(folder, 'site');
    mkdirSync(join(served, 'bundles'), { recursive: true });
    for (const name of ['fetch-bundles.js', 'fetch-bundles.wasm']) {
      copyFileSync(join(built, name), join(served, name));
    }
    copyFileSync(bundle, join(served, 'bundles', 'common'));
    // The program's arguments come from the address after '#', as JSON.
    writeFileSync(join(served, 'index.html'), [
      '<!doctype html><meta charset="utf-8">',
      '<script>var Module = { arguments: JSON.parse(decodeURIComponent(location.hash.slice(1))),',
      '  print: (text) => console.log(text), printErr: (text) => console.log(text) };</script>',
      '<script src="fetch-bundles.js"></script>',
    ].join('\n'));
    const tls = certificateFor127(folder);
    server = await serveSite(served, tls);
    chromium = await startBrowser([trusting(tls.certificate)]);
  });

  after(async () => {
    await chromium?.stop();
    await server?.stop();
    rmSync(folder, { recursive: true, force: true });
  });

  /// Opens the page on `downloads` ([url, most bytes] pairs); the lines it wrote for them.
  async function fetchInPage(downloads) {
    const page = await chromium.browser.newPage();
    const log = consoleLines(page);
    await page.goto(`${server.url}#${encodeURIComponent(JSON.stringify(downloads.flat().map(String)))}`);
    await log.waitFor(/^all bundles ended$/);
    await page.close();
    return log.lines.filter((line) => line.startsWith('bundle '));
  }

  test('a bundle is downloaded and opened with all its entries', hangGuard, async () => {
    const url = `${server.url}bundles/common`;
    assert.deepEqual(await fetchInPage([[url, 0]]),
      [`bundle ${url} loaded: ${entryCount(bundle)} entries`]);
  });

  test('a download that cannot succeed ends with the reason instead of waiting', hangGuard, async () => {
    const size = statSync(bundle).size;
    const cases = [
      { name: 'a missing bundle', path: 'bundles/missing', cap: 0,
        why: 'The requested URL returned error: 404' },
      { name: 'a bundle larger than its limit', path: 'bundles/common', cap: size - 1,
        why: `it is larger than the ${size - 1} bytes allowed` },
    ];
    const lines = await fetchInPage(cases.map((one) => [`${server.url}${one.path}`, one.cap]));
    for (const one of cases) {
      const url = `${server.url}${one.path}`;
      assert.ok(lines.includes(`bundle ${url} failed: bundle "fetched": download of ${url} failed: ${one.why}`),
        `${one.name}: ${JSON.stringify(lines)}`);
    }
  });
});

// What the browser tests share: the page served on 127.0.0.1 by web/serve.mjs, and Debian's
// chromium started headless by puppeteer-core in a profile of its own, which it never
// downloads. Every wait is for something the page shows or writes, never for a length of time.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = dirname(fileURLToPath(import.meta.url));
export const repository = join(here, '..', '..');
export const site = join(repository, 'build-web', 'site');

/// Starts the page's server on a free port; resolves to { url, stop }.
export function serveSite(folder = site) {
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [join(repository, 'web', 'serve.mjs'), folder, '0'], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    server.once('error', reject);
    server.stdout.setEncoding('utf8');
    let out = '';
    server.stdout.on('data', (text) => {
      out += text;
      const address = out.match(/^(http:\/\/127\.0\.0\.1:\d+\/)$/m);
      if (address) {
        resolve({
          url: address[1],
          stop: () => new Promise((done) => {
            if (server.exitCode !== null || server.signalCode !== null) {
              done();
              return;
            }
            server.once('exit', () => done());
            server.kill();
          }),
        });
      }
    });
    server.once('exit', (code) => reject(new Error(`the server ended (${code}) before it served`)));
  });
}

/// Debian's chromium, headless, in a new empty profile; resolves to { browser, stop }.
export async function startBrowser(extraArguments = []) {
  const profile = mkdtempSync(join(tmpdir(), 'vornex-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--window-size=1280,720',
    // The game's sound may start without a gesture in a test.
    '--autoplay-policy=no-user-gesture-required',
    ...extraArguments,
  ];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args,
    defaultViewport: { width: 1280, height: 720, deviceScaleFactor: 1 },
  });
  return {
    browser,
    stop: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/// Collects the page's console lines; `waitFor(pattern)` resolves with the first line that
/// matches, among those seen already or yet to come.
export function consoleLines(page) {
  const lines = [];
  const waiting = [];
  page.on('console', (message) => {
    const text = message.text();
    lines.push(text);
    for (const wait of [...waiting]) {
      if (wait.pattern.test(text)) {
        waiting.splice(waiting.indexOf(wait), 1);
        wait.resolve(text);
      }
    }
  });
  return {
    lines,
    waitFor(pattern) {
      const seen = lines.find((line) => pattern.test(line));
      if (seen !== undefined) {
        return Promise.resolve(seen);
      }
      return new Promise((resolve) => waiting.push({ pattern, resolve }));
    },
  };
}

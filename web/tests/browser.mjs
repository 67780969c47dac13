// What the browser tests share: the page served on 127.0.0.1 by web/serve.mjs, and Debian's
// chromium started headless by puppeteer-core in a profile of its own, which it never
// downloads. Every wait is for something the page shows or writes, never for a length of time.
import { execFileSync, spawn } from 'node:child_process';
import { X509Certificate, createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = dirname(fileURLToPath(import.meta.url));
export const repository = join(here, '..', '..');
export const site = join(repository, 'build-web', 'site');

/// Starts the page's server on a free port (over https with `tls`, a { certificate, key }
/// pair of PEM files); resolves to { url, stop }.
export function serveSite(folder = site, tls = null) {
  return new Promise((resolve, reject) => {
    const files = tls ? [tls.certificate, tls.key] : [];
    const server = spawn(process.execPath, [join(repository, 'web', 'serve.mjs'), folder, '0', ...files], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    server.once('error', reject);
    server.stdout.setEncoding('utf8');
    let out = '';
    server.stdout.on('data', (text) => {
      out += text;
      const address = out.match(/^(https?:\/\/127\.0\.0\.1:\d+\/)$/m);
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

/// The browser's argument that trusts the certificate in a PEM file, and nothing else besides
/// its own.
export function trusting(certificateFile) {
  const certificate = new X509Certificate(readFileSync(certificateFile));
  const spki = createHash('sha256')
    .update(certificate.publicKey.export({ type: 'spki', format: 'der' })).digest('base64');
  return `--ignore-certificate-errors-spki-list=${spki}`;
}

/// A certificate for 127.0.0.1 made in `folder`; { certificate, key } (PEM files).
export function certificateFor127(folder) {
  const certificate = join(folder, 'cert.pem');
  const key = join(folder, 'key.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1',
    '-nodes', '-keyout', key, '-out', certificate, '-days', '2', '-subj', '/CN=127.0.0.1',
    '-addext', 'subjectAltName=IP:127.0.0.1'], { stdio: 'ignore' });
  return { certificate, key };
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

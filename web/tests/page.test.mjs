// The page in a real browser: Debian's chromium, headless, driven by puppeteer-core against the
// page served on 127.0.0.1 (build-web/site/, made by scripts/web). Each case starts its own
// browser with an empty profile, a few side by side.
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { isDeepStrictEqual } from 'node:util';

import { consoleLines, repository, serveSite, site, startBrowser, trusting } from './browser.mjs';

const loggedIn = /onLoginSuccess/;
// A case that hangs (a browser that never answers) fails after this long instead of holding
// the run; nothing waits for a length of time.
const hangGuard = { timeout: 300000 };

/// Resolves once the page has shown `count` more animation frames.
function frames(page, count) {
  return page.evaluate((left) => new Promise((resolve) => {
    const next = () => (left-- <= 0 ? resolve() : requestAnimationFrame(next));
    requestAnimationFrame(next);
  }), count);
}

/// Opens the page and waits for the title with its agreement prompt (the channel login done
/// and a second of frames for the prompt's entrance).
async function openTitle(browser, url) {
  const page = await browser.newPage();
  const log = consoleLines(page);
  await page.goto(url);
  await log.waitFor(loggedIn);
  await frames(page, 60);
  return { page, log };
}

/// The browser's own PNG decoder, as a function living in the page: base64 text of a PNG to
/// its ImageData. Handed to page.evaluate as an argument, it serves every measure below.
function pngDecoder(page) {
  return page.evaluateHandle(() => async (base64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return context.getImageData(0, 0, image.width, image.height);
  });
}

/// The share of pixels of two PNG files (as bytes) that differ by more than `tolerance` in a
/// channel, measured by the browser's own decoder.
async function differingShare(page, first, second, tolerance) {
  return page.evaluate(async (pixels, a, b, limit) => {
    const [one, two] = [await pixels(a), await pixels(b)];
    if (one.width !== two.width || one.height !== two.height) {
      return 1;
    }
    let differing = 0;
    for (let i = 0; i < one.data.length; i += 4) {
      if (Math.abs(one.data[i] - two.data[i]) > limit ||
          Math.abs(one.data[i + 1] - two.data[i + 1]) > limit ||
          Math.abs(one.data[i + 2] - two.data[i + 2]) > limit) {
        differing += 1;
      }
    }
    return differing / (one.width * one.height);
  }, await pngDecoder(page), first.toString('base64'), second.toString('base64'), tolerance);
}

/// The local account service (build/account_service) on a free port; resolves to { url,
/// smsCode(number) (the code it prints for the number), stop }.
function startAccountService(certificates) {
  return new Promise((resolve, reject) => {
    const service = spawn(join(repository, 'build', 'account_service'),
      ['--port', '0', '--cert-dir', certificates], { stdio: ['ignore', 'pipe', 'inherit'] });
    service.once('error', reject);
    service.stdout.setEncoding('utf8');
    let out = '';
    const waiting = [];
    service.stdout.on('data', (text) => {
      out += text;
      for (const wait of [...waiting]) {
        const found = out.match(wait.pattern);
        if (found) {
          waiting.splice(waiting.indexOf(wait), 1);
          wait.resolve(found[0]);
        }
      }
    });
    const lineLike = (pattern) => new Promise((found) => {
      waiting.push({ pattern, resolve: found });
      service.stdout.emit('data', '');
    });
    lineLike(/listening on (https:\/\/127\.0\.0\.1:\d+)/).then((line) => resolve({
      url: line.replace('listening on ', ''),
      smsCode: (number) => lineLike(new RegExp(`SMS code for 86 ${number}: [0-9]{6}`)),
      stop: () => new Promise((done) => {
        if (service.exitCode !== null || service.signalCode !== null) {
          done();
          return;
        }
        service.once('exit', () => done());
        service.kill();
      }),
    }));
  });
}

/// The share of a PNG's pixels (as bytes) that are bright: text on the game's dark backdrops.
async function brightShare(page, picture) {
  return page.evaluate(async (pixelsOf, base64) => {
    const image = await pixelsOf(base64);
    const pixels = image.data;
    let bright = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      bright += pixels[i] + pixels[i + 1] + pixels[i + 2] > 300 ? 1 : 0;
    }
    return bright / (image.width * image.height);
  }, await pngDecoder(page), picture.toString('base64'));
}

const settings = 'UIRoot/Page_Setting/Page_Setting(Show)/bg';

/// Opens the page against the local account service, trusted by the browser through its own
/// certificate only, with a script that opens the settings page and logs in with the SMS code
/// the service prints, then plays `moreSteps` (from 8 s on). `prepare(page)` runs before the
/// page loads. Resolves to { page, log } once the code is in the page.
async function registerThroughThePage(t, moreSteps, prepare = async () => {}) {
  const folder = mkdtempSync(join(tmpdir(), 'vornex-account-'));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  const service = await startAccountService(join(folder, 'certs'));
  t.after(() => service.stop());

  const copy = join(folder, 'site');
  cpSync(site, copy, { recursive: true });
  writeFileSync(join(copy, 'register.script'), [
    '1.5 click UIRoot/Page_Game/Page_Game(Show)/Tran_Begin/Tips/YES',
    '2.0 click UIRoot/Page_Game/Page_Game(Show)/Tran_Begin/Button',
    '3.0 click UIRoot/Page_Game/Page_Game(Show)/Tran_Game/panel/funbutton/btn_task1',
    `3.5 type "${settings}/Login/region/NumberInputField" 13800138000`,
    `4.0 click ${settings}/Login/region/Button`,
    `6.0 smscode /tmp/service.out ${settings}/Login/region/CodeInputField`,
    `6.5 click ${settings}/Login/region/CodeButton`,
    ...moreSteps,
  ].join('\n') + '\n');
  const own = await serveSite(copy);
  t.after(() => own.stop());

  const chromium = await startBrowser([trusting(join(folder, 'certs', 'cert.pem'))]);
  t.after(() => chromium.stop());
  const page = await chromium.browser.newPage();
  const log = consoleLines(page);
  await prepare(page);
  await page.goto(`${own.url}?api=${encodeURIComponent(service.url)}&script=register.script`);
  // The player reads the SMS code off the service, as from a phone; the script types it.
  const code = await service.smsCode('13800138000');
  await page.evaluate((line) => FS.writeFile('/tmp/service.out', line + '\n'), code);
  return { page, log };
}

/// The bright share of three pictures of the page, half a second apart.
async function litShares(page) {
  const shares = [];
  for (let i = 0; i < 3; i++) {
    shares.push(await brightShare(page, await page.screenshot({ type: 'png' })));
    await frames(page, 30);
  }
  return shares;
}

/// The whole numbers of a settings store given as its files' base64 texts by their paths
/// (settings.db and its write-ahead log), read by SQLite itself (Python's) from copies in
/// `folder`; {} when the files are not a store yet.
function storedInts(folder, files) {
  const copy = mkdtempSync(join(folder, 'store-'));
  try {
    for (const [path, base64] of Object.entries(files)) {
      const name = path.split('/').pop();
      if (/^settings\.db(-wal)?$/.test(name)) {
        writeFileSync(join(copy, name), Buffer.from(base64, 'base64'));
      }
    }
    const read = spawnSync('/usr/bin/python3', ['-c', [
      'import json, sqlite3, sys',
      'rows = sqlite3.connect(sys.argv[1]).execute("select key, value from settings where kind = \'int\'")',
      'print(json.dumps(dict(rows.fetchall())))',
    ].join('\n'), join(copy, 'settings.db')], { encoding: 'utf8' });
    return read.status === 0 ? JSON.parse(read.stdout) : {};
  } finally {
    rmSync(copy, { recursive: true, force: true });
  }
}

/// The entries of `values` named in `wanted`.
function pick(values, wanted) {
  return Object.fromEntries(Object.keys(wanted).filter((key) => key in values)
    .map((key) => [key, values[key]]));
}

// The cases run four at a time, each in its own browser; the longest plays a whole script.
describe('the page', { concurrency: 4 }, () => {
  let server;

  before(async () => {
    server = await serveSite();
  });
  after(async () => {
    await server?.stop();
  });

  test('starts the game; the agreement is taken and swipes by mouse and by touch move the board',
    hangGuard, async (t) => {
      const chromium = await startBrowser();
      t.after(() => chromium.stop());
      const { page, log } = await openTitle(chromium.browser, server.url + '?seed=7&trace');
      // The agreement's YES has the focus, then the begin button: OK takes each.
      await page.keyboard.press('Enter');
      await frames(page, 30);
      await page.keyboard.press('Enter');
      await log.waitFor(/^trace: task 2 target/);
      await frames(page, 30);

      await page.mouse.move(640, 400);
      await page.mouse.down();
      await page.mouse.move(340, 400, { steps: 8 });
      await page.mouse.up();
      const left = await log.waitFor(/^trace: swipe left/);

      await frames(page, 60);
      await page.touchscreen.touchStart(640, 500);
      await page.touchscreen.touchMove(640, 350);
      await page.touchscreen.touchMove(640, 150);
      await page.touchscreen.touchEnd();
      const up = await log.waitFor(/^trace: swipe up/);
      assert.notEqual(up.replace('swipe up', ''), left.replace('swipe left', ''),
        'the board after the swipe up is the one after the swipe left');
    });

  test('plays a script with the trace of the native build', hangGuard, async (t) => {
    const folder = mkdtempSync(join(tmpdir(), 'vornex-script-'));
    t.after(() => rmSync(folder, { recursive: true, force: true }));
    const script = join(repository, 'bench', 'perf', 'swipes.script');
    // The trace goes to standard error.
    const native = spawnSync(join(repository, 'build', 'vornex'), ['--headless', '--seed', '7',
      '--trace', '--data-dir', join(folder, 'data'), '--script', script], {
      env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' },
      encoding: 'utf8',
    });
    assert.equal(native.status, 0, native.stderr);
    const traced = (lines) => lines.filter((line) => line.startsWith('trace: '));
    const expected = traced(native.stderr.split('\n'));
    assert.ok(expected.some((line) => line.startsWith('trace: swipe')), 'the native run swiped');

    const copy = join(folder, 'site');
    cpSync(site, copy, { recursive: true });
    cpSync(script, join(copy, 'swipes.script'));
    const own = await serveSite(copy);
    t.after(() => own.stop());
    const chromium = await startBrowser();
    t.after(() => chromium.stop());
    const page = await chromium.browser.newPage();
    const log = consoleLines(page);
    await page.goto(own.url + '?seed=7&trace&script=swipes.script');
    await log.waitFor(/^the game has ended$/);
    // A talk line comes on a timer of game time, which a browser's frames advance unevenly:
    // it may fall a frame to either side of a swipe. The talk lines, and everything else,
    // each come in the same order.
    const talk = (lines) => lines.filter((line) => line.startsWith('trace: talk'));
    const rest = (lines) => lines.filter((line) => !line.startsWith('trace: talk'));
    const seen = traced(log.lines);
    assert.deepEqual(rest(seen), rest(expected));
    assert.deepEqual(talk(seen), talk(expected));
  });

  test('registers a player through the page against the local account service', hangGuard,
    async (t) => {
      const { page, log } = await registerThroughThePage(t, [
        `8.0 type "${settings}/Login/setname/NameInputField" 小美`,
        `8.5 click ${settings}/Login/setname/NameBtn`,
        `10.0 click ${settings}/Scroll View/Viewport/Content/neon`,
        `10.5 click ${settings}/Btn_exit`,
        '11.0 quit',
      ]);
      await log.waitFor(/^the game has ended$/);

      const stored = await page.evaluate(() => ['/data/settings.db', '/data/settings.db-wal']
        .filter((file) => FS.analyzePath(file).exists)
        .map((file) => new TextDecoder('latin1').decode(FS.readFile(file))).join(''));
      assert.ok(stored.includes('kovaJWT'), 'the service\'s token is not kept after the login; ' +
        `the page wrote:\n${log.lines.filter((line) => !/GL Driver|WebGL/.test(line)).join('\n')}`);
      assert.deepEqual(log.lines.filter((line) => /\[error\]/.test(line)), []);
    });

  test('fetches the whole Chinese font once for a name outside the page\'s characters, and ' +
    'draws it then', hangGuard, async (t) => {
    const wholeFont = /\/fonts\/DroidSansFallbackFull\.ttf$/;
    const asked = [];
    let heldFont;
    const fontAsked = new Promise((resolve) => { heldFont = resolve; });
    const { page, log } = await registerThroughThePage(t, [
      `8.0 type "${settings}/Login/setname/NameInputField" 龘靐龘靐`,
    ], async (page) => {
      // The font's answer waits until the name has been drawn without it; the service worker,
      // which would fetch it out of the page's sight, stays out of the way.
      await page.setBypassServiceWorker(true);
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (/\/fonts\//.test(request.url())) {
          asked.push(request.url());
        }
        if (wholeFont.test(request.url())) {
          heldFont(request);
        } else {
          request.continue();
        }
      });
    });
    // Ten seconds of frames after the name is typed are more than enough for the fetch.
    const request = await Promise.race([fontAsked, frames(page, 1100).then(() => null)]);
    assert.ok(request, 'no whole font was asked for');
    await frames(page, 30);
    const before = await litShares(page);
    request.continue();
    await log.waitFor(/the font fonts\/DroidSansFallbackFull\.ttf arrived/);
    await frames(page, 30);
    const after = await litShares(page);
    // A caret may blink in the field: the least lit picture after against the most before.
    assert.ok(Math.min(...after) > Math.max(...before) + 0.0005,
      `the name lights ${before} of the picture before the font came and ${after} after`);
    assert.deepEqual(asked.map((url) => url.replace(/^.*\/fonts\//, 'fonts/')),
      ['fonts/DroidSansFallbackFull.ttf']);
  });

  test('draws the title as the native build does, but for the edges of glyphs', hangGuard, async (t) => {
    const folder = mkdtempSync(join(tmpdir(), 'vornex-native-'));
    t.after(() => rmSync(folder, { recursive: true, force: true }));
    const nativePicture = join(folder, 'title.png');
    execFileSync(join(repository, 'build', 'vornex'), ['--headless', '--size', '1280x720',
      '--seconds', '3', '--data-dir', join(folder, 'data'), '--screenshot', nativePicture], {
      env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' },
      stdio: 'ignore',
    });
    const chromium = await startBrowser();
    t.after(() => chromium.stop());
    const { page } = await openTitle(chromium.browser, server.url);
    await frames(page, 60);
    const browserPicture = await page.screenshot({ type: 'png' });
    const share = await differingShare(page, readFileSync(nativePicture), browserPicture, 64);
    assert.ok(share < 0.01, `${(share * 100).toFixed(2)} % of the pixels differ`);
  });

  test('runs no frame of the game while nothing changes on the title', hangGuard, async (t) => {
    const chromium = await startBrowser();
    t.after(() => chromium.stop());
    const { page } = await openTitle(chromium.browser, server.url);
    await frames(page, 60);
    const before = await page.evaluate(() => Module.gameFrames);
    await frames(page, 120);
    const ran = (await page.evaluate(() => Module.gameFrames)) - before;
    // The idle loop still looks a few times a second for tasks that poll.
    assert.ok(ran > 0 && ran < 60, `the game ran ${ran} of 120 frames`);
  });

  test('plays the title\'s music on, past what is decoded ahead, while the title waits',
    hangGuard, async (t) => {
      const chromium = await startBrowser();
      t.after(() => chromium.stop());
      const { page } = await openTitle(chromium.browser, server.url);
      // The loudest sample of each block the audio device plays, read from SDL's script
      // processor node as the browser asks it for blocks: three seconds of them, from the
      // first block in which the music is heard (if it is, within five seconds of blocks). A
      // second is decoded ahead, so the rest is heard only if the idle title's frames go on
      // decoding.
      const peaks = await page.evaluate(() => new Promise((resolve) => {
        const node = Module.SDL2.audio.scriptProcessorNode;
        const play = node.onaudioprocess;
        const heard = [];
        let silent = 0;
        const finish = () => {
          node.onaudioprocess = play;
          resolve(heard);
        };
        node.onaudioprocess = (event) => {
          play(event);
          const samples = event.outputBuffer.getChannelData(0);
          const peak = samples.reduce((loudest, sample) => Math.max(loudest, Math.abs(sample)), 0);
          const rate = event.outputBuffer.sampleRate;
          if (heard.length > 0 || peak > 0) {
            heard.push(peak);
          } else if (++silent * samples.length >= 5 * rate) {
            finish();
          }
          if (heard.length * samples.length >= 3 * rate) {
            finish();
          }
        };
      }));
      assert.ok(peaks.length > 0, 'the music is not heard within five seconds');
      // Split into tenths of a second: the music is heard in each of them.
      const tenth = Math.ceil(peaks.length / 30);
      const quiet = [];
      for (let at = 0; at + tenth <= peaks.length; at += tenth) {
        const loudest = Math.max(...peaks.slice(at, at + tenth));
        if (loudest < 0.01) {
          quiet.push(`${(at / tenth / 10).toFixed(1)} s: ${loudest}`);
        }
      }
      assert.deepEqual(quiet, [], 'tenths of a second without the music');
    });

  test('covers the window at the device\'s own pixels, also after a rotation', hangGuard,
    async (t) => {
      const chromium = await startBrowser();
      t.after(() => chromium.stop());
      const page = await chromium.browser.newPage();
      await page.setViewport({ width: 640, height: 360, deviceScaleFactor: 2 });
      const log = consoleLines(page);
      await page.goto(server.url);
      await log.waitFor(loggedIn);
      const drawn = () => page.evaluate(() => {
        const canvas = document.getElementById('canvas');
        const shown = canvas.getBoundingClientRect();
        return [canvas.width, canvas.height, shown.width, shown.height];
      });
      assert.deepEqual(await drawn(), [1280, 720, 640, 360]);
      await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 2 });
      await frames(page, 10);
      assert.deepEqual(await drawn(), [720, 1280, 360, 640]);
    });

  test('tells the player once that the browser keeps nothing, and plays on', hangGuard,
    async (t) => {
      const chromium = await startBrowser();
      t.after(() => chromium.stop());
      const page = await chromium.browser.newPage();
      // A browser that refuses the page's storage, as a private window or a full quota does.
      await page.evaluateOnNewDocument(() => {
        IDBFactory.prototype.open = function () {
          throw new DOMException('the storage is refused', 'QuotaExceededError');
        };
      });
      const log = consoleLines(page);
      await page.goto(server.url);
      await log.waitFor(loggedIn);
      await page.keyboard.press('Enter');
      await frames(page, 60);
      const notice = await page.$eval('#notice', (element) => [element.hidden, element.textContent]);
      assert.deepEqual(notice, [false, '浏览器不允许保存游戏数据，本次游戏的进度不会保留']);
      assert.equal(log.lines.filter((line) => line.startsWith('storage refused')).length, 1);
    });

  test('keeps the best score and the sound levels over a reload', hangGuard, async (t) => {
    const folder = mkdtempSync(join(tmpdir(), 'vornex-reload-'));
    t.after(() => rmSync(folder, { recursive: true, force: true }));
    const copy = join(folder, 'site');
    cpSync(site, copy, { recursive: true });
    // On the exit page, by the keys of a remote: up to the effects slider and three steps
    // down, up to the music slider and six steps down; then the game is played round the four
    // edges until it is over (with this seed after some 100 moves).
    const keys = ['up', 'left', 'left', 'left', 'up', 'left', 'left', 'left', 'left', 'left', 'left'];
    const steps = [
      '1.5 click UIRoot/Page_Game/Page_Game(Show)/Tran_Begin/Tips/YES',
      '2.0 click UIRoot/Page_Game/Page_Game(Show)/Tran_Begin/Button',
      '2.5 click UIRoot/Page_Game/Page_Game(Show)/Tran_Game/panel/funbutton/btn_task0',
      ...keys.map((key, i) => `${(3.5 + 0.4 * i).toFixed(1)} key ${key}`),
      '8.5 click UIRoot/Page_Exit/Page_Exit(Show)/bg/Btn_Continue',
      ...Array.from({ length: 1000 }, (_, i) =>
        `${(9.0 + 0.15 * i).toFixed(2)} swipe ${['left', 'down', 'right', 'up'][i % 4]}`),
    ];
    writeFileSync(join(copy, 'over.script'), steps.join('\n') + '\n');
    const own = await serveSite(copy);
    t.after(() => own.stop());
    const chromium = await startBrowser();
    t.after(() => chromium.stop());
    const page = await chromium.browser.newPage();
    let log = consoleLines(page);
    await page.goto(own.url + '?seed=3&trace&script=over.script');
    // A bound on a game that never ends: 6000 frames are more than all of the script's swipes.
    const over = await Promise.race([log.waitFor(/^trace: game over score /),
      frames(page, 6000).then(() => null)]);
    assert.ok(over, 'the game is not over after the script\'s swipes; its last lines:\n' +
      log.lines.filter((line) => line.startsWith('trace: ')).slice(-5).join('\n'));
    const score = Number(over.split(' ').pop());
    assert.ok(score > 0, 'the game ended without points');

    // The page copies the store to IndexedDB after the frames that wrote it.
    const kept = { Mark: score, soundVolume: 7, musicVolume: 4 };
    // Bytes as base64 text, a piece at a time (a call takes only so many arguments).
    const base64 = () => page.evaluateHandle(() => (bytes) => {
      let text = '';
      for (let at = 0; at < bytes.length; at += 0x8000) {
        text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
      }
      return btoa(text);
    });
    const inIndexedDb = async () => page.evaluate((encode) => new Promise((resolve) => {
      const opened = indexedDB.open('/data');
      opened.onerror = () => resolve({});
      opened.onsuccess = () => {
        const database = opened.result;
        if (!database.objectStoreNames.contains('FILE_DATA')) {
          resolve({});
          return;
        }
        const files = {};
        const store = database.transaction('FILE_DATA').objectStore('FILE_DATA');
        store.openCursor().onsuccess = (event) => {
          const cursor = event.target.result;
          if (!cursor) {
            resolve(files);
            return;
          }
          if (cursor.value.contents) {
            files[cursor.key] = encode(new Uint8Array(cursor.value.contents));
          }
          cursor.continue();
        };
      };
    }), await base64());
    let copied = {};
    for (let look = 0; look < 100; look++) {
      copied = pick(storedInts(folder, await inIndexedDb()), kept);
      if (isDeepStrictEqual(copied, kept)) {
        break;
      }
      await frames(page, 10);
    }
    assert.deepEqual(copied, kept, 'IndexedDB holds another store than the game wrote');

    // The same page again, without the script, as a player comes back to it.
    await page.evaluate(() => history.replaceState(null, '', location.pathname));
    await page.reload();
    log = consoleLines(page);
    await log.waitFor(loggedIn);
    const readIn = await page.evaluate((encode) => Object.fromEntries(
      ['/data/settings.db', '/data/settings.db-wal'].filter((file) => FS.analyzePath(file).exists)
        .map((file) => [file, encode(FS.readFile(file))])), await base64());
    assert.deepEqual(pick(storedInts(folder, readIn), kept), kept);
  });

  test('starts offline from the service worker', hangGuard, async (t) => {
    const own = await serveSite();
    t.after(() => own.stop());
    const chromium = await startBrowser();
    t.after(() => chromium.stop());
    const { page } = await openTitle(chromium.browser, own.url);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((resolve) => {
          navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true });
        });
      }
    });
    await own.stop();
    await page.reload();
    const log = consoleLines(page);
    await log.waitFor(loggedIn);
  });

  test('moves to a new build served in place of the old one', hangGuard, async (t) => {
    const copy = mkdtempSync(join(tmpdir(), 'vornex-builds-'));
    t.after(() => rmSync(copy, { recursive: true, force: true }));
    cpSync(site, copy, { recursive: true });
    const own = await serveSite(copy);
    t.after(() => own.stop());
    const chromium = await startBrowser();
    t.after(() => chromium.stop());
    const { page } = await openTitle(chromium.browser, own.url);
    const controlledBy = () => page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      while (!navigator.serviceWorker.controller) {
        await new Promise((resolve) => {
          navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true });
        });
      }
      return caches.keys();
    });
    const [first] = await controlledBy();

    // The next build: another page and another name in its service worker.
    const worker = readFileSync(join(copy, 'sw.js'), 'utf8');
    const name = first.replace('vornex-', '');
    writeFileSync(join(copy, 'sw.js'), worker.replace(name, 'next-build'));
    writeFileSync(join(copy, 'index.html'),
      readFileSync(join(copy, 'index.html'), 'utf8').replace('正在加载…', '正在加载新版本…'));
    // The new worker takes over the page at once (it skips waiting and claims its clients).
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      const takenOver = new Promise((resolve) => {
        navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true });
      });
      await registration.update();
      await takenOver;
      // Its activation, which removes the old build's files, ends after it takes over.
      const worker = navigator.serviceWorker.controller;
      while (worker.state !== 'activated') {
        await new Promise((resolve) => {
          worker.addEventListener('statechange', resolve, { once: true });
        });
      }
    });
    assert.deepEqual(await page.evaluate(() => caches.keys()), ['vornex-next-build']);
    await page.reload();
    const log = consoleLines(page);
    await log.waitFor(loggedIn);
    assert.match(await page.content(), /正在加载新版本…/, 'the reload shows the new page');
  });

  test('shows the start-up notice, not a black page, when a data file is damaged', hangGuard, async (t) => {
    const copy = mkdtempSync(join(tmpdir(), 'vornex-damaged-'));
    t.after(() => rmSync(copy, { recursive: true, force: true }));
    cpSync(site, copy, { recursive: true });
    // The task table's bytes in the data package, as its loader lists them, made unreadable.
    const loader = readFileSync(join(copy, 'vornex-data.js'), 'utf8');
    const entry = loader.match(/"filename":\s*"\/game\/Resources\/Proto_Byte\/TaskDataConfig\.bytes",\s*"start":\s*(\d+),\s*"end":\s*(\d+)/)
      ?? loader.match(/"start":\s*(\d+),\s*"end":\s*(\d+)[^}]*"filename":\s*"\/game\/Resources\/Proto_Byte\/TaskDataConfig\.bytes"/);
    assert.ok(entry, 'the data package lists the task table');
    const data = readFileSync(join(copy, 'vornex.data'));
    data.fill(0xff, Number(entry[1]), Number(entry[2]));
    writeFileSync(join(copy, 'vornex.data'), data);
    const damaged = await serveSite(copy);
    t.after(() => damaged.stop());

    const chromium = await startBrowser();
    t.after(() => chromium.stop());
    const page = await chromium.browser.newPage();
    const log = consoleLines(page);
    await page.goto(damaged.url);
    await log.waitFor(/the game cannot start: Proto_Byte\/TaskDataConfig/);
    await frames(page, 30);
    const lit = await brightShare(page, await page.screenshot({ type: 'png' }));
    assert.ok(lit > 0.001, `the notice's text lights ${(lit * 100).toFixed(3)} % of the canvas`);
  });
});

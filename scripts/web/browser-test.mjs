// The web build end to end in Debian's Chromium, headless, against our own
// server on 127.0.0.1 (nothing else is ever asked for):
//
//   node scripts/web/browser-test.mjs [--site build-web] [--out DIR] [--only touch|mouse|keys]
//                                     [--game-server build/server/vemo-server]
//
// Three sessions, each in a fresh browser profile:
//
// 1. A phone (390 x 844 at 3x) with touch. The first visit is counted from
//    the server's log: the offline cache installs from the files the page
//    already fetched, so no file of the game is downloaded twice. The
//    desktop's scripted session (tests/flow/scripts/flow.vemo: the title,
//    the menus, JOY 1 cleared with real drags, level 2, settings, skins, the
//    exit dialog) is played with real input events in real time; the saved
//    game must be in IndexedDB and survive a reload. Then, in that profile:
//    a second tab opened while this one plays waits and writes nothing; the
//    offline cache answers only the game's own files; the sound device goes
//    to sleep when quiet and the output that plays is the only one that
//    reaches the game (callbacks of a closed output once called the freed
//    device: a trap); the site's storage cleared mid-session is written
//    again at the next change; and a browser that refuses every write has
//    the game say so on screen.
// 2. A desktop window (1920 x 1080) with the mouse: the same session, on a
//    site that names a game-services server (a real vemo-server on
//    127.0.0.1 in a temporary folder): the page signs in silently, its
//    saved game reaches the server (vemo-server admin show), and a reload
//    signs in as the same account.
// 3. Keys alone (1280 x 800): one tab sits on the main menu, a second one
//    opens JOY 4 and waits; "Play here" (the Enter key) makes the first
//    step aside; JOY 4 is solved with keys; the first tab, shown and hidden
//    again, writes nothing; the clear is there after a reload.
//
// Every session fails on any uncaught error of the page (a trap in the
// game's code is one), named through the build's symbol map
// (vemo.js.symbols). Chromium is driven through --remote-debugging-pipe (no
// port is opened). Screenshots, the page's console and the server's log go
// to --out. Exits non-zero on the first failure, with what the page said.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { inflateSync } from 'node:zlib';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const here = path.dirname(new URL(import.meta.url).pathname);
const repo = path.resolve(here, '..', '..');
const site = path.resolve(option('--site', 'build-web'));
const out = path.resolve(option('--out', path.join(site, '..', 'build-web-test')));
const browser = option('--browser', 'chromium');
const only = option('--only', null);  // touch, mouse or keys: that session alone
// The game-services server the mouse session plays against.
const gameServerBinary = path.resolve(option('--game-server',
                                             path.join(repo, 'build', 'server', 'vemo-server')));
const FLOW = path.join(repo, 'tests', 'flow', 'scripts', 'flow.vemo');
const KEYS_LEVEL = path.join(repo, 'tests', 'play', 'keyscripts', 'joy4.vemo');

mkdirSync(out, { recursive: true });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const started = Date.now();
function ok(what) {
  console.log(`ok - ${what} [${((Date.now() - started) / 1000).toFixed(1)} s]`);
}
function fail(what) {
  throw new Error(what);
}

// The wasm's function numbers to names (emcc --emit-symbol-map), so that a
// trace reads "wasm-function[123] (SDL_RunAudio)".
const symbols = (() => {
  const names = new Map();
  const file = path.join(site, 'vemo.js.symbols');
  if (existsSync(file)) {
    for (const line of readFileSync(file, 'utf8').split('\n')) {
      const m = /^(\d+):(.*)$/.exec(line);
      if (m) {
        names.set(m[1], m[2]);
      }
    }
  }
  return names;
})();
const named = (text) => String(text).replace(/wasm-function\[(\d+)\]/g, (all, n) =>
  symbols.has(n) ? `${all} (${symbols.get(n)})` : all);

// ---------------------------------------------------------------- server

const serverLog = path.join(out, 'server.log');

async function startServer(gameServer = null) {
  rmSync(serverLog, { force: true });
  // The site players build is served by the very command they use.
  const [command, argv] = site === path.join(repo, 'build-web')
    ? ['bash', [path.join(repo, 'scripts', 'serve-web')]]
    : [process.execPath, [path.join(here, 'serve.mjs'), '--root', site]];
  const extra = gameServer ? ['--game-server', gameServer] : [];
  const server = spawn(command, [...argv, '--port', '0', '--quiet', '--log', serverLog, ...extra],
                       { cwd: repo, stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('the server did not start')), 10000);
    server.stdout.on('data', (d) => {
      text += d;
      const m = /serving (http:\/\/127\.0\.0\.1:\d+\/)/.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    server.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the server stopped (${code})`));
    });
  });
  return { server, url };
}

// The game-services server (vemo-server, from the desktop build) on
// 127.0.0.1 with its SQLite store in a temporary folder; stopped and removed
// by the session that started it.
async function startGameServer() {
  if (!existsSync(gameServerBinary)) {
    fail(`no ${gameServerBinary}: build the desktop tree first (cmake --build build)`);
  }
  const data = mkdtempSync(path.join(tmpdir(), 'vemo-web-game-server-'));
  // Its one JSON line a request goes beside the screenshots.
  const log = path.join(out, 'game-server.log');
  rmSync(log, { force: true });
  const proc = spawn('sh', ['-c', 'exec "$0" "$@" >"$LOG"', gameServerBinary, '--data', data,
                            '--listen', '127.0.0.1:0'],
                     { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, LOG: log } });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('vemo-server did not start')), 10000);
    proc.stderr.on('data', (d) => {
      text += d;
      const m = /listening on (127\.0\.0\.1:\d+)/.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve(`http://${m[1]}`);
      }
    });
    proc.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`vemo-server stopped (${code}): ${text}`));
    });
  });
  const admin = (...words) => new Promise((resolve) => {
    const p = spawn(gameServerBinary, ['admin', '--data', data, ...words],
                    { stdio: ['ignore', 'pipe', 'pipe'] });
    let text = '';
    p.stdout.on('data', (d) => { text += d; });
    p.stderr.on('data', (d) => { text += d; });
    p.on('exit', (code) => resolve({ code, text }));
  });
  const stop = async () => {
    const stopped = new Promise((resolve) => proc.once('exit', resolve));
    proc.kill('SIGTERM');
    await Promise.race([stopped, sleep(3000)]);
    rmSync(data, { recursive: true, force: true });
  };
  const requests = () => (existsSync(log) ? readFileSync(log, 'utf8') : '').split('\n')
    .filter(Boolean).map((line) => JSON.parse(line));
  return { url, admin, stop, requests };
}

// The settings panel's "Link a device" shows a one-time code the page asked
// the server for (canvas points of tools/scenes/make_settings_scenes.py).
async function linkCodeShown(session, page, game) {
  const script = path.join(out, 'link-code.vemo');
  writeFileSync(script, 'press 900 1730\nrelease\nwait 0.4\npress 540 1350\nrelease\nwait 0.4\n' +
                        'press 540 730\nrelease\nwait 0.8\nscreenshot link_code.png\n' +
                        'press 868 488\nrelease\nwait 0.3\npress 908 398\nrelease\nwait 0.3\n' +
                        // The main menu's leaderboard and achievements screens.
                        'press 420 1730\nrelease\nwait 0.8\nscreenshot server_leaderboard.png\n' +
                        'key back\nwait 0.4\npress 660 1730\nrelease\nwait 0.8\n' +
                        'screenshot server_achievements.png\nkey back\nwait 0.3\n');
  await playScript(session, page, script);
  const answered = (method, prefix) => game.requests().filter(
    (r) => r.method === method && r.path.startsWith(prefix) && r.status === 200).length;
  if (answered('POST', '/v1/link-codes') !== 1) {
    fail(`${session.name}: "Show a code" made ${answered('POST', '/v1/link-codes')} link codes`);
  }
  ok(`${session.name}: "Link a device" shows a one-time code from the server`);
  for (const [method, prefix, what] of [['PUT', '/v1/scores/', 'the clear\'s score reported'],
                                        ['GET', '/v1/leaderboards/', 'the leaderboard read'],
                                        ['GET', '/v1/achievements', 'the achievements read']]) {
    if (answered(method, prefix) === 0) {
      fail(`${session.name}: no ${method} ${prefix} answered: ${what} never reached the server`);
    }
  }
  ok(`${session.name}: scores, the leaderboard and the achievements come from the server`);
}

// The accounts the game server knows: [{ id, rest of the line }].
async function serverAccounts(game) {
  const { text } = await game.admin('list');
  return text.split('\n').filter(Boolean).map((line) => line.split(' ')[0]);
}

// The page signed in silently, and its saved game reached the server: one
// account, whose token is kept in the tab's own storage, with a saved game
// that holds the clear; a reload signs in as the same account.
async function syncedWithServer(session, page, game) {
  const deadline = Date.now() + 15000;
  let shown = '';
  let accounts = [];
  while (Date.now() < deadline) {
    accounts = await serverAccounts(game);
    if (accounts.length === 1) {
      shown = (await game.admin('show', accounts[0])).text;
      if (/^save SavedGame /m.test(shown)) {
        break;
      }
    }
    await sleep(200);
  }
  if (accounts.length !== 1 || !/^save SavedGame /m.test(shown)) {
    fail(`${session.name}: the server has ${accounts.length} accounts and no saved game of ` +
         `the page:\n${shown}`);
  }
  const token = await evaluate(page, "Module.FS.analyzePath('/vemo/server-token').exists");
  if (!token) {
    fail(`${session.name}: the page keeps no sign-in of the server in its data folder`);
  }
  ok(`${session.name}: signed in silently and the saved game is on the server ` +
     `(${shown.split('\n').find((l) => l.startsWith('save SavedGame '))})`);
}

// The server's answers so far: { method, path, status, bytes }.
function served() {
  if (!existsSync(serverLog)) {
    return [];
  }
  return readFileSync(serverLog, 'utf8').split('\n').filter(Boolean).map((line) => {
    const [method, where, status, bytes] = line.split(' ');
    return { method, path: where, status: Number(status), bytes: Number(bytes) };
  });
}

// ---------------------------------------------------------------- browser

class Cdp {
  constructor(proc) {
    this.proc = proc;
    this.next = 1;
    this.waiting = new Map();
    this.listeners = [];
    let buffer = '';
    proc.stdio[4].on('data', (chunk) => {
      buffer += chunk.toString('utf8');
      let end;
      while ((end = buffer.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffer.slice(0, end));
        buffer = buffer.slice(end + 1);
        if (message.id && this.waiting.has(message.id)) {
          const { resolve, reject, timer } = this.waiting.get(message.id);
          clearTimeout(timer);
          this.waiting.delete(message.id);
          if (message.error) {
            reject(new Error(`${message.error.message} (${message.error.code})`));
          } else {
            resolve(message.result);
          }
        } else if (message.method) {
          for (const l of this.listeners) {
            l(message);
          }
        }
      }
    });
  }
  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    const message = { id, method, params };
    if (sessionId) {
      message.sessionId = sessionId;
    }
    this.proc.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => {
      // A browser that stops answering fails the call, and an answer clears
      // the timer, so nothing of a finished run lingers.
      const timer = setTimeout(() => {
        this.waiting.delete(id);
        reject(new Error(`${method}: no answer from the browser`));
      }, 60000);
      this.waiting.set(id, { resolve, reject, timer });
    });
  }
}

async function startBrowser(view) {
  const profile = mkdtempSync(path.join(tmpdir(), 'vemo-chromium-'));
  const flags = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-extensions', '--disable-default-apps', '--no-default-browser-check',
    '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required',
    `--user-data-dir=${profile}`, `--window-size=${view.width},${view.height}`,
    '--remote-debugging-pipe',
  ];
  // Chromium's sandbox cannot run as root (CI runs as root): only then.
  if (process.getuid && process.getuid() === 0) {
    flags.push('--no-sandbox');
  }
  // A process group of its own, so that its helpers end with it.
  const proc = spawn(browser, flags, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'],
                                       detached: true });
  let stderr = '';
  proc.stdio[2].on('data', (d) => { stderr += d; });
  proc.on('error', (e) => { console.error(`cannot start ${browser}: ${e.message}`); });
  const cdp = new Cdp(proc);
  cdp.stderr = () => stderr;
  cdp.profile = profile;
  return cdp;
}

async function stopBrowser(cdp) {
  if (cdp.proc.exitCode === null) {
    const exited = new Promise((resolve) => cdp.proc.once('exit', resolve));
    process.kill(-cdp.proc.pid, 'SIGTERM');
    await Promise.race([exited, sleep(5000)]);
  }
  // Its helper processes may still be letting go of the profile.
  rmSync(cdp.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
}

// One tab of the session: `page(method, params)` talks to it; its console
// lines and uncaught errors are kept (`errors` fails the session).
async function openTab(session, name) {
  const { cdp, view, input } = session;
  const { targetId } = await cdp.send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await cdp.send('Target.attachToTarget', { targetId, flatten: true });
  const page = (method, params) => cdp.send(method, params, sessionId);
  page.targetId = targetId;
  page.tab = name;
  cdp.listeners.push((m) => {
    if (m.sessionId !== sessionId) {
      return;
    }
    if (m.method === 'Runtime.consoleAPICalled') {
      const text = m.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
      session.console.push(`${name} [${m.params.type}] ${named(text)}`);
      // The runtime's own report of a trap or an abort.
      if (/RuntimeError|Aborted\(|memory access out of bounds/.test(text)) {
        session.errors.push(`${name}: ${named(text)}`);
      }
    } else if (m.method === 'Runtime.exceptionThrown') {
      const d = m.params.exceptionDetails;
      const text = named(d.exception?.description || d.text);
      session.console.push(`${name} [exception] ${text}`);
      session.errors.push(`${name}: ${text}`);
    }
  });
  await page('Runtime.enable');
  await page('Page.enable');
  await page('Emulation.setDeviceMetricsOverride', {
    width: view.width, height: view.height, deviceScaleFactor: view.scale,
    mobile: input === 'touch',
  });
  if (input === 'touch') {
    await page('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
  }
  // Every output the page's sound makes, in order, for the sound checks;
  // and the first frame of every scene, kept by the page for us.
  await page('Page.addScriptToEvaluateOnNewDocument', { source: `
    window.vemoTest = { captureScenes: true, audioNodes: [] };
    (() => {
      const make = AudioContext.prototype.createScriptProcessor;
      AudioContext.prototype.createScriptProcessor = function (...a) {
        const node = make.apply(this, a);
        window.vemoTest.audioNodes.push(node);
        return node;
      };
    })();` });
  return page;
}

async function activate(session, page) {
  await session.cdp.send('Target.activateTarget', { targetId: page.targetId });
}

async function evaluate(page, expression) {
  const r = await page('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
  if (r.exceptionDetails) {
    throw new Error(named(`${expression}: ${r.exceptionDetails.exception?.description ||
                                           r.exceptionDetails.text}`));
  }
  return r.result.value;
}

async function waitFor(page, expression, what, timeoutMs) {
  const start = Date.now();
  for (;;) {
    const value = await evaluate(page, expression).catch(() => undefined);
    if (value) {
      return value;
    }
    if (Date.now() - start > timeoutMs) {
      fail(`${what}: not within ${timeoutMs / 1000} s`);
    }
    await sleep(50);
  }
}

// ---------------------------------------------------------------- pictures

// The screenshot's pixels (8-bit RGB or RGBA PNG, as Chromium writes them).
function decodePng(buffer) {
  let pos = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos);
    const type = buffer.toString('latin1', pos + 4, pos + 8);
    const data = buffer.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      const depth = data[8], colour = data[9], interlace = data[12];
      channels = { 2: 3, 6: 4 }[colour];
      if (depth !== 8 || !channels || interlace !== 0) {
        throw new Error(`unexpected PNG (depth ${depth}, colour ${colour}, interlace ${interlace})`);
      }
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, pixels };
}

// Not blank: some variety of colours (a board, texts, buttons), and not
// one colour over all but a sliver of it (a landscape window's bars take
// the screen's own background colour, so a dark title may be most of it).
function blankness(png) {
  const counts = new Map();
  let n = 0;
  for (let i = 0; i < png.pixels.length; i += png.channels * 7) {
    const key = (png.pixels[i] << 16) | (png.pixels[i + 1] << 8) | png.pixels[i + 2];
    counts.set(key, (counts.get(key) || 0) + 1);
    n++;
  }
  const top = Math.max(...counts.values());
  return { topShare: top / n, colours: counts.size };
}

async function screenshot(page, name) {
  const { data } = await page('Page.captureScreenshot', { format: 'png' });
  await checkPicture(Buffer.from(data, 'base64'), name);
}

async function checkPicture(buffer, name) {
  writeFileSync(path.join(out, name), buffer);
  const b = blankness(decodePng(buffer));
  if (b.topShare > 0.995 || b.colours < 24) {
    fail(`${name} is blank (one colour covers ${(b.topShare * 100).toFixed(1)} %, ` +
         `${b.colours} colours)`);
  }
  ok(`${name}: drawn (${b.colours} colours, the commonest ${(b.topShare * 100).toFixed(0)} %)`);
}

// ---------------------------------------------------------------- input

// Canvas pixels of the game (1080 x 1920, y down) to the page's CSS pixels:
// the game letter-boxes its canvas in the viewport-sized page canvas.
function toPage(view, x, y) {
  const s = Math.min(view.width / 1080, view.height / 1920);
  return { x: (view.width - 1080 * s) / 2 + x * s, y: (view.height - 1920 * s) / 2 + y * s };
}

async function pointer(session, page, kind, x, y) {
  if (session.input === 'touch') {
    const type = { down: 'touchStart', move: 'touchMove', up: 'touchEnd' }[kind];
    await page('Input.dispatchTouchEvent', {
      type, touchPoints: kind === 'up' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }],
    });
  } else {
    if (kind === 'down') {
      // A mouse is over the place before it presses there (SDL takes a
      // press's position from the last motion, as browsers always send one).
      await page('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y, button: 'none', buttons: 0 });
    }
    const type = { down: 'mousePressed', move: 'mouseMoved', up: 'mouseReleased' }[kind];
    await page('Input.dispatchMouseEvent', {
      type, x, y, button: 'left', buttons: kind === 'up' ? 0 : 1, clickCount: 1,
    });
  }
}

async function tap(session, page, x, y) {
  const p = toPage(session.view, x, y);
  await pointer(session, page, 'down', p.x, p.y);
  await sleep(34);
  await pointer(session, page, 'up', p.x, p.y);
  await sleep(34);
}

// The script's key names (SDL's, as the desktop's scripts use them) as the
// browser's keys.
const KEYS = {
  tab: { key: 'Tab', code: 'Tab', keyCode: 9 },
  return: { key: 'Enter', code: 'Enter', keyCode: 13, text: '\r' },
  space: { key: ' ', code: 'Space', keyCode: 32, text: ' ' },
  escape: { key: 'Escape', code: 'Escape', keyCode: 27 },
  back: { key: 'Escape', code: 'Escape', keyCode: 27 },
  up: { key: 'ArrowUp', code: 'ArrowUp', keyCode: 38 },
  down: { key: 'ArrowDown', code: 'ArrowDown', keyCode: 40 },
  left: { key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 37 },
  right: { key: 'ArrowRight', code: 'ArrowRight', keyCode: 39 },
};

async function key(page, name) {
  const k = KEYS[name];
  if (!k) {
    fail(`no browser key for "${name}"`);
  }
  const base = { key: k.key, code: k.code, windowsVirtualKeyCode: k.keyCode,
                 nativeVirtualKeyCode: k.keyCode };
  await page('Input.dispatchKeyEvent', { type: 'keyDown', ...base, ...(k.text ? { text: k.text } : {}) });
  await page('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
  await sleep(34);  // a frame or two, as each input step runs a frame
}

async function playScript(session, page, file) {
  const lines = readFileSync(file, 'utf8').split('\n');
  let held = null;
  let sceneCursor = 0;
  for (let i = 0; i < lines.length; i++) {
    const words = lines[i].replace(/#.*/, '').trim().split(/\s+/).filter(Boolean);
    if (words.length === 0) {
      continue;
    }
    const where = `${path.basename(file)}:${i + 1}`;
    const [command, a, b] = words;
    switch (command) {
      case 'wait':
        await sleep(Number(a) * 1000);
        break;
      case 'press':
      case 'drag': {
        // The scripts are a finger's: a carried block shows 0.44 world units
        // (84.48 canvas pixels) above the finger, and not above a mouse, so a
        // mouse carries it that much higher to put it where the finger does.
        const lift = command === 'drag' && session.input === 'mouse' ? 0.44 * 192 : 0;
        const p = toPage(session.view, Number(a), Number(b) - lift);
        await pointer(session, page, command === 'press' ? 'down' : 'move', p.x, p.y);
        held = p;
        await sleep(34);  // a frame or two, as each input step runs a frame
        break;
      }
      case 'release':
        if (!held) {
          fail(`${where}: release with nothing pressed`);
        }
        await pointer(session, page, 'up', held.x, held.y);
        held = null;
        await sleep(34);
        break;
      case 'expect-scene': {
        // The scene, now or since the last one expected: a browser's frames
        // come in real time, so a short scene (a title that a quick sign-in
        // leaves) may be gone by the time we look.
        const found = await waitFor(page,
                                    `Module.vemo && Module.vemo.scenes && ` +
                                    `Module.vemo.scenes.indexOf(${JSON.stringify(a)}, ${sceneCursor}) + 1`,
                                    `${where}: the scene "${a}"`, 5000);
        sceneCursor = found - 1;
        ok(`${where}: scene ${a}`);
        break;
      }
      case 'screenshot':
        await screenshot(page, `${session.name}_${a}`);
        break;
      case 'key':
        await key(page, a);
        break;
      case 'dump':
      case 'clock':
      case 'focus':
        // A scene dump, a pinned clock or a focus change of its own: the
        // browser's page has none of these to offer; the step is skipped.
        break;
      case 'scene':
        fail(`${where}: "scene" has no browser form`);
        break;
      case 'quit':
        return;
      default:
        fail(`${where}: unknown command ${command}`);
    }
  }
  ok(`${session.name}: ${path.basename(file)} played to its end`);
}

// ---------------------------------------------------------------- the game

const storedInt = (page, name) =>
  evaluate(page, "Module.ccall('vemo_web_stored_int', 'number', ['string', 'number'], " +
                 `[${JSON.stringify(name)}, -1])`);
const clearedJoy = (page) => storedInt(page, 'ClearedJoyLevel');
const loadProgressFile = (page, text) =>
  evaluate(page, "Module.ccall('vemo_web_on_progress_file', null, ['string'], " +
                 `[${JSON.stringify(text)}])`);

async function firstFrame(page, what, timeoutMs = 60000) {
  return waitFor(page, '!window.vemoBeforeReload && window.Module && Module.vemo && ' +
                       'Module.vemo.firstFrameMs', what, timeoutMs);
}

async function written(page, what, timeoutMs = 10000) {
  await waitFor(page, 'Module.vemo.saved > 0 && !Module.vemo.saving', what, timeoutMs);
}

async function reload(page) {
  await evaluate(page, 'window.vemoBeforeReload = true');
  await page('Page.reload', { ignoreCache: false });
  return firstFrame(page, `${page.tab}: the first frame after a reload`);
}

// The title, the main menu, the grid and the play screen, as each first drew.
async function checkFirstFrames(session, page) {
  const captures = await evaluate(page, 'window.vemoTest.captures');
  for (const scene of ['Init', 'Main', 'Select', 'Play']) {
    if (!captures || !captures[scene]) {
      fail(`no first frame of the scene "${scene}" was seen`);
    }
    await checkPicture(Buffer.from(captures[scene].replace(/^data:image\/png;base64,/, ''),
                                   'base64'), `${session.name}_first_${scene}.png`);
  }
}

// Colours of one screenshot of the page at canvas positions of the game.
async function pixelsAt(session, page, points) {
  const { data } = await page('Page.captureScreenshot', { format: 'png' });
  const png = decodePng(Buffer.from(data, 'base64'));
  return points.map(([x, y]) => {
    const p = toPage(session.view, x, y);
    const px = Math.round(p.x * session.view.scale), py = Math.round(p.y * session.view.scale);
    const i = (py * png.width + px) * png.channels;
    return [png.pixels[i], png.pixels[i + 1], png.pixels[i + 2]];
  });
}

// ---------------------------------------------------------------- sessions

const CORE_FILES = ['index.html', 'vemo.js', 'vemo.wasm', 'vemo.data', 'manifest.webmanifest',
                    'icon-192.png', 'icon-512.png'];

async function offlineCacheActive(page, what) {
  await waitFor(page, 'navigator.serviceWorker.getRegistration().then((r) => ' +
                      "!!(r && r.active && r.active.state === 'activated'))", what, 30000);
}

// The first visit: each file of the game comes down once, the offline
// cache's install included.
async function countFirstVisit(page) {
  await offlineCacheActive(page, 'the offline cache installed');
  await waitFor(page, `caches.keys().then((names) => Promise.all(names.map((n) =>
                         caches.open(n).then((c) => c.keys())))).then((lists) =>
                         lists.flat().length >= ${CORE_FILES.length})`,
                'the offline cache filled', 10000);
  const answers = served();
  const bodies = new Map();
  let total = 0;
  for (const a of answers) {
    total += a.bytes;
    const name = a.path === '/' ? 'index.html' : a.path.slice(1);
    if (a.status === 200 && a.bytes > 0) {
      bodies.set(name, (bodies.get(name) || 0) + 1);
    }
  }
  const twice = CORE_FILES.filter((f) => (bodies.get(f) || 0) > 1);
  if (twice.length) {
    fail(`the first visit downloaded ${twice.join(', ')} more than once ` +
         `(${(total / 1e6).toFixed(2)} MB in all; see ${serverLog})`);
  }
  const once = CORE_FILES.reduce((n, f) => {
    const gz = path.join(site, `${f}.gz`);
    return n + statSync(existsSync(gz) ? gz : path.join(site, f)).size;
  }, 0);
  ok(`first visit: ${(total / 1e6).toFixed(2)} MB from the server in ${answers.length} answers, ` +
     `each file of the game once (the files themselves: ${(once / 1e6).toFixed(2)} MB)`);
}

async function firstLoad(session, page, url) {
  await page('Page.navigate', { url });
  const first = await firstFrame(page, `${session.name}: the first frame`);
  ok(`${session.name}: first frame ${Math.round(first)} ms after navigation (fresh profile)`);
  console.log('     ' + await evaluate(page, `(() => {
    const t = (n) => { const e = performance.getEntriesByName(location.origin + '/' + n)[0];
                       return e ? Math.round(e.responseEnd) : '?'; };
    return 'vemo.js at ' + t('vemo.js') + ' ms, vemo.wasm ' + t('vemo.wasm') + ' ms, vemo.data ' +
           t('vemo.data') + ' ms, main() ' + Math.round(Module.vemo.runtimeReadyMs) + ' ms';
  })()`));
  await screenshot(page, `${session.name}_title.png`);
}

// The flow of a new player, its clear written and kept across a reload.
async function playFlow(session, page, beforeReload = async () => {}) {
  await playScript(session, page, FLOW);
  // The script leaves the game through the exit dialog: the closing page.
  await waitFor(page, "Module.vemo.closed === true && !document.getElementById('closed').hidden",
                `${session.name}: the closing page after the exit dialog`, 5000);
  ok(`${session.name}: leaving the game shows the closing page`);
  await checkFirstFrames(session, page);
  await written(page, `${session.name}: the saved game written to IndexedDB`);
  const refused = await evaluate(page, 'Module.vemo.saveFailures');
  if (refused) {
    fail(`the browser refused ${refused} writes of the saved game`);
  }
  const cleared = await clearedJoy(page);
  if (cleared < 1) {
    fail(`JOY 1 is not recorded as cleared (ClearedJoyLevel ${cleared})`);
  }
  await beforeReload();
  const again = await reload(page);
  ok(`${session.name}: first frame ${Math.round(again)} ms after the reload`);
  const kept = await clearedJoy(page);
  if (kept !== cleared) {
    fail(`after a reload ClearedJoyLevel is ${kept}, was ${cleared}: progress lost`);
  }
  ok(`${session.name}: JOY 1 cleared, written and kept across a reload (ClearedJoyLevel ${kept})`);
  await waitFor(page, "Module.vemo.scene === 'Main'", 'the main menu after the reload', 10000);
}

// A second tab opened while the first plays waits, and writes nothing even
// when shown and hidden; what the first writes meanwhile stays.
async function secondTabWaits(session, a, url) {
  const b = await openTab(session, 'tab2');
  await b('Page.navigate', { url });
  await waitFor(b, "Module.vemo && Module.vemo.player === 'elsewhere' && " +
                   "!document.getElementById('elsewhere').hidden",
                'the second tab saying the game is open elsewhere', 20000);
  await screenshot(b, `${session.name}_second_tab.png`);
  const savedBefore = await evaluate(a, 'Module.vemo.saved');
  await loadProgressFile(a, '0:5000:0:0:0:3');
  await waitFor(a, "Module.ccall('vemo_web_stored_int', 'number', ['string', 'number'], " +
                   `['ClearedJoyLevel', -1]) === 3 && Module.vemo.saved > ${savedBefore} && ` +
                   '!Module.vemo.saving',
                'the first tab writing a progress file it was given', 5000);
  // The second tab shown, the first hidden, then the other way round (a
  // page that is hidden runs no frames of its own: each is looked at while
  // it is in front).
  await activate(session, b);
  await waitFor(b, "document.visibilityState === 'visible'", 'the second tab in front', 5000);
  await sleep(500);
  await activate(session, a);
  await waitFor(a, "document.visibilityState === 'visible' && !Module.vemo.saving",
                'the first tab in front again', 5000);
  await sleep(300);
  const state = await evaluate(b, '({ frames: Module.vemo.frames || 0, saved: Module.vemo.saved || 0 })');
  if (state.frames || state.saved) {
    fail(`the waiting tab ran the game (${state.frames} frames, ${state.saved} writes)`);
  }
  await session.cdp.send('Target.closeTarget', { targetId: b.targetId });
  await reload(a);
  const kept = await clearedJoy(a);
  if (kept !== 3) {
    fail(`after a second tab came and went, ClearedJoyLevel is ${kept}, not 3`);
  }
  ok('a second tab waits while the first plays, writes nothing, and the first keeps its progress');
}

// A progress file brought from elsewhere (the browser's form of the cloud's
// saved game) merges by the per-pack maximum; one that holds no progress, or
// less, changes nothing.
async function progressFilesMerge(page) {
  await loadProgressFile(page, '0:5000:0:0:0:2');
  await loadProgressFile(page, 'not a progress file');
  await sleep(300);
  const kept = await clearedJoy(page);
  if (kept !== 3) {
    fail(`an older or broken progress file moved ClearedJoyLevel from 3 to ${kept}`);
  }
  ok('a progress file merges by the per-pack maximum; older or broken ones change nothing');
}

// Only the game's own files come from the offline cache.
async function offlineCacheKeepsToItsFiles(session, url) {
  const c = await openTab(session, 'tab3');
  const build = readFileSync(path.join(site, 'build.txt'), 'utf8').trim();
  for (const [where, want] of [['build.txt', build], ['no-such-page', 'not here']]) {
    await c('Page.navigate', { url: url + where });
    const text = await waitFor(c, "document.readyState === 'complete' && document.body && " +
                                  'document.body.innerText.trim()', `the page ${where}`, 10000);
    if (text !== want) {
      fail(`/${where} shows "${text.slice(0, 60)}", not the server's answer "${want}"`);
    }
  }
  const controlled = await evaluate(c, '!!navigator.serviceWorker.controller');
  await session.cdp.send('Target.closeTarget', { targetId: c.targetId });
  if (!controlled) {
    fail('the other addresses were not loaded under the offline cache: nothing was shown');
  }
  ok('under the offline cache, /build.txt and /no-such-page are the server\'s, not the game');
}

// The sound's output sleeps when quiet and wakes for the next sound, and is
// the one output ever made: a tap in the frame where the quiet spell runs
// out once closed the output and opened another, and the closed one's
// queued callbacks then ran the game's sound code on the freed device.
async function soundSleepsAndWakes(session, page) {
  const state = "(Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none')";
  await tap(session, page, 900, 1730);  // the settings, with the button's sound
  await waitFor(page, `${state} === 'running'`, 'the sound playing', 5000);
  await waitFor(page, `Module.vemo.audioAsleep === true && ${state} === 'suspended'`,
                'the quiet sound output put to sleep', 6000);
  await tap(session, page, 908, 398);  // closed again: a sound in the frame it wakes
  await waitFor(page, `Module.vemo.audioAsleep === false && ${state} === 'running'`,
                'the sound output woken for the next sound', 5000);
  // Every output but the live one gets the callback a browser may still
  // deliver to it; none may reach the game.
  const stale = await evaluate(page, `(() => {
    const nodes = window.vemoTest.audioNodes;
    const live = Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode;
    const marker = { numberOfChannels: 2, getChannelData: () => new Float32Array(1024) };
    let reached = 0;
    for (const node of nodes) {
      if (node !== live && node.onaudioprocess) {
        node.onaudioprocess({ outputBuffer: marker });
        if (Module.SDL2.audio && Module.SDL2.audio.currentOutputBuffer === marker) {
          reached++;
        }
      }
    }
    return { outputs: nodes.length, reached };
  })()`);
  if (stale.outputs !== 1 || stale.reached) {
    fail(`the sound made ${stale.outputs} outputs, and ${stale.reached} closed ones still ` +
         'call the game');
  }
  ok('the sound output sleeps when quiet, wakes for the next sound and is the only one made');
}

// The site's storage cleared while the game runs (the browser's "clear site
// data", an eviction): the next change is written all the same.
async function storageClearedMidSession(session, page, url) {
  await page('Storage.clearDataForOrigin', { origin: new URL(url).origin, storageTypes: 'indexeddb' });
  const before = await evaluate(page, '({ saved: Module.vemo.saved, failed: Module.vemo.saveFailures })');
  await loadProgressFile(page, '0:5000:0:0:0:5');
  await waitFor(page, `Module.vemo.saved > ${before.saved} && !Module.vemo.saving`,
                'the saved game written after the storage was cleared', 20000);
  const failed = await evaluate(page, 'Module.vemo.saveFailures');
  if (failed !== before.failed) {
    fail(`after the storage was cleared, ${failed - before.failed} writes failed`);
  }
  await reload(page);
  const kept = await clearedJoy(page);
  if (kept !== 5) {
    fail(`the storage was cleared mid-session and ClearedJoyLevel is ${kept} after a reload, not 5`);
  }
  ok('storage cleared mid-session: the next change is written and kept');
}

// A browser that refuses every write: the game says so on screen.
async function refusedWritesAreTold(session, page) {
  await waitFor(page, "Module.vemo.scene === 'Main'", 'the main menu', 10000);
  await sleep(1500);
  // The store's notice: a dark panel across the top of the picture (colour
  // 0.16, 0.17, 0.21 at 0.92), shown for a few seconds from the first refused
  // write on: three points of its margin (the screen before, for the report).
  const points = [[100, 160], [980, 160], [540, 355]];
  const before = await pixelsAt(session, page, points);
  // Over any background the panel's colour lands between 0.92 of it (over
  // black) and that plus 0.08 of white; neither the day nor the night screen
  // has that colour at all three points.
  const panel = [0.16, 0.17, 0.21].map((c) => c * 255);
  const shows = (seen) => seen.every((rgb) => rgb.every((v, c) =>
    v >= 0.92 * panel[c] - 3 && v <= 0.92 * panel[c] + 0.08 * 255 + 3));
  await evaluate(page, `(() => {
    for (const db of Object.values(IDBFS.dbs)) db.close();
    IDBFS.dbs = {};
    indexedDB.open = () => { throw new DOMException('refused by the test', 'UnknownError'); };
  })()`);
  await loadProgressFile(page, '0:5000:0:0:0:6');
  let seen = null;
  const start = Date.now();
  // The write is tried four times over about 4 s before it counts as refused.
  while (Date.now() - start < 15000) {
    seen = await pixelsAt(session, page, points);
    if (shows(seen)) {
      break;
    }
    await sleep(100);
  }
  await screenshot(page, `${session.name}_write_refused.png`);
  if (!shows(seen)) {
    fail(`no notice of the refused write on screen (rgb ${JSON.stringify(seen)} where it shows, ` +
         `${JSON.stringify(before)} before)`);
  }
  await waitFor(page, 'Module.vemo.saveFailures > 0', 'the refused write reported as refused', 5000);
  ok('a refused write is told to the player on screen');
}

async function session(name, view, input, body, withGameServer = false) {
  if (only && only !== name) {
    return;
  }
  const game = withGameServer ? await startGameServer() : null;
  const { server, url } = await startServer(game ? game.url : null);
  const s = { name, view, input, console: [], errors: [], cdp: await startBrowser(view) };
  try {
    await body(s, url, game);
    await sleep(300);
    if (s.errors.length) {
      fail(`uncaught errors in the page:\n  ${s.errors.join('\n  ')}`);
    }
    ok(`${name}: no uncaught error in the page`);
  } catch (e) {
    e.session = s;
    throw e;
  } finally {
    writeFileSync(path.join(out, `${name}-console.txt`), s.console.join('\n') + '\n');
    await stopBrowser(s.cdp).catch((e) => console.error(`cleaning up the browser: ${e.message}`));
    const stopped = new Promise((resolve) => server.once('exit', resolve));
    server.kill('SIGTERM');
    await Promise.race([stopped, sleep(3000)]);
    if (game) {
      await game.stop();
    }
  }
}

async function main() {
  await session('touch', { width: 390, height: 844, scale: 3 }, 'touch', async (s, url) => {
    const a = await openTab(s, 'tab1');
    await firstLoad(s, a, url);
    await playFlow(s, a, () => countFirstVisit(a));
    await screenshot(a, 'touch_main_again.png');
    await secondTabWaits(s, a, url);
    await progressFilesMerge(a);
    await offlineCacheKeepsToItsFiles(s, url);
    await soundSleepsAndWakes(s, a);
    await storageClearedMidSession(s, a, url);
    await refusedWritesAreTold(s, a);
  });
  // This one against the game-services server the site names.
  await session('mouse', { width: 1920, height: 1080, scale: 1 }, 'mouse', async (s, url, game) => {
    const a = await openTab(s, 'tab1');
    await firstLoad(s, a, url);
    await playFlow(s, a);
    await screenshot(a, 'mouse_main_again.png');
    await syncedWithServer(s, a, game);
    const accounts = await serverAccounts(game);
    if (accounts.length !== 1) {
      fail(`after the reload the server has ${accounts.length} accounts: the page signed up again`);
    }
    await linkCodeShown(s, a, game);
  }, true);
  await session('keys', { width: 1280, height: 800, scale: 1 }, 'keys', async (s, url) => {
    // The first tab sits on the main menu; the second opens a level.
    const x = await openTab(s, 'tab1');
    await firstLoad(s, x, url);
    await waitFor(x, "Module.vemo.scene === 'Main'", 'the main menu', 10000);
    const y = await openTab(s, 'tab2');
    await y('Page.navigate', { url: url + '?pack=joy&level=4&scene=Play' });
    await waitFor(y, "Module.vemo && Module.vemo.player === 'elsewhere' && " +
                     "document.activeElement === document.getElementById('play-here')",
                  'the second tab waiting with "Play here" at hand', 20000);
    await activate(s, y);
    await key(y, 'return');
    // The second tab starts once the first has written what it had and let
    // go; the first, brought to the front, says where the game went.
    await firstFrame(y, 'the second tab starting after "Play here"', 20000);
    await activate(s, x);
    await waitFor(x, "Module.vemo.closed === true && Module.vemo.steppedAside === true && " +
                     "!document.getElementById('closed').hidden",
                  'the first tab stepping aside', 10000);
    await screenshot(x, 'keys_stepped_aside.png');
    const xSaved = await evaluate(x, 'Module.vemo.saved || 0');
    await activate(s, y);
    await waitFor(y, "document.visibilityState === 'visible'", 'the second tab in front', 5000);
    await playScript(s, y, KEYS_LEVEL);
    await waitFor(y, "Module.ccall('vemo_web_stored_int', 'number', ['string', 'number'], " +
                     "['ClearedJoyLevel', -1]) === 4 && Module.vemo.saved > 0 && !Module.vemo.saving",
                  'JOY 4 cleared with keys and written', 10000);
    // The tab that stepped aside is shown and hidden again: it writes nothing.
    await activate(s, x);
    await waitFor(x, "document.visibilityState === 'visible'", 'the first tab in front', 5000);
    await sleep(500);
    const xAfter = await evaluate(x, 'Module.vemo.saved || 0');
    await activate(s, y);
    await waitFor(y, "document.visibilityState === 'visible'", 'the second tab in front', 5000);
    if (xAfter !== xSaved) {
      fail('the tab that stepped aside wrote the saved game again');
    }
    await reload(y);
    const kept = await clearedJoy(y);
    if (kept !== 4) {
      fail(`after the tabs changed hands, ClearedJoyLevel is ${kept} after a reload, not 4`);
    }
    ok('keys: a waiting tab takes over with "Play here", JOY 4 is solved with keys and kept');

    // A friend's level as a link: ?play=CODE opens it on the play screen at
    // once and moves no pack; a cut code leaves the player on the main menu.
    // (The code of JOY 1: build/app/vemoctl level encode content/Levels/1Joy/1.txt)
    const joy1 = '0450K-FR30J-188KY-0DVMJ-AK0';
    await y('Page.navigate', { url: `${url}?play=${joy1}` });
    await firstFrame(y, 'the game opening a ?play= link', 20000);
    await waitFor(y, "Module.vemo.scene === 'Play'", 'the shared level on the play screen', 10000);
    await sleep(1500);  // the board slides in
    await screenshot(y, 'keys_play_link.png');
    await y('Page.navigate', { url: `${url}?play=${joy1.slice(0, -4)}` });
    await firstFrame(y, 'the game opening a cut ?play= link', 20000);
    await waitFor(y, "Module.vemo.scene === 'Main'", 'the main menu after a cut code', 10000);
    if ((await clearedJoy(y)) !== 4) {
      fail('a ?play= link moved the JOY pack');
    }
    ok('keys: a ?play= link plays its level at once; a cut one leads to the main menu');
  });
}

main().then(() => {
  console.log(`web: 3 sessions passed (screenshots, consoles and the server's log in ${out})`);
}, (e) => {
  console.error(`not ok - ${e.message}`);
  if (e.session) {
    console.error(`the page's console (${out}/${e.session.name}-console.txt):`);
    console.error(e.session.console.slice(-40).join('\n'));
  }
  console.log('web: failed');
  process.exit(1);
});

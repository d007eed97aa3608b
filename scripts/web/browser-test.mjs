// The web build end to end in Debian's Chromium, headless, against our own
// server on 127.0.0.1 (nothing else is ever asked for):
//
//   node scripts/web/browser-test.mjs [--site build-web]
//        [--script tests/flow/scripts/flow.vemo] [--out DIR] [--input touch|mouse]
//
// 1. A fresh browser profile opens the page on a phone-sized screen; the time
//    from navigation to the game's first frame is measured, and the title
//    must draw (a screenshot that is not blank).
// 2. The desktop's scripted end-to-end session (the title, the main menu, the
//    JOY grid, level 1 cleared with real drags, level 2, back to the menus)
//    is played with real input events of the DevTools protocol (touch by
//    default), in real time; `expect-scene` waits a little for the scene, as
//    a browser's frames come when they come; `dump` has no browser form and
//    is skipped.
// 3. Once the page has written the saved game to IndexedDB, the page is
//    loaded again: the progress must still be there, and the game draws.
//
// Chromium is driven through --remote-debugging-pipe (no port is opened).
// Screenshots and the page's console go to --out. Exits non-zero on the
// first failure, with what the page said.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { inflateSync } from 'node:zlib';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const site = path.resolve(option('--site', 'build-web'));
const scriptFile = path.resolve(option('--script', 'tests/flow/scripts/flow.vemo'));
const out = path.resolve(option('--out', path.join(site, '..', 'build-web-test')));
const input = option('--input', 'touch');
const browser = option('--browser', 'chromium');
// A phone held upright by default: CSS pixels and device pixel ratio
// (--view WxH@DPR for others, a landscape desktop window say).
const VIEW = (() => {
  const m = /^(\d+)x(\d+)(?:@(\d+(?:\.\d+)?))?$/.exec(option('--view', '390x844@2'));
  if (!m) {
    console.error('--view wants WIDTHxHEIGHT or WIDTHxHEIGHT@RATIO, such as 1280x720@1');
    process.exit(2);
  }
  return { width: Number(m[1]), height: Number(m[2]), scale: Number(m[3] || 1) };
})();

mkdirSync(out, { recursive: true });
const consoleLines = [];
let pageTarget = null;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let failures = 0;
function ok(what) {
  console.log(`ok - ${what}`);
}
function fail(what) {
  failures++;
  throw new Error(what);
}

// ---------------------------------------------------------------- server

async function startServer() {
  // The site players build is served by the very command they use.
  const here = path.dirname(new URL(import.meta.url).pathname);
  const repo = path.resolve(here, '..', '..');
  const [command, args] = path.resolve(site) === path.join(repo, 'build-web')
    ? ['bash', [path.join(repo, 'scripts', 'serve-web'), '--port', '0', '--quiet']]
    : [process.execPath, [path.join(here, 'serve.mjs'), '--root', site, '--port', '0', '--quiet']];
  const server = spawn(command, args, { cwd: repo, stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (d) => {
      text += d;
      const m = /serving (http:\/\/127\.0\.0\.1:\d+\/)/.exec(text);
      if (m) {
        resolve(m[1]);
      }
    });
    server.on('exit', (code) => reject(new Error(`the server stopped (${code})`)));
    setTimeout(() => reject(new Error('the server did not start')), 10000);
  });
  return { server, url };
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
          const { resolve, reject } = this.waiting.get(message.id);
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
      this.waiting.set(id, { resolve, reject });
      setTimeout(() => {
        if (this.waiting.has(id)) {
          this.waiting.delete(id);
          reject(new Error(`${method}: no answer from the browser`));
        }
      }, 60000);
    });
  }
}

async function startBrowser() {
  const profile = mkdtempSync(path.join(tmpdir(), 'vemo-chromium-'));
  const flags = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-extensions', '--disable-default-apps', '--no-default-browser-check',
    '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required',
    `--user-data-dir=${profile}`, `--window-size=${VIEW.width},${VIEW.height}`,
    '--remote-debugging-pipe',
  ];
  // Chromium's sandbox cannot run as root (CI runs as root): only then.
  if (process.getuid && process.getuid() === 0) {
    flags.push('--no-sandbox');
  }
  const proc = spawn(browser, flags, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  let stderr = '';
  proc.stdio[2].on('data', (d) => { stderr += d; });
  proc.on('error', (e) => { console.error(`cannot start ${browser}: ${e.message}`); });
  const cdp = new Cdp(proc);
  cdp.stderr = () => stderr;
  cdp.profile = profile;
  return cdp;
}

async function openPage(cdp) {
  const { targetId } = await cdp.send('Target.createTarget', { url: 'about:blank' });
  pageTarget = targetId;
  const { sessionId } = await cdp.send('Target.attachToTarget', { targetId, flatten: true });
  const page = (method, params) => cdp.send(method, params, sessionId);
  cdp.listeners.push((m) => {
    if (m.sessionId !== sessionId) {
      return;
    }
    if (m.method === 'Runtime.consoleAPICalled') {
      consoleLines.push(`[${m.params.type}] ` + m.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
    } else if (m.method === 'Runtime.exceptionThrown') {
      consoleLines.push('[exception] ' + (m.params.exceptionDetails.exception?.description ||
                                          m.params.exceptionDetails.text));
    }
  });
  await page('Runtime.enable');
  await page('Page.enable');
  await page('Emulation.setDeviceMetricsOverride', {
    width: VIEW.width, height: VIEW.height, deviceScaleFactor: VIEW.scale, mobile: true,
  });
  if (input === 'touch') {
    await page('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
  }
  return page;
}

async function evaluate(page, expression) {
  const r = await page('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
  if (r.exceptionDetails) {
    throw new Error(`${expression}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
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
function toPage(x, y) {
  const s = Math.min(VIEW.width / 1080, VIEW.height / 1920);
  return { x: (VIEW.width - 1080 * s) / 2 + x * s, y: (VIEW.height - 1920 * s) / 2 + y * s };
}

async function pointer(page, kind, x, y) {
  if (input === 'touch') {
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

async function playScript(page, file) {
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
        const p = toPage(Number(a), Number(b));
        await pointer(page, command === 'press' ? 'down' : 'move', p.x, p.y);
        held = p;
        await sleep(34);  // a frame or two, as each input step runs a frame
        break;
      }
      case 'release':
        if (!held) {
          fail(`${where}: release with nothing pressed`);
        }
        await pointer(page, 'up', held.x, held.y);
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
        await screenshot(page, a);
        break;
      case 'key':
        if (a === 'back') {
          await page('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Escape', code: 'Escape',
                                                 windowsVirtualKeyCode: 27 });
          await page('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Escape', code: 'Escape',
                                                 windowsVirtualKeyCode: 27 });
          await sleep(34);
        }
        break;
      case 'dump':
      case 'clock':
      case 'focus':
        // A scene dump, a pinned clock or a focus change of its own: the
        // browser's page has none of these to offer; the step is skipped.
        console.log(`skip - ${where}: ${command} (desktop scripts only)`);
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
}

// ---------------------------------------------------------------- the test

async function main() {
  const { server, url } = await startServer();
  const cdp = await startBrowser();
  let page;
  try {
    page = await openPage(cdp);
    // The first frame of every scene, kept by the page for us.
    await page('Page.addScriptToEvaluateOnNewDocument',
               { source: 'window.vemoTest = { captureScenes: true };' });
    await page('Page.navigate', { url });
    const firstFrame = await waitFor(page, 'window.Module && Module.vemo && Module.vemo.firstFrameMs',
                                     'the first frame', 60000);
    ok(`first frame ${Math.round(firstFrame)} ms after navigation (fresh profile, ${url})`);
    console.log('     ' + await evaluate(page, `(() => {
      const t = (n) => { const e = performance.getEntriesByName(location.origin + '/' + n)[0];
                         return e ? Math.round(e.responseEnd) : '?'; };
      return 'vemo.js at ' + t('vemo.js') + ' ms, vemo.wasm ' + t('vemo.wasm') + ' ms, vemo.data ' +
             t('vemo.data') + ' ms, main() ' + Math.round(Module.vemo.runtimeReadyMs) + ' ms';
    })()`));
    await screenshot(page, 'web_title.png');

    await playScript(page, scriptFile);
    ok(`${path.basename(scriptFile)} played to its end`);
    // A script that leaves the game (the exit dialog's confirm) ends on the
    // page's closing cover.
    if (await evaluate(page, 'Module.vemo.closed === true')) {
      await waitFor(page, "!document.getElementById('closed').hidden", 'the closing page', 3000);
      ok('leaving the game shows the closing page');
    }
    // The title and the main menu, as each first drew.
    const captures = await evaluate(page, 'window.vemoTest.captures');
    for (const scene of ['Init', 'Main', 'Select', 'Play']) {
      if (!captures || !captures[scene]) {
        fail(`no first frame of the scene "${scene}" was seen`);
      }
      await checkPicture(Buffer.from(captures[scene].replace(/^data:image\/png;base64,/, ''),
                                     'base64'), `web_first_${scene}.png`);
    }

    // The clear was written to IndexedDB before the page goes.
    await waitFor(page, 'Module.vemo.saved > 0 && !Module.vemo.saving',
                  'the saved game written to IndexedDB', 10000);
    const before = await evaluate(page, 'Module.vemo.saveFailures');
    if (before) {
      fail(`the browser refused ${before} writes of the saved game`);
    }
    const cleared = () => evaluate(page, "Module.ccall('vemo_web_stored_int', 'number', " +
                                         "['string', 'number'], ['ClearedJoyLevel', -1])");
    const beforeReload = await cleared();
    if (beforeReload < 1) {
      fail(`JOY 1 is not recorded as cleared (ClearedJoyLevel ${beforeReload})`);
    }
    ok(`JOY 1 cleared and written (ClearedJoyLevel ${beforeReload})`);

    await evaluate(page, 'window.vemoBeforeReload = true');
    await page('Page.reload', { ignoreCache: false });
    const again = await waitFor(page, '!window.vemoBeforeReload && window.Module && Module.vemo && ' +
                                      'Module.vemo.firstFrameMs',
                                'the first frame after a reload', 60000);
    ok(`first frame ${Math.round(again)} ms after the reload (offline cache)`);
    const afterReload = await cleared();
    if (afterReload !== beforeReload) {
      fail(`after a reload ClearedJoyLevel is ${afterReload}, was ${beforeReload}: progress lost`);
    }
    ok(`progress kept across the reload (ClearedJoyLevel ${afterReload})`);
    await waitFor(page, "Module.vemo.scene === 'Main'", 'the main menu after the reload', 10000);
    await sleep(1500);
    await screenshot(page, 'web_main_again.png');

    // Another tab in front hides the page: the game loses its focus in a
    // frame of its own (the playing time is stored) and what it wrote goes
    // to IndexedDB before the browser may stop the page.
    const savedBefore = await evaluate(page, 'Module.vemo.saved');
    const other = await cdp.send('Target.createTarget', { url: 'about:blank' });
    await cdp.send('Target.activateTarget', { targetId: other.targetId });
    await waitFor(page, "document.visibilityState === 'hidden'", 'the page hidden', 5000);
    await waitFor(page, `Module.vemo.saved > ${savedBefore} && !Module.vemo.saving`,
                  'the saved game written when the page was hidden', 5000);
    ok('hiding the page wrote the saved game to IndexedDB');
    await cdp.send('Target.closeTarget', { targetId: other.targetId });
    await cdp.send('Target.activateTarget', { targetId: pageTarget });
    await waitFor(page, "document.visibilityState === 'visible'", 'the page shown again', 5000);


    // A progress file brought from elsewhere (the browser's form of the
    // cloud's saved game) merges by the per-pack maximum; a file that holds
    // no progress changes nothing.
    const load = (text) => evaluate(page, "Module.ccall('vemo_web_on_progress_file', null, " +
                                          `['string'], [${JSON.stringify(text)}])`);
    await load('0:5000:0:0:0:3');
    await sleep(300);
    const imported = await cleared();
    if (imported !== 3) {
      fail(`a progress file with JOY at 3 left ClearedJoyLevel at ${imported}`);
    }
    await load('0:5000:0:0:0:2');
    await load('not a progress file');
    await sleep(300);
    const kept = await cleared();
    if (kept !== 3) {
      fail(`an older or broken progress file moved ClearedJoyLevel to ${kept}`);
    }
    ok('a progress file merges by the per-pack maximum; older or broken ones change nothing');
  } finally {
    writeFileSync(path.join(out, 'console.txt'), consoleLines.join('\n') + '\n');
    cdp.proc.kill('SIGTERM');
    server.kill('SIGTERM');
    await sleep(300);
    rmSync(cdp.profile, { recursive: true, force: true });
  }
}

main().then(() => {
  console.log(`web: 1 passed, 0 failed (screenshots and the page's console in ${out})`);
}, (e) => {
  console.error(`not ok - ${e.message}`);
  console.error(`the page's console (${out}/console.txt):`);
  console.error(consoleLines.slice(-40).join('\n'));
  console.log('web: 0 passed, 1 failed');
  process.exit(1);
});

// Serves the web build's site on this machine only (127.0.0.1):
//
//   node scripts/web/serve.mjs [--root DIR] [--port N] [--quiet] [--log FILE]
//                              [--game-server URL]
//
// Plain files of DIR (default build-web/) with the types browsers need
// (application/wasm above all), gzip where the browser takes it, as a real
// host would. Every answer is checked again at the next use (no-cache), so a
// rebuilt site shows at the next reload, and carries its validators (ETag,
// Last-Modified): a copy the browser already has costs a 304 and no body.
// --log appends one line per answer: method, path, status and body bytes.
// Nothing outside DIR, and no hidden file or folder (the build's own tree is
// build-web/.cmake), is ever served. Prints "serving http://127.0.0.1:N/" once
// listening; port 0 picks a free one. --game-server names the vemo-server the
// game keeps progress on: /services.cfg then answers "server=URL" (a host
// puts that file beside index.html instead).
import { createServer } from 'node:http';
import { appendFileSync, createReadStream, promises as fs } from 'node:fs';
import { createGzip } from 'node:zlib';
import path from 'node:path';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const root = path.resolve(option('--root', 'build-web'));
const port = Number(option('--port', '8080'));
const quiet = args.includes('--quiet');
const logFile = option('--log', null);
const gameServer = option('--game-server', null);
if (gameServer !== null && !/^https?:\/\/[^\s]+$/.test(gameServer)) {
  console.error(`serve-web: --game-server wants an http:// or https:// address, not ${gameServer}`);
  process.exit(2);
}
function record(req, pathname, status, bytes) {
  if (logFile) {
    appendFileSync(logFile, `${req.method} ${pathname} ${status} ${bytes}\n`);
  }
}
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`serve-web: --port wants a number from 0 to 65535, not ${option('--port')}`);
  process.exit(2);
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.ttf': 'font/ttf',
  '.ttc': 'font/collection',
  '.txt': 'text/plain; charset=utf-8',
};
const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.json', '.webmanifest',
                              '.ttf', '.ttc', '.txt']);

async function resolve(urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  const parts = decoded.split('/').filter((p) => p !== '');
  if (parts.some((p) => p.startsWith('.') || p.includes('\\') || p.includes('\0'))) {
    return null;
  }
  let file = path.join(root, ...parts);
  if (file !== root && !file.startsWith(root + path.sep)) {
    return null;
  }
  let stat = await fs.stat(file).catch(() => null);
  if (stat && stat.isDirectory()) {
    file = path.join(file, 'index.html');
    stat = await fs.stat(file).catch(() => null);
  }
  return stat && stat.isFile() ? { file, stat } : null;
}

const server = createServer(async (req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  if (gameServer !== null && url.pathname === '/services.cfg' && req.method === 'GET') {
    const text = `server=${gameServer}\n`;
    res.writeHead(200, { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-cache',
                         'Content-Length': Buffer.byteLength(text) });
    res.end(text);
    record(req, url.pathname, 200, Buffer.byteLength(text));
    return;
  }
  const found = req.method === 'GET' || req.method === 'HEAD' ? await resolve(url.pathname) : null;
  if (!found) {
    res.writeHead(req.method === 'GET' || req.method === 'HEAD' ? 404 : 405,
                  { 'Content-Type': 'text/plain; charset=utf-8' });
    res.end('not here\n');
    record(req, url.pathname, res.statusCode, 9);
    if (!quiet) {
      console.log(`${req.method} ${url.pathname} -> not served`);
    }
    return;
  }
  const ext = path.extname(found.file).toLowerCase();
  const gzip = COMPRESSIBLE.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
  // The file's size and time name its version; the gzip form is another
  // representation, so another tag.
  const tag = `"${found.stat.size.toString(16)}-${Math.floor(found.stat.mtimeMs).toString(16)}` +
              `${gzip ? '-gz' : ''}"`;
  const headers = {
    'Content-Type': TYPES[ext] || 'application/octet-stream',
    'Cache-Control': 'no-cache',
    'ETag': tag,
    'Last-Modified': found.stat.mtime.toUTCString(),
    'X-Content-Type-Options': 'nosniff',
  };
  if (COMPRESSIBLE.has(ext)) {
    headers['Vary'] = 'Accept-Encoding';
  }
  const seen = req.headers['if-none-match'];
  const since = Date.parse(req.headers['if-modified-since'] || '');
  const unchanged = seen !== undefined
    ? seen.split(',').map((t) => t.trim().replace(/^W\//, '')).includes(tag)
    : Number.isFinite(since) && Math.floor(found.stat.mtimeMs / 1000) <= Math.floor(since / 1000);
  if (unchanged) {
    res.writeHead(304, headers);
    res.end();
    record(req, url.pathname, 304, 0);
    return;
  }
  // The build's own .gz beside the file, when it is as new as the file;
  // else compressed on the way.
  const packed = gzip ? await fs.stat(found.file + '.gz').catch(() => null) : null;
  const ready = packed && packed.isFile() && packed.mtimeMs >= found.stat.mtimeMs;
  if (gzip) {
    headers['Content-Encoding'] = 'gzip';
    if (ready) {
      headers['Content-Length'] = packed.size;
    }
  } else {
    headers['Content-Length'] = found.stat.size;
  }
  res.writeHead(200, headers);
  if (req.method === 'HEAD') {
    res.end();
    record(req, url.pathname, 200, 0);
    return;
  }
  const stream = createReadStream(ready ? found.file + '.gz' : found.file);
  stream.on('error', () => res.destroy());
  const body = gzip && !ready ? stream.pipe(createGzip({ level: 6 })) : stream;
  let bytes = 0;
  body.on('data', (chunk) => { bytes += chunk.length; });
  res.on('close', () => record(req, url.pathname, 200, bytes));
  body.pipe(res);
  if (!quiet) {
    console.log(`GET ${url.pathname} -> ${path.relative(root, found.file)}${gzip ? ' (gzip)' : ''}`);
  }
});

server.on('error', (e) => {
  console.error(`serve-web: cannot serve on 127.0.0.1:${port}: ${e.message}`);
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`serving http://127.0.0.1:${server.address().port}/ from ${root}`);
});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => {
    // A browser's open keep-alive connections would hold the close.
    server.close(() => process.exit(0));
    server.closeAllConnections();
  });
}

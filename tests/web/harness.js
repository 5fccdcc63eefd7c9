// What the page's tests share: a static server for the built page, a loopback server that
// counts analytics hits, headless Chromium, and touches at design points.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const {execFileSync} = require('node:child_process');
const crypto = require('node:crypto');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
// The built page: scripts/web writes the deploy folder build/web/site/.
const site = process.env.HABITS_WEB_DIR || path.join(root, 'build', 'web', 'site');

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.json': 'application/json', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.data': 'application/octet-stream',
};

// Serves `site` on 127.0.0.1 as a host should: a file's .br or .gz form when the browser
// takes it (Content-Encoding, Vary), ETags (a revalidation of an unchanged file is a 304).
// `config` (an object) replaces config.json when given, `extra` maps more paths
// ("/native.png") to files and `headers` are sent with every file (Cache-Control: no-cache
// unless given). Faults by path: `missing` answers 404, `hang` accepts and never answers,
// `truncate` sends the first half of the file as if it were all. `shape` ({kbps, rttMs})
// delays each answer by the round trip and shares the bandwidth among all answers, as a
// phone's connection would. `requests` lists each answered request: {path, status, bytes}.
function serveSite({config, extra = {}, headers = {}, missing = [], hang = [], truncate = [],
  shape, root: dir = site} = {}) {
  const requests = [];
  let shaper = shape ? makeShaper(shape) : null;
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let rel = decodeURIComponent(url.pathname);
    if (rel.endsWith('/')) rel += 'index.html';
    if (hang.includes(rel)) return; // the connection stays open, silent
    const answer = (status, head, body) => {
      const send = () => {
        requests.push({path: rel, status, bytes: body ? body.length : 0, at: Date.now()});
        res.writeHead(status, head);
        if (!body || !shaper) return res.end(body);
        shaper.send(res, body);
      };
      if (shaper) setTimeout(send, shape.rttMs);
      else send();
    };
    if (rel === '/config.json' && config) {
      answer(200, {'Content-Type': 'application/json', 'Cache-Control': 'no-cache'},
        Buffer.from(JSON.stringify(config)));
      return;
    }
    const file = extra[rel] || path.join(dir, path.normalize(rel));
    if (missing.includes(rel) || !(extra[rel] || file.startsWith(dir + path.sep)) ||
        !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      answer(404, {}, null);
      return;
    }
    const accepts = req.headers['accept-encoding'] || '';
    let body = null, encoding = null;
    for (const [enc, ext] of [['br', '.br'], ['gzip', '.gz']]) {
      if (accepts.includes(enc) && fs.existsSync(file + ext) && !truncate.includes(rel)) {
        body = fs.readFileSync(file + ext);
        encoding = enc;
        break;
      }
    }
    if (!body) body = fs.readFileSync(file);
    if (truncate.includes(rel)) body = body.subarray(0, body.length >> 1);
    const etag = '"' + crypto.createHash('sha1').update(body).digest('hex').slice(0, 20) + '"';
    const head = {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache', 'ETag': etag, 'Vary': 'Accept-Encoding', ...headers,
    };
    if (encoding) head['Content-Encoding'] = encoding;
    if (req.headers['if-none-match'] === etag) {
      answer(304, head, null);
      return;
    }
    head['Content-Length'] = body.length;
    answer(200, head, body);
  });
  // The fault lists may be changed while it serves; so may the root and the shape.
  return listen(server).then((s) => Object.assign(s, {requests, missing, hang, truncate,
    setRoot: (d) => { dir = d; },
    setShape: (sh) => { shape = sh; shaper = sh ? makeShaper(sh) : null; }}));
}

// One connection's worth of bandwidth shared by every answer being sent, in slices of
// 10 ms, round robin.
function makeShaper({kbps}) {
  const active = [];
  const perTick = Math.max(1, Math.round(kbps * 1000 / 8 / 100));
  let timer = null;
  function tick() {
    let budget = perTick;
    while (budget > 0 && active.length) {
      const a = active[0];
      const n = Math.min(budget, a.body.length - a.at, 4096);
      if (!a.res.destroyed) a.res.write(a.body.subarray(a.at, a.at + n));
      a.at += n;
      budget -= n;
      active.shift();
      if (a.at < a.body.length && !a.res.destroyed) active.push(a);
      else a.res.end();
    }
    if (!active.length) {
      clearInterval(timer);
      timer = null;
    }
  }
  return {
    send(res, body) {
      active.push({res, body, at: 0});
      if (!timer) timer = setInterval(tick, 10);
    },
  };
}

// Fast 3G as browsers' developer tools define it.
const fast3g = {kbps: 1440, rttMs: 562};

// Counts the requests it gets (analytics hits), answering each with 200 and CORS headers.
function serveHits() {
  const hits = [];
  const server = http.createServer((req, res) => {
    hits.push(req.url);
    res.writeHead(200, {'Content-Type': 'image/gif', 'Access-Control-Allow-Origin': '*'});
    res.end();
  });
  return listen(server).then((s) => Object.assign(s, {hits}));
}

function listen(server) {
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      resolve({url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => {
        server.close(r);
        server.closeAllConnections();
      })});
    });
  });
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('which', [name], {encoding: 'utf8'}).trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

// Headless Chromium drawing WebGL in software. `userDataDir` keeps IndexedDB across a
// browser restart. Pages may sound at once, unless `gestureForSound`: then the policy is
// desktop Chromium's own (sound only after a touch on the page), which headless Chromium
// does not take by itself.
function launch({userDataDir, gestureForSound = false} = {}) {
  const args = [
    '--autoplay-policy=' + (gestureForSound ? 'document-user-activation-required'
      : 'no-user-gesture-required'), '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--disable-quic',
  ];
  // Chromium refuses to start as root with its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: chromiumPath(), headless: true, args, userDataDir,
    protocolTimeout: 120000,
  });
}

// Opens the page on a 1024 x 768 touch screen (or `viewport`); collects page errors and console errors.
// `before` runs in the page before its own scripts (to set up a host or patch APIs).
// `page` is a page already open (with its own listeners) to use instead of a new one.
// A site and a browser for one test, both closed when the test ends.
async function siteAndBrowser(t, siteOptions, launchOptions) {
  const site = await serveSite(siteOptions);
  const browser = await launch(launchOptions);
  t.after(async () => {
    await browser.close();
    await site.close();
  });
  return {site, browser};
}

async function openGame(browser, url, {before, trace = true, viewport = {}, page: given} = {}) {
  const page = given || await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push('console error: ' + m.text());
  });
  await page.setViewport({width: 1024, height: 768, hasTouch: true, isMobile: false, ...viewport});
  await page.evaluateOnNewDocument((t) => { window.Module = {habitsTrace: t}; }, trace);
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(url, {waitUntil: 'load'});
  await waitForScreen(page);
  return {page, problems};
}

// Waits until the running screen is `name` (any screen when not given).
async function waitForScreen(page, name) {
  await page.waitForFunction((n) => {
    const lh = window.littleHabits;
    const s = lh && lh.query('screen');
    return n ? s === n : !!s;
  }, {timeout: 30000, polling: 50}, name || '');
}

// Waits until the game has written an event line for which `match(event, arg)` holds,
// among the lines from number `from` on; returns that event. `match` runs here, not in the
// page (whose content security policy forbids compiling code from strings).
async function waitForEvent(page, match, arg, from = 0) {
  const deadline = Date.now() + 30000;
  let next = from;
  for (;;) {
    const lines = await page.evaluate((first) => (window.Module.habitsEvents || []).slice(first),
      next);
    for (const line of lines) {
      const e = JSON.parse(line);
      if (match(e, arg === undefined ? null : arg)) return e;
    }
    next += lines.length;
    if (Date.now() > deadline) throw new Error('no such event within 30 s: ' + match);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// How many event lines the game has written so far.
function eventCount(page) {
  return page.evaluate(() => (window.Module.habitsEvents || []).length);
}

async function events(page) {
  return page.evaluate(() => (window.Module.habitsEvents || []).map((l) => JSON.parse(l)));
}

async function pagePoint(page, x, y) {
  return page.evaluate((a, b) => window.littleHabits.worldToPage(a, b), x, y);
}

// A finger's tap at a design point (origin bottom-left).
async function tap(page, x, y) {
  const p = await pagePoint(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
}

// Waits until the game has played `seconds` more of its own (virtual) time.
async function waitGame(page, seconds) {
  const start = await page.evaluate(() => window.littleHabits.query('time'));
  await page.waitForFunction((end) => window.littleHabits.query('time') >= end,
    {timeout: 30000, polling: 'raf'}, start + seconds);
}

// The world point at the centre of the first visible node showing `picture`, once there
// is one.
async function whereIs(page, picture) {
  const handle = await page.waitForFunction((name) => window.littleHabits.query('find:' + name),
    {timeout: 30000, polling: 50}, picture);
  return handle.jsonValue();
}

// A tap on the first visible node showing `picture`.
async function tapPicture(page, picture) {
  const p = await whereIs(page, picture);
  await tap(page, p.x, p.y);
}

// A finger dragged from one design point to another in `steps` moves, one per
// animation frame; with `hold` the finger stays down at the end.
async function drag(page, from, to, {steps = 20, hold = false} = {}) {
  const a = await pagePoint(page, from[0], from[1]);
  const b = await pagePoint(page, to[0], to[1]);
  await page.touchscreen.touchStart(a.x, a.y);
  for (let i = 1; i <= steps; ++i) {
    await nextFrame(page);
    await page.touchscreen.touchMove(a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps);
  }
  await nextFrame(page);
  if (!hold) await page.touchscreen.touchEnd();
}

function nextFrame(page) {
  return page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
}

module.exports = {
  root, site, serveSite, serveHits, fast3g, launch, siteAndBrowser, openGame, waitForScreen, waitForEvent, eventCount, events,
  tap, drag, nextFrame, whereIs, tapPicture, pagePoint, waitGame,
};

// The last event lines, for a failing test's message.
async function lastEvents(page, n = 25) {
  const all = await events(page).catch(() => []);
  return all.slice(-n).map((e) => JSON.stringify(e)).join('\n');
}
module.exports.lastEvents = lastEvents;

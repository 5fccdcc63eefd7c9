// Starts the game on the page: fetches the program and the first screens' files (each
// checked against the build's version.json and kept in the browser's cache), fetches the
// other screens' files ahead while the child plays, and offers the host's side of the
// bridge as window.littleHabits. The page's host may provide window.littleHabitsHost: the
// game calls its methods by name (showInterstitialAd, call_multilang, getInstance, ...);
// methods it lacks are logged on the console.
'use strict';

(function () {
  // The build this page belongs to (written in by the build); its files are cached under it.
  const BUILT = '@HABITS_WEB_VERSION@';
  const CACHE = 'little-habits-' + BUILT;
  const canvas = document.getElementById('canvas');
  const progress = document.getElementById('progress');
  const bar = document.getElementById('bar');
  const failure = document.getElementById('failure');
  // A download that brings no byte for this long has failed (a server that accepts and
  // never answers); config.json is waited for only briefly, the page does without.
  const STALL_MS = 7000, CONFIG_MS = 1000;
  // A held screen shows the bar only when its files take longer than this.
  const BAR_DELAY_MS = 500;

  // A long press is a child's hold, not a request for the browser's menu.
  document.addEventListener('contextmenu', (e) => e.preventDefault());

  // Analytics settings from config.json; no endpoint, no hits.
  const analyticsEnv = {
    endpoint: 'HABITS_ANALYTICS_ENDPOINT',
    app_name: 'HABITS_ANALYTICS_APP_NAME',
    tracking_id: 'HABITS_ANALYTICS_TRACKING_ID',
    app_id: 'HABITS_ANALYTICS_APP_ID',
    app_version: 'HABITS_ANALYTICS_APP_VERSION',
  };

  const cacheReady = (window.caches && window.isSecureContext
    ? caches.open(CACHE).catch(() => null) : Promise.resolve(null));

  // Bytes received of each file asked for, against its size; the bar shows those of the
  // files waited for (at the start, all asked for).
  const received = new Map(); // name -> {got, size}
  let watched = null;
  function showProgress() {
    let got = 0, total = 0;
    for (const [name, r] of received) {
      if (watched && !watched.includes(name)) continue;
      got += Math.min(r.got, r.size);
      total += r.size;
    }
    if (!total) return;
    progress.classList.remove('waiting');
    bar.style.width = (100 * got / total).toFixed(1) + '%';
  }
  function count(name, bytes) {
    const r = received.get(name);
    if (r) r.got += bytes;
    else received.set(name, {got: bytes, size: 0});
    showProgress();
  }

  class LoadError extends Error {}

  // `name`'s bytes from the network, with a stall timeout, counted for the bar. `cache` is
  // the fetch's cache mode: 'no-cache' revalidates with the server (a new version is seen
  // even under a long max-age); 'default' takes the page's preloads and what the HTTP
  // cache holds, for files checked against their hashes afterwards.
  async function download(name, {timeout = STALL_MS, cache = 'no-cache', url = name} = {}) {
    const abort = new AbortController();
    let timer = setTimeout(() => abort.abort(), timeout);
    try {
      const r = await fetch(url, {cache, signal: abort.signal});
      if (!r.ok) throw new LoadError(name + ': HTTP ' + r.status);
      const reader = r.body.getReader();
      const parts = [];
      let size = 0;
      for (;;) {
        clearTimeout(timer);
        timer = setTimeout(() => abort.abort(), timeout);
        const {done, value} = await reader.read();
        if (done) break;
        parts.push(value);
        size += value.length;
        count(name, value.length);
      }
      const bytes = new Uint8Array(size);
      let at = 0;
      for (const p of parts) { bytes.set(p, at); at += p.length; }
      return bytes;
    } catch (e) {
      if (e instanceof LoadError) throw e;
      throw new LoadError(name + ': ' + (abort.signal.aborted ? 'no answer for ' + timeout / 1000 + ' s' : e));
    } finally {
      clearTimeout(timer);
    }
  }

  async function matches(bytes, want) {
    if (!want || bytes.length !== want.size) return false;
    if (!(window.crypto && crypto.subtle)) return true; // no hashing outside secure contexts
    const h = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return Array.from(h, (b) => b.toString(16).padStart(2, '0')).join('') === want.sha256;
  }

  // The build's list of files: from this build's cache when it is there (the page then
  // starts without the network), else fetched.
  const manifest = (async () => {
    const cache = await cacheReady;
    const hit = cache && await cache.match('version.json');
    if (hit) return hit.json();
    const bytes = await download('version.json');
    const m = JSON.parse(new TextDecoder().decode(bytes));
    // Where the browser keeps no session storage, the page is not refreshed.
    const refreshed = (value) => {
      try {
        if (value === undefined) return sessionStorage.getItem('little-habits-refreshed') === m.version;
        if (value) sessionStorage.setItem('little-habits-refreshed', m.version);
        else sessionStorage.removeItem('little-habits-refreshed');
      } catch (e) { /* no session storage */ }
      return true;
    };
    if (m.version !== BUILT) {
      // This page is older than the server's (a long-lived HTTP cache): refreshed once.
      if (!refreshed()) {
        refreshed(true);
        await Promise.all(['./', 'page.js', 'page.css'].map((f) => fetch(f, {cache: 'reload'})));
        location.reload();
        return new Promise(() => {});
      }
      console.warn('little habits: the page (' + BUILT + ') and the server (' + m.version +
                   ') differ; playing the server\'s files');
    } else {
      refreshed(false);
    }
    if (cache) cache.put('version.json', new Response(bytes, {headers: {'Content-Type': 'application/json'}}));
    return m;
  })();

  // A file of this build, checked against its size and SHA-256; what fails the check is
  // neither used nor cached. Its download starts at once (with the list of files on its
  // way): from this build's cache when it has it, else from the network, where a copy
  // that fails is fetched again past every cache. Its address names the build (?v=), so
  // an HTTP cache never gives another build's file for it, and the service worker takes
  // it from this build's cache.
  const files = new Map();
  function getFile(name) {
    if (!files.has(name)) {
      const url = name + '?v=' + BUILT;
      const p = (async () => {
        const cache = await cacheReady;
        const hit = cache && await cache.match(name);
        const fetched = hit ? hit.arrayBuffer().then((b) => new Uint8Array(b))
          : download(name, {cache: 'default', url});
        fetched.catch(() => {});
        const want = (await manifest).files[name];
        if (!want) throw new LoadError(name + ': not in this build');
        if (received.has(name)) received.get(name).size = want.size;
        else received.set(name, {got: 0, size: want.size});
        if (hit) count(name, want.size);
        showProgress();
        let bytes = await fetched;
        if (!(await matches(bytes, want))) {
          if (hit) await cache.delete(name);
          bytes = await download(name, {cache: 'reload', url});
        }
        if (!(await matches(bytes, want))) {
          throw new LoadError(name + ': damaged (' + bytes.length + ' bytes, ' + want.size +
                              ' expected, or another SHA-256)');
        }
        if (cache && !hit) await cache.put(name, new Response(bytes)).catch(() => {});
        return bytes;
      })();
      files.set(name, p);
      p.catch(() => files.delete(name)); // a retry fetches it again
    }
    return files.get(name);
  }

  // Asset groups: fetched as the flow comes near them, written into the program's file
  // system once it runs.
  const groups = new Map(); // name -> {state: 'idle'|'fetching'|'there', promise}
  let fsReady = false;
  const waitingForFs = [];
  function whenFs(fn) {
    return fsReady ? Promise.resolve(fn()) : new Promise((resolve) => waitingForFs.push(() => resolve(fn())));
  }
  function loadGroup(name) {
    let g = groups.get(name);
    if (g && g.promise) return g.promise;
    g = {state: 'fetching'};
    groups.set(name, g);
    g.promise = Promise.all([getFile(name + '.json'), getFile(name + '.data')]).then(([index, data]) =>
      whenFs(() => {
        for (const [path, start, end] of JSON.parse(new TextDecoder().decode(index)).files) {
          const dir = path.slice(0, path.lastIndexOf('/'));
          Module.FS.mkdirTree(dir);
          Module.FS.writeFile(path, data.subarray(start, end));
        }
        g.state = 'there';
      }));
    g.promise.catch(() => { g.promise = null; g.state = 'idle'; });
    return g.promise;
  }

  // Fetches the groups one after another in the flow's order, the most likely next first.
  let prefetching = null;
  function prefetch() {
    if (!prefetching) {
      prefetching = manifest.then(async (m) => {
        for (const g of m.groups) await loadGroup(g.name);
        window.littleHabits.allFetched = true;
      }).catch((e) => {
        prefetching = null;
        console.warn('little habits: fetching ahead stopped: ' + e.message);
      });
    }
  }

  function fail(e) {
    console.warn('little habits: ' + (e && e.message ? e.message : e));
    progress.hidden = true;
    failure.hidden = false;
  }
  let retry = () => location.reload();
  document.getElementById('retry').addEventListener('click', () => {
    failure.hidden = true;
    retry();
  });

  // The program asks before it builds a screen: true when its files are there; else
  // they are fetched and the program is told when they are.
  function screenFiles(screen) {
    const names = groupsFor(screen);
    if (names.every((n) => (groups.get(n) || {}).state === 'there')) return true;
    const held = Date.now();
    watched = names.flatMap((n) => [n + '.json', n + '.data']);
    const timer = setTimeout(() => { progress.hidden = false; showProgress(); }, BAR_DELAY_MS);
    const attempt = () => Promise.all(names.map(loadGroup)).then(() => {
      clearTimeout(timer);
      progress.hidden = true;
      const waited = Date.now() - held;
      if (waited > BAR_DELAY_MS) console.log('little habits: ' + screen + ' waited ' + waited + ' ms for its files');
      Module._habits_web_files_ready();
      prefetch();
    }, (e) => {
      clearTimeout(timer);
      retry = () => { progress.hidden = false; attempt(); };
      fail(e);
    });
    attempt();
    return false;
  }
  // The groups a screen needs: its own and every earlier one (all, for a screen no group
  // names). The list is there before the program runs.
  let groupList = [];
  manifest.then((m) => { groupList = m.groups; }, () => {});
  function groupsFor(screen) {
    const k = groupList.findIndex((g) => g.screens.includes(screen));
    return groupList.slice(0, k < 0 ? groupList.length : k + 1).map((g) => g.name);
  }

  // The leave prompt, as the desktop's: the game asks to leave (the back key on the title)
  // and the page leaves only once Escape, or a finger on the bar, has been held for two
  // seconds; a touch elsewhere, or ten seconds without one, goes back to the game. Keys
  // and touches go to the prompt while it is up.
  const HOLD_MS = 2000, CLOSE_MS = 10000;
  const leave = document.getElementById('leave');
  const leaveBar = document.getElementById('leave-bar');
  const leaveFill = document.getElementById('leave-fill');
  const prompt = {holding: 0, since: 0, idleSince: 0, timer: 0};
  function closePrompt() {
    if (leave.hidden) return;
    leave.hidden = true;
    clearInterval(prompt.timer);
    console.log('little habits: staying in the game');
  }
  function holdStart() {
    if (!prompt.holding++) prompt.since = performance.now();
  }
  function holdEnd() {
    prompt.holding = Math.max(0, prompt.holding - 1);
    if (!prompt.holding) prompt.idleSince = performance.now();
  }
  function askToLeave() {
    if (leave.hidden) console.log('little habits: to leave, hold the bar (or Escape) for two seconds');
    leave.hidden = false;
    prompt.holding = 0;
    prompt.idleSince = performance.now();
    leaveFill.style.width = '0';
    clearInterval(prompt.timer);
    prompt.timer = setInterval(() => {
      const now = performance.now();
      const held = prompt.holding ? now - prompt.since : 0;
      leaveFill.style.width = Math.min(100, 100 * held / HOLD_MS) + '%';
      if (held >= HOLD_MS) {
        closePrompt();
        if (Module.habitsLeave) Module.habitsLeave();
      } else if (!prompt.holding && now - prompt.idleSince >= CLOSE_MS) {
        closePrompt();
      }
    }, 50);
  }
  leaveBar.addEventListener('pointerdown', (e) => {
    e.stopPropagation();
    holdStart();
  });
  leave.addEventListener('pointerdown', (e) => {
    if (!leaveBar.contains(e.target)) closePrompt();
  });
  for (const kind of ['pointerup', 'pointercancel']) {
    leaveBar.addEventListener(kind, holdEnd);
  }
  // Registered before the program's own key handlers: while the prompt is up they get
  // nothing.
  window.addEventListener('keydown', (e) => {
    if (leave.hidden) return;
    e.stopImmediatePropagation();
    e.preventDefault();
    if (e.key === 'Escape' && !e.repeat) holdStart();
  }, true);
  window.addEventListener('keyup', (e) => {
    if (leave.hidden) return;
    e.stopImmediatePropagation();
    if (e.key === 'Escape') holdEnd();
  }, true);

  const ready = [];
  let running = false;

  // The host's side of the bridge, and what the page's tests ask the game.
  window.littleHabits = {
    // The host's view-height request (the number of the view's height in percent).
    scaleMyView: (text) => call('habits_web_scale_my_view', ['string'], [String(text)]),
    isAdColonyAdAvailable: () => call('habits_web_ad_available', [], []),
    adColonyVideoShown: () => call('habits_web_video_shown', [], []),
    // "screen", "dump" or "view", as parsed JSON (null before the game runs).
    query: (what) => (running
      ? JSON.parse(Module.ccall('habits_web_query', 'string', ['string'], [what])) : null),
    // A design point (origin bottom-left) as a point of the page (CSS pixels).
    worldToPage: (x, y) => {
      const v = window.littleHabits.query('view');
      if (!v) return null;
      const r = canvas.getBoundingClientRect();
      const px = v.offset[0] + x * v.scale, py = v.offset[1] + (v.design[1] - y) * v.scale;
      return {x: r.left + px * r.width / v.frame[0], y: r.top + py * r.height / v.frame[1]};
    },
    // The build this page belongs to; whether every group's files are there (then the
    // game plays offline wherever the browser keeps a cache).
    version: BUILT,
    allFetched: false,
    // Without a service worker: whether the server's build has been asked for.
    buildChecked: false,
    // Runs `fn` once the game runs.
    whenRunning: (fn) => (running ? fn() : ready.push(fn)),
  };

  function call(name, types, args) {
    if (!running) {
      ready.push(() => call(name, types, args));
      return;
    }
    Module.ccall(name, null, types, args);
  }

  // config.json: the settings of the place the page is served from, waited for briefly;
  // the last one read is kept for a start without the network.
  async function readConfig() {
    const cache = await cacheReady;
    try {
      const bytes = await download('config.json', {timeout: CONFIG_MS});
      const config = JSON.parse(new TextDecoder().decode(bytes));
      if (cache) cache.put('config.json', new Response(bytes)).catch(() => {});
      return config;
    } catch (e) {
      const hit = cache && await cache.match('config.json').catch(() => null);
      if (hit) return hit.json().catch(() => ({}));
      console.warn('config.json: not read (' + e.message + '); analytics are off');
      return {};
    }
  }

  // The program, its first screen's files and the settings, all at once.
  const program = getFile('littlehabits.js');
  const wasm = getFile('littlehabits.wasm');
  const first = manifest.then((m) => loadGroup(m.groups[0].name));
  const config = readConfig();

  window.Module = Object.assign(window.Module || {}, {
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: () => {},
    instantiateWasm: (imports, receive) => {
      wasm.then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((r) => receive(r.instance, r.module), fail);
      return {};
    },
    preRun: [() => {
      Module.addRunDependency('habits-files');
      fsReady = true;
      waitingForFs.splice(0).forEach((fn) => fn());
      first.then(() => Module.removeRunDependency('habits-files'), fail);
    }],
    habitsScreenFiles: screenFiles,
    habitsAskToLeave: askToLeave,
    onRuntimeInitialized: () => {
      running = true;
      ready.splice(0).forEach((fn) => fn());
      // The first frame is drawn on the next animation frame: the bar goes, the other
      // screens' files start coming, and the offline copy is set up.
      requestAnimationFrame(() => requestAnimationFrame(() => {
        window.littleHabits.firstFrame = performance.now();
        progress.hidden = true;
        prefetch();
        registerWorker();
      }));
    },
    onAbort: (what) => fail('stopped: ' + what),
  });

  // ?start=NAME starts the game at that registered screen (?start=PhysicsDemo: the
  // physics demo, which no screen leads to).
  const start = new URLSearchParams(window.location.search).get('start');
  if (start && typeof Module.habitsStart !== 'string') Module.habitsStart = start;

  Promise.all([program, config, manifest]).then(([, settings, m]) => {
    const analytics = (settings && settings.analytics) || {};
    // The program reads these as its environment.
    Module.habitsEnv = {};
    for (const [key, name] of Object.entries(analyticsEnv)) {
      if (typeof analytics[key] === 'string' && analytics[key] !== '') {
        Module.habitsEnv[name] = analytics[key];
      }
    }
    const script = document.createElement('script');
    // Fetched and checked above: the browser takes it from its cache (the service worker
    // from this build's, by the version), and checks it again as it runs it.
    script.src = 'littlehabits.js?v=' + BUILT;
    script.integrity = 'sha256-' + btoa(String.fromCharCode(
      ...m.files['littlehabits.js'].sha256.match(/../g).map((x) => parseInt(x, 16))));
    script.onerror = () => fail('littlehabits.js: not loaded');
    document.body.appendChild(script);
  }, fail);
  Promise.all([wasm, first]).catch(fail);

  // Without a service worker the page's files are the HTTP cache's: when the server has a
  // new build, they are fetched again past it, for the next start.
  function checkForNewBuild() {
    download('version.json').then((bytes) => {
      const m = JSON.parse(new TextDecoder().decode(bytes));
      if (m.version === BUILT) return;
      console.log('little habits: build ' + m.version + ' is on the server; it plays next time');
      return Promise.all(['./', 'page.js', 'page.css'].map((f) => fetch(f, {cache: 'reload'})));
    }).catch(() => {}).then(() => { window.littleHabits.buildChecked = true; });
  }

  // Offline play once loaded (only where service workers are allowed: https, localhost).
  function registerWorker() {
    if (!('serviceWorker' in navigator && navigator.serviceWorker.controller)) checkForNewBuild();
    if (!('serviceWorker' in navigator && window.isSecureContext)) return;
    navigator.serviceWorker.register('sw.js', {updateViaCache: 'none'}).catch((e) => {
      console.warn('offline play is not available: ' + e);
    });
  }
})();

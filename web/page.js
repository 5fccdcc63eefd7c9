// Starts the game on the page: reads config.json, loads the program, and offers the
// host's side of the bridge as window.littleHabits. The page's host may provide
// window.littleHabitsHost: the game calls its methods by name (showInterstitialAd,
// call_multilang, getInstance, ...); methods it lacks are logged on the console.
'use strict';

(function () {
  const statusLine = document.getElementById('status');
  const canvas = document.getElementById('canvas');
  const setStatus = (text) => { statusLine.textContent = text; };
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

  function readConfig() {
    return fetch('config.json', {cache: 'no-cache'})
      .then((r) => (r.ok ? r.json() : {}))
      .catch((e) => {
        console.warn('config.json: not read (' + e + '); analytics are off');
        return {};
      });
  }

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

  window.Module = Object.assign(window.Module || {}, {
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => setStatus(text ? 'Loading…' : ''),
    onRuntimeInitialized: () => {
      running = true;
      setStatus('');
      ready.splice(0).forEach((fn) => fn());
    },
    onAbort: (what) => {
      setStatus('The game stopped.');
      console.error('littlehabits: stopped: ' + what);
    },
  });

  // ?start=NAME starts the game at that registered screen (?start=PhysicsDemo: the
  // physics demo, which no screen leads to).
  const start = new URLSearchParams(window.location.search).get('start');
  if (start && typeof Module.habitsStart !== 'string') Module.habitsStart = start;

  readConfig().then((config) => {
    const analytics = (config && config.analytics) || {};
    // The program reads these as its environment.
    Module.habitsEnv = {};
    for (const [key, name] of Object.entries(analyticsEnv)) {
      if (typeof analytics[key] === 'string' && analytics[key] !== '') {
        Module.habitsEnv[name] = analytics[key];
      }
    }
    const script = document.createElement('script');
    script.src = 'littlehabits.js';
    script.onerror = () => setStatus('The game could not be loaded.');
    document.body.appendChild(script);
  });

  // Offline play once loaded (only where service workers are allowed: https, localhost).
  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((e) => {
        console.warn('offline play is not available: ' + e);
      });
    });
  }
})();

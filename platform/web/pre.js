// Runs before the game starts (linked with --pre-js).
//
// The player's data folder /vemo lives in the browser's IndexedDB: it is
// read in before main() runs, so the game finds its save store as on any
// other machine, and written back by vemo_web_persist.
//
// One tab plays at a time. Each tab writes its whole data folder, so two
// tabs playing side by side would overwrite each other's progress: the tab
// that holds the Web Lock "vemo-player" plays, and it reads the data folder
// only once it holds it. Another tab says the game is open elsewhere, starts
// by itself when that tab closes, and its "Play here" asks that tab to write
// what it has and step aside.
//
// The Japanese and Korean font is a file of its own, fetched only when a
// text needs it; when the browser's own language is one of those, the
// download starts now, beside the game's.

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // IndexedDB's file system reports a database that would not open as one
  // that opened, with no connection; keeps a connection the browser has
  // closed; and throws, never answering, when the connection closes in the
  // middle of a write. Each of these becomes a failure that the write
  // recovers from (vemo_web_persist).
  var getDB = IDBFS.getDB;
  IDBFS.getDB = function (name, callback) {
    getDB(name, function (e, db) {
      if (!e && !db) {
        e = new Error('the browser would not open its database');
      }
      if (db && !db.vemoWatched) {
        db.vemoWatched = true;
        var drop = function () {
          if (IDBFS.dbs[name] === db) {
            delete IDBFS.dbs[name];
          }
        };
        db.addEventListener('close', drop);
        // The database is being deleted or upgraded elsewhere: let go, so
        // that it can be, and open it anew at the next write.
        db.addEventListener('versionchange', function () {
          drop();
          db.close();
        });
      }
      callback(e, db);
    });
  };
  var reconcile = IDBFS.reconcile;
  IDBFS.reconcile = function (src, dst, callback) {
    var answered = false;
    var once = function (e) {
      if (!answered) {
        answered = true;
        callback(e);
      }
    };
    try {
      reconcile(src, dst, once);
    } catch (e) {
      once(e);
    }
  };
  FS.mkdir('/vemo');
  FS.mount(IDBFS, {}, '/vemo');
  addRunDependency('vemo-data');
  var readData = function () {
    FS.syncfs(true, function (e) {
      if (e) {
        // Private windows and some embedded browsers have no IndexedDB: the
        // game still runs, from a fresh data folder that is not kept.
        err('vemo: the saved data cannot be read from this browser (' + e +
            '): progress will not be kept');
        (Module.vemo || (Module.vemo = {})).storageError = String(e);
      }
      removeRunDependency('vemo-data');
    });
  };
  claimPlayer(readData);
  readSiteServices();
  if (navigator.storage && navigator.storage.persist) {
    // Ask that the saved game is not evicted under storage pressure.
    navigator.storage.persist().then(function (granted) {
      (Module.vemo || (Module.vemo = {})).storagePersisted = granted;
    }, function () {});
  }
});

// The site names its game-services server in "services.cfg" beside the page
// (a "server=https://..." line, as the desktop's services.cfg): the game then
// keeps the player's progress, scores and achievements there. Without the
// file the game keeps them in this browser. The answer is waited for at most
// a few seconds; when none comes (offline) the game goes on with the server
// it used last time, kept in its own data folder.
function readSiteServices() {
  var v = Module.vemo || (Module.vemo = {});
  addRunDependency('vemo-services');
  var done = false;
  var finish = function (server) {
    if (!done) {
      done = true;
      if (server) {
        v.siteServer = server;
      }
      removeRunDependency('vemo-services');
    }
  };
  var controller = typeof AbortController !== 'undefined' ? new AbortController() : null;
  var timer = setTimeout(function () {
    if (controller) {
      controller.abort();
    }
    finish(null);
  }, 3000);
  fetch('services.cfg', { cache: 'no-cache', credentials: 'same-origin',
                          signal: controller ? controller.signal : undefined })
    .then(function (r) { return r.ok ? r.text() : ''; })
    .then(function (text) {
      clearTimeout(timer);
      var server = null;
      if (text.length <= 4096) {
        text.split('\n').forEach(function (line) {
          var m = /^server=(\S+)\s*$/.exec(line);
          if (m) {
            server = m[1];  // the game checks it is an http(s) address
          }
        });
      }
      finish(server);
    }, function () { finish(null); });
}

function claimPlayer(start) {
  var v = Module.vemo || (Module.vemo = {});
  if (!(navigator.locks && navigator.locks.request)) {
    // Without Web Locks (older browsers) every tab plays, as it always did.
    v.player = 'unchecked';
    start();
    return;
  }
  var play = function () {
    v.player = 'here';
    if (Module.onPlayerHere) {
      Module.onPlayerHere();
    }
    start();
    // Held for as long as the page lives, or until the game ends
    // (vemo_web_closed lets go once the last write is done).
    return new Promise(function (resolve) { Module.vemoReleasePlayer = resolve; });
  };
  navigator.locks.request('vemo-player', { ifAvailable: true }, function (lock) {
    if (lock) {
      return play();
    }
    v.player = 'elsewhere';
    var asking = null;
    var askToStepAside = function () {
      // Asked again now and then: the other tab may still be starting.
      if (asking === null && typeof BroadcastChannel !== 'undefined') {
        var channel = new BroadcastChannel('vemo-player');
        var ask = function () { channel.postMessage('step-aside'); };
        ask();
        asking = setInterval(ask, 1000);
      }
    };
    if (Module.onPlayerElsewhere) {
      Module.onPlayerElsewhere(askToStepAside);
    }
    navigator.locks.request('vemo-player', function () {
      if (asking !== null) {
        clearInterval(asking);
      }
      return play();
    });
    return undefined;
  });
}

(function () {
  var langs = (navigator.languages && navigator.languages.length) ? navigator.languages
                                                                    : [navigator.language || ''];
  var first = String(langs[0] || '').toLowerCase();
  if (first.startsWith('ja') || first.startsWith('ko')) {
    var url = 'fonts/wqy-microhei.ttc';
    Module.vemoEarlyFetches = Module.vemoEarlyFetches || {};
    Module.vemoEarlyFetches[url] = fetch(url).then(function (r) {
      if (!r.ok) {
        throw new Error(url + ': HTTP ' + r.status);
      }
      return r.arrayBuffer();
    });
    Module.vemoEarlyFetches[url].catch(function () {});  // reported when the game asks
  }
})();

// The page side of the web build: what platform/web/Browser.h declares.
// Linked with --js-library; Module.vemo holds the little state it keeps.

mergeInto(LibraryManager.library, {
  $vemoState: {
    persisting: false,
    persistAgain: false,
    saved: 0,        // writes to IndexedDB that completed
    failed: 0,       // and those that did not
    flushSoon: 0,    // the timer of vemo_web_flush_soon
    fetching: {},
    afterWrite: [],  // run once no write to IndexedDB is under way
    wakeLock: null,
    wantAwake: false,
  },

  vemo_web_persist__deps: ['$vemoState', '$FS', '$IDBFS', 'malloc', 'free'],
  vemo_web_persist: function () {
    var s = vemoState;
    if (s.persisting) {
      s.persistAgain = true;
      return;
    }
    s.persisting = true;
    // IndexedDB's file system keeps its connection for the whole page;
    // when the browser closes it under us (the player clears the site's
    // data, or the browser evicts it), every later write fails on the dead
    // handle. A failed write drops the handle and tries again, which opens
    // (and, after a clear, creates) the database anew and writes the whole
    // data folder into it: at once, then after a moment or a few seconds, as
    // the browser may still be deleting the old database.
    var write = function (then) {
      var waits = [0, 250, 1000, 3000];
      var attempt = function () {
        var answer = function (err) {
          if (err) {
            var db = IDBFS.dbs['/vemo'];
            delete IDBFS.dbs['/vemo'];
            try {
              if (db) {
                db.close();  // a dead or held-back connection blocks the next open
              }
            } catch (e) { /* already closed */ }
          }
          if (err && waits.length) {
            setTimeout(attempt, waits.shift());
          } else {
            then(err);
          }
        };
        FS.syncfs(false, answer);
      };
      attempt();
    };
    var done = function (err) {
      if (err) {
        s.failed++;
        var why = String(err && (err.message || err.name || err.errno) || err);
        var text = allocateUTF8(why);
        _vemo_web_on_persist_failed(text);
        _free(text);
      } else {
        s.saved++;
        _vemo_web_on_persisted();
      }
      if (s.persistAgain) {
        s.persistAgain = false;
        write(done);
      } else {
        s.persisting = false;
        s.afterWrite.splice(0).forEach(function (f) { f(); });
      }
      tell();
    };
    // What the page (and its tests) can read: Module.vemo.saved and so on.
    var tell = function () {
      var v = Module.vemo || (Module.vemo = {});
      v.saved = s.saved;
      v.saveFailures = s.failed;
      v.saving = s.persisting;
    };
    write(done);
    tell();
  },

  vemo_web_flush_soon__deps: ['$vemoState'],
  vemo_web_flush_soon: function () {
    var s = vemoState;
    if (!s.flushSoon) {
      s.flushSoon = setTimeout(function () {
        s.flushSoon = 0;
        _vemo_web_flush();
      }, 0);
    }
  },

  vemo_web_audio_sleep: function (asleep) {
    // SDL's output on the page: one audio context with one processing node.
    // Suspended, the node asks for no more sound and calls nothing.
    var sdl = Module['SDL2'];
    var context = sdl && sdl.audioContext;
    var v = Module.vemo || (Module.vemo = {});
    v.audioAsleep = !!asleep;
    if (!context) {
      return;
    }
    var ignore = function () {};
    if (asleep) {
      context.suspend().catch(ignore);
    } else {
      context.resume().catch(ignore);
    }
  },

  vemo_web_online: function () {
    return (typeof navigator === 'undefined' || navigator.onLine !== false) ? 1 : 0;
  },

  vemo_web_open_url: function (url) {
    var w = window.open(UTF8ToString(url), '_blank', 'noopener');
    // With noopener the browser returns null even when it opened the tab;
    // only an exception means it would not.
    return 1;
  },

  vemo_web_keep_awake__deps: ['$vemoState'],
  vemo_web_keep_awake: function (awake) {
    var s = vemoState;
    s.wantAwake = !!awake;
    if (!('wakeLock' in navigator)) {
      return;
    }
    if (s.wantAwake && !s.wakeLock && document.visibilityState === 'visible') {
      navigator.wakeLock.request('screen').then(function (lock) {
        s.wakeLock = lock;
        lock.addEventListener('release', function () { s.wakeLock = null; });
        if (!s.wantAwake) {
          lock.release();
        }
      }, function () { /* refused (battery saver, no permission): the screen may sleep */ });
    } else if (!s.wantAwake && s.wakeLock) {
      s.wakeLock.release();
    }
  },

  vemo_web_fetch_file__deps: ['$vemoState', '$FS', 'malloc', 'free'],
  vemo_web_fetch_file: function (url, path) {
    url = UTF8ToString(url);
    path = UTF8ToString(path);
    var s = vemoState;
    if (s.fetching[path]) {
      return;
    }
    s.fetching[path] = true;
    var report = function (ok) {
      if (!ok) {
        delete s.fetching[path];  // a later ask tries again
      }
      var text = allocateUTF8(path);
      _vemo_web_on_file_arrived(text, ok ? 1 : 0);
      _free(text);
    };
    // The page may have started this download before the game ran.
    var early = Module.vemoEarlyFetches && Module.vemoEarlyFetches[url];
    if (early) {
      delete Module.vemoEarlyFetches[url];  // used once: a retry fetches anew
    }
    var bytes = early || fetch(url).then(function (r) {
      if (!r.ok) {
        throw new Error(url + ': HTTP ' + r.status);
      }
      return r.arrayBuffer();
    });
    bytes.then(function (buffer) {
      var dir = path.substring(0, path.lastIndexOf('/'));
      if (dir) {
        FS.mkdirTree(dir);
      }
      // Written beside its place and renamed, so a half file is never seen.
      FS.writeFile(path + '.part', new Uint8Array(buffer));
      FS.rename(path + '.part', path);
      report(true);
    }).catch(function (e) {
      err('vemo: cannot fetch ' + url + ': ' + e);
      report(false);
    });
  },

  // SDL's sound on the web needs these two: the page's audio, suspended until
  // the player first touches, clicks or types, is resumed then.
  vemo_web_install_page_hooks__deps: ['$vemoState', 'vemo_web_keep_awake',
                                      '$autoResumeAudioContext', '$dynCall'],
  vemo_web_install_page_hooks: function () {
    var s = vemoState;
    var hidden = false;
    var hide = function () {
      if (!hidden) {
        hidden = true;
        _vemo_web_on_page_hidden();
      }
    };
    var show = function () {
      if (hidden) {
        hidden = false;
        _vemo_web_on_page_shown();
        if (s.wantAwake) {
          _vemo_web_keep_awake(1);  // a wake lock ends with the page's visibility
        }
      }
    };
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') {
        hide();
      } else {
        show();
      }
    });
    window.addEventListener('pagehide', hide);
    window.addEventListener('pageshow', function (e) {
      if (e.persisted) {
        show();
      }
    });
    // Another tab of the game asks to play ("Play here"): this one writes
    // what it has and ends, and hands the player over (pre.js).
    if (typeof BroadcastChannel !== 'undefined') {
      var channel = new BroadcastChannel('vemo-player');
      channel.onmessage = function (e) {
        if (e.data === 'step-aside' && !(Module.vemo && Module.vemo.closed)) {
          (Module.vemo || (Module.vemo = {})).steppedAside = true;
          _vemo_web_step_aside();
        }
      };
    }
    // The back button or gesture: one page state of our own is kept on top
    // of the history; going back from it is the game's back key, and the
    // state is put back for the next time.
    if (window.history && history.pushState) {
      history.pushState({ vemo: 'back-guard' }, '');
      window.addEventListener('popstate', function () {
        history.pushState({ vemo: 'back-guard' }, '');
        _vemo_web_on_back();
      });
    }
  },

  vemo_web_frame_drawn: function (scene) {
    var v = Module.vemo || (Module.vemo = {});
    scene = UTF8ToString(scene);
    if (scene !== v.scene) {
      // The scenes in the order they came, and (when a test asks for it
      // before the page loads, with window.vemoTest = {captureScenes: true})
      // the first frame of each as a PNG: the picture is still in the
      // canvas while this frame's task runs.
      (v.scenes || (v.scenes = [])).push(scene);
      var test = window.vemoTest;
      if (test && test.captureScenes) {
        try {
          (test.captures || (test.captures = {}))[scene] = Module.canvas.toDataURL('image/png');
        } catch (e) {
          err('vemo: cannot capture the canvas: ' + e);
        }
      }
    }
    v.scene = scene;
    v.frames = (v.frames || 0) + 1;
    if (v.frames === 1) {
      v.firstFrameMs = performance.now();
      if (Module.onFirstFrame) {
        Module.onFirstFrame();
      }
    }
  },

  vemo_web_share__deps: ['$FS'],
  vemo_web_share: function (id, title, text, image) {
    title = UTF8ToString(title);
    text = UTF8ToString(text);
    var file = null;
    if (image) {
      var path = UTF8ToString(image);
      var name = path.substring(path.lastIndexOf('/') + 1);
      try {
        file = new File([FS.readFile(path)], name, { type: 'image/png' });
      } catch (e) {
        err('vemo: cannot read ' + path + ' to share it: ' + e);
      }
    }
    var finish = function (how) { _vemo_web_on_shared(id, how); };
    // Without a share sheet: the text to the clipboard, the picture saved.
    var fallback = function () {
      var saved = false;
      if (file) {
        var a = document.createElement('a');
        a.href = URL.createObjectURL(file);
        a.download = file.name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
        saved = true;
      }
      var copy = navigator.clipboard && navigator.clipboard.writeText
                     ? navigator.clipboard.writeText(text) : Promise.reject(new Error('no clipboard'));
      copy.then(function () { finish(saved ? 4 : 3); },
                function () { finish(saved ? 5 : 0); });
    };
    if (navigator.share) {
      var data = { title: title, text: text };
      if (file && navigator.canShare && navigator.canShare({ files: [file] })) {
        data.files = [file];
      }
      navigator.share(data).then(function () { finish(1); }, function (e) {
        // The player closing the sheet is an answer; anything else (no
        // permission, nothing to share with) falls back.
        if (e && e.name === 'AbortError') {
          finish(2);
        } else {
          fallback();
        }
      });
    } else {
      fallback();
    }
  },

  vemo_web_save_dialog__deps: ['malloc', 'free'],
  vemo_web_save_dialog: function (progress) {
    progress = UTF8ToString(progress);
    var old = document.getElementById('vemo-save-dialog');
    if (old) {
      old.remove();
    }
    var cover = document.createElement('div');
    cover.id = 'vemo-save-dialog';
    cover.className = 'cover dialog';
    var box = document.createElement('div');
    box.className = 'box';
    var heading = document.createElement('div');
    heading.className = 'heading';
    heading.textContent = 'Your progress';
    var note = document.createElement('div');
    note.textContent = 'Keep it in a file, or bring it here from another browser or phone.';
    var close = function () {
      cover.remove();
      _vemo_web_on_save_dialog_closed();
    };
    var button = function (label, action) {
      var b = document.createElement('button');
      b.type = 'button';
      b.textContent = label;
      b.onclick = action;
      box.appendChild(b);
      return b;
    };
    box.appendChild(heading);
    box.appendChild(note);
    button('Save to a file', function () {
      var file = new Blob([progress + '\n'], { type: 'text/plain' });
      var a = document.createElement('a');
      a.href = URL.createObjectURL(file);
      a.download = 'vemo-progress.txt';
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
    });
    var picker = document.createElement('input');
    picker.type = 'file';
    picker.accept = '.txt,text/plain';
    picker.style.display = 'none';
    picker.onchange = function () {
      var f = picker.files && picker.files[0];
      if (!f) {
        return;
      }
      // A progress file is one short line: anything large is not one.
      f.slice(0, 4096).text().then(function (text) {
        var ptr = allocateUTF8(text);
        _vemo_web_on_progress_file(ptr);
        _free(ptr);
        close();
      });
    };
    box.appendChild(picker);
    button('Load from a file', function () { picker.click(); });
    button('Close', close).className = 'quiet';
    cover.appendChild(box);
    document.body.appendChild(cover);
  },

  vemo_web_closed__deps: ['$vemoState'],
  vemo_web_closed: function () {
    (Module.vemo || (Module.vemo = {})).closed = true;
    // Another tab may play once what this one wrote is in IndexedDB.
    var release = function () {
      if (Module.vemoReleasePlayer) {
        Module.vemoReleasePlayer();
      }
    };
    if (vemoState.persisting) {
      vemoState.afterWrite.push(release);
    } else {
      release();
    }
    if (Module.onClosed) {
      Module.onClosed();
    }
  },

  vemo_web_page_address__deps: ['malloc'],
  vemo_web_page_address: function () {
    var text = location.origin + location.pathname;
    var size = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
  },

  // One call to the game-services server (platform/clients/web/
  // FetchTransport): bounded in time and answer size, no cookies, no
  // redirects. The answer, or status 0 when none came, goes back through
  // vemo_web_on_fetched with a text the game frees.
  vemo_web_fetch__deps: ['malloc'],
  vemo_web_fetch: function (id, method, url, token, body, timeoutMs, replyLimit) {
    method = UTF8ToString(method);
    url = UTF8ToString(url);
    token = UTF8ToString(token);
    body = UTF8ToString(body);
    var controller = typeof AbortController !== 'undefined' ? new AbortController() : null;
    var answered = false;
    var answer = function (status, text) {
      if (answered) {
        return;
      }
      answered = true;
      clearTimeout(timer);
      var size = lengthBytesUTF8(text) + 1;
      var ptr = _malloc(size);
      stringToUTF8(text, ptr, size);
      _vemo_web_on_fetched(id, status, ptr);
    };
    var timer = setTimeout(function () {
      if (controller) {
        controller.abort();
      }
      answer(0, '');
    }, timeoutMs);
    var headers = { 'Content-Type': 'application/json' };
    if (token) {
      headers['Authorization'] = 'Bearer ' + token;
    }
    var init = { method: method, headers: headers, cache: 'no-store', credentials: 'omit',
                 redirect: 'error', signal: controller ? controller.signal : undefined };
    if (method !== 'GET') {
      init.body = body;
    }
    fetch(url, init).then(function (response) {
      if (!response.body) {
        return response.text().then(function (text) {
          answer(text.length > replyLimit ? 0 : response.status, text);
        });
      }
      // Read up to the limit, and no further.
      var reader = response.body.getReader();
      var chunks = [];
      var total = 0;
      var next = function () {
        return reader.read().then(function (part) {
          if (part.done) {
            var bytes = new Uint8Array(total);
            var at = 0;
            chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
            answer(response.status, new TextDecoder().decode(bytes));
            return undefined;
          }
          total += part.value.length;
          if (total > replyLimit) {
            reader.cancel();
            answer(0, '');
            return undefined;
          }
          chunks.push(part.value);
          return next();
        });
      };
      return next();
    }).catch(function () {
      answer(0, '');  // offline, refused, timed out: the game goes on
    });
  },

  vemo_web_arguments__deps: ['malloc'],
  vemo_web_arguments: function () {
    // Only what a link to the game may ask for: a pack and level, a scene,
    // a friend's level as its share code. The game-services server is the
    // site's own choice (its services.cfg, read by pre.js), never a link's:
    // a link could otherwise send the player's sign-in elsewhere.
    var params = new URLSearchParams(location.search);
    var out = [];
    ['pack', 'level', 'scene', 'play'].forEach(function (name) {
      var value = params.get(name);
      if (value !== null) {
        out.push('--' + name, value.replace(/\n/g, ' '));
      }
    });
    var server = (Module.vemo || {}).siteServer;
    if (server) {
      out.push('--server', server);
    }
    var text = out.join('\n');
    var size = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
  },
});

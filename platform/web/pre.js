// Runs before the game starts (linked with --pre-js).
//
// The player's data folder /vemo lives in the browser's IndexedDB: it is
// read in before main() runs, so the game finds its save store as on any
// other machine, and written back by vemo_web_persist.
//
// The Japanese and Korean font is a file of its own, fetched only when a
// text needs it; when the browser's own language is one of those, the
// download starts now, beside the game's.

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/vemo');
  FS.mount(IDBFS, {}, '/vemo');
  addRunDependency('vemo-data');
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
  if (navigator.storage && navigator.storage.persist) {
    // Ask that the saved game is not evicted under storage pressure.
    navigator.storage.persist().catch(function () {});
  }
});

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

// The player's data folder in a browser: IndexedDB, through emscripten's IDBFS, mounted and read in
// before main() runs. The game writes its files as on a desktop; every write, rename or removal
// under the folder schedules one copy of the folder into IndexedDB at the end of the current task,
// so a frame's commits reach the database together. Module.tractorStorage tells the page (and its
// tests) whether the browser gave us storage and when the last write has reached it.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var root = "/persist";
  var storage = {
    refused: false,
    reason: "",
    syncing: false,
    again: false,
    writes: 0,
    saved: 0,
    waiters: [],
    // Resolves once every write made so far is in IndexedDB.
    whenSaved: function () {
      if (storage.refused || (!storage.syncing && !storage.again && storage.saved === storage.writes))
        return Promise.resolve(!storage.refused);
      return new Promise(function (resolve) { storage.waiters.push(resolve); });
    },
  };
  Module.tractorStorage = storage;

  function refuse(why) {
    storage.refused = true;
    storage.reason = String(why);
    // The data folder is put where no folder can be made, so the store reports on screen that
    // progress cannot be saved, as it does on a full disk.
    if (!FS.analyzePath("/storage-refused").exists) FS.writeFile("/storage-refused", "IndexedDB refused: " + why);
    ENV.XDG_DATA_HOME = "/storage-refused/data";
    ENV.XDG_CONFIG_HOME = "/storage-refused/config";
    console.warn("tractor: the browser gives no storage (" + why + "); progress is kept for this visit only");
  }

  function settle() {
    if (storage.syncing || storage.again || storage.saved !== storage.writes) return;
    var waiters = storage.waiters;
    storage.waiters = [];
    waiters.forEach(function (resolve) { resolve(true); });
  }

  function copyOut() {
    if (storage.syncing) {
      storage.again = true;
      return;
    }
    storage.again = false;
    storage.syncing = true;
    var upTo = storage.writes;
    FS.syncfs(false, function (err) {
      storage.syncing = false;
      if (err) console.error("tractor: could not write the data folder to IndexedDB: " + err);
      else storage.saved = upTo;
      if (storage.again || storage.saved !== storage.writes) copyOut();
      else settle();
    });
  }

  var scheduled = false;
  function written(path) {
    if (storage.refused || typeof path !== "string" || path.indexOf(root + "/") !== 0) return;
    storage.writes++;
    if (scheduled) return;
    scheduled = true;
    setTimeout(function () {
      scheduled = false;
      copyOut();
    }, 0);
  }

  // Each call that changes a file or the folder's layout marks the folder for copying.
  function watch(name, pathOf) {
    var original = FS[name];
    FS[name] = function () {
      var result = original.apply(FS, arguments);
      written(pathOf.apply(null, arguments));
      return result;
    };
  }
  watch("write", function (stream) { return stream && stream.path; });
  watch("truncate", function (path) { return typeof path === "string" ? path : path && path.path; });
  watch("ftruncate", function (fd) { var s = FS.getStream(fd); return s && s.path; });
  watch("rename", function (from, to) { return to; });
  watch("unlink", function (path) { return path; });
  watch("mkdir", function (path) { return path; });
  watch("rmdir", function (path) { return path; });

  // Before the page goes, whatever is still waiting gets one more try.
  addEventListener("pagehide", function () { if (storage.saved !== storage.writes) copyOut(); });

  FS.mkdir(root);
  try {
    if (typeof indexedDB === "undefined" || indexedDB === null) throw new Error("no IndexedDB");
    FS.mount(IDBFS, {}, root);
  } catch (e) {
    refuse(e && e.message ? e.message : e);
    return;
  }
  ENV.XDG_DATA_HOME = root + "/data";
  ENV.XDG_CONFIG_HOME = root + "/config";
  addRunDependency("tractor-storage");
  FS.syncfs(true, function (err) {
    if (err) refuse(err && err.message ? err.message : err);
    removeRunDependency("tractor-storage");
  });
});

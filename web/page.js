// The page around the game: it sets up emscripten's Module (the canvas, the command line from the
// address, the log lines into the console), shows the loading bar, caps the pixel ratio, shows the
// "turn your phone" card in portrait (page.css), asks for full screen on the first tap, and says so
// when the browser takes the graphics away.
//
// Address options, for players and tests alike:
//   ?dpr=N          the pixel-ratio cap (default 2, at most 4)
//   ?script=TEXT    an input script (the --script format), played on top of the game
//   ?check=TEXT     QA steps and checks (the --check-script format)
//   ?args=TEXT      more of the program's options, split at spaces ("--fixed-dt 0.0166 --verbose")
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var canvas = document.getElementById("canvas");
  var loading = document.getElementById("loading");
  var fill = document.getElementById("loading-fill");
  var loadingText = document.getElementById("loading-text");

  // What the page measured and saw, for the player's curiosity and the tests.
  var page = {
    started: performance.now(),
    runtimeReadyMs: null,
    firstFrameMs: null,
    menuFrameMs: null,
    scene: null,
    sceneDrawnMs: {},
    ended: null,
    problems: [],
  };
  window.tractorPage = page;

  // Phones report pixel ratios of 3 and more; drawing every one of those pixels costs more than it
  // shows. SDL sizes the canvas by devicePixelRatio, so the page hands it the capped one.
  var cap = Math.min(Math.max(Number(params.get("dpr")) || 2, 1), 4);
  var ratio = Object.getOwnPropertyDescriptor(Window.prototype, "devicePixelRatio") ||
              Object.getOwnPropertyDescriptor(window, "devicePixelRatio");
  if (ratio && ratio.get) {
    Object.defineProperty(window, "devicePixelRatio", {
      configurable: true,
      get: function () { return Math.min(ratio.get.call(window) || 1, cap); },
    });
  }
  page.pixelRatioCap = cap;

  function showMessage(text) {
    document.getElementById("page-message-text").textContent = text;
    document.getElementById("page-message").hidden = false;
  }
  document.getElementById("page-message-reload").addEventListener("click", function () { location.reload(); });

  // The program's options: from the address, then the script written into the file system.
  var args = [];
  var extra = params.get("args");
  if (extra) args = extra.split(/\s+/).filter(function (a) { return a.length > 0; });
  // Scripts come as text in the address and go to the program as files.
  var files = {};
  [["script", "--script"], ["check", "--check-script"]].forEach(function (option) {
    var text = params.get(option[0]);
    if (text === null) return;
    files["/page/" + option[0] + ".txt"] = text;
    args.push(option[1], "/page/" + option[0] + ".txt");
  });

  // One log line a call; the engine tags each with its type.
  function logLine(text) {
    if (/^\[(error|assert|exception)\]/.test(text) || /^tractor: /.test(text)) console.error(text);
    else if (/^\[warning\]/.test(text)) console.warn(text);
    else console.log(text);
  }

  function setBar(fraction, text) {
    var percent = Math.round(Math.min(Math.max(fraction, 0), 1) * 100);
    fill.style.width = percent + "%";
    loading.setAttribute("aria-valuenow", String(percent));
    if (text) loadingText.textContent = text;
  }

  function megabytes(bytes) { return (bytes / 1048576).toFixed(1); }

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: logLine,
    printErr: logLine,
    preRun: [function () {
      FS.mkdir("/page");
      Object.keys(files).forEach(function (name) { FS.writeFile(name, files[name]); });
    }],
    // The packed content reports "Downloading data... (loaded/total)"; it is most of the download.
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
      if (m && Number(m[2]) > 0) {
        var done = Number(m[1]), total = Number(m[2]);
        setBar(0.9 * done / total, "Loading the farm: " + megabytes(done) + " of " + megabytes(total) + " MB");
      } else if (text) {
        setBar(0.9, "Starting...");
      }
    },
    onRuntimeInitialized: function () {
      page.runtimeReadyMs = performance.now();
      setBar(1, "Starting...");
    },
    // The game calls this after the first frame of each scene it shows.
    onSceneDrawn: function (name) {
      // The first drawn frame takes the loading bar's place.
      if (page.firstFrameMs === null) {
        page.firstFrameMs = performance.now();
        loading.classList.add("done");
      }
      page.scene = name;
      if (!(name in page.sceneDrawnMs)) page.sceneDrawnMs[name] = performance.now();
      if (name === "MainMenu" && page.menuFrameMs === null) page.menuFrameMs = performance.now();
    },
    // The game calls this when its run ends (a script's last step, a quit).
    onRunEnded: function (status) { page.ended = status; },
    onAbort: function (what) {
      page.problems.push(String(what));
      showMessage("The game stopped because of an error. Reload the page to play on; your progress is saved.");
    },
  };

  // Sound: browsers keep it off until the player touches the page or a key; SDL's audio context
  // resumes itself on the first of those (emscripten's autoResumeAudioContext).
  // Full screen on the first tap, where the browser allows it; desktops keep their window.
  var askedFullScreen = false;
  function firstTap(e) {
    if (askedFullScreen || e.pointerType !== "touch") return;
    askedFullScreen = true;
    var root = document.documentElement;
    if (!root.requestFullscreen || document.fullscreenElement) return;
    root.requestFullscreen({ navigationUI: "hide" }).then(function () {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock("landscape");
    }).catch(function () { /* refused or not offered: the page plays as it is */ });
  }
  addEventListener("pointerdown", firstTap, true);

  // A lost WebGL context takes every texture and buffer with it; the game does not rebuild them.
  canvas.addEventListener("webglcontextlost", function (e) {
    e.preventDefault();
    page.problems.push("webglcontextlost");
    showMessage("The browser took the graphics away. Reload the page to play on; your progress is saved.");
  });
})();

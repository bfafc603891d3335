#!/usr/bin/env bash
# Builds the Debian package from a Release build, unpacks it into a scratch root the way dpkg lays it out,
# and checks it as a distribution would take it: its fields and files, no path of the build machine in the
# program, the installed game playing headless on the system's font, its window matching its desktop
# entry, the man page's sections, the metainfo, and lintian with no error or warning.
#
#   tools/package_test.sh [BUILD_DIR]
#
# BUILD_DIR is a built Release tree (ctest passes its own); without one, build/package is configured and
# built in Release. Exit status 0 when every check passes, 1 otherwise; the last line counts them.
set -uo pipefail
cd "$(dirname "$0")/.."
source_dir="$PWD"

build="${1:-}"
if [ -z "$build" ]; then
  build="$source_dir/build/package"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRACTOR_BUILD_TESTS=OFF \
    -DTRACTOR_BUILD_BENCH=OFF >/dev/null || exit 1
  cmake --build "$build" -j "${TRACTOR_JOBS:-$(nproc)}" || exit 1
fi
build="$(cd "$build" && pwd)"
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt"; then
  echo "package_test: $build is not a Release build; the package is made from one" >&2
  exit 1
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tractor-package.XXXXXX")"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

passed=0
failed=0
check() {  # check NAME COMMAND...: runs the command, counts and reports it
  local name="$1"
  shift
  if "$@" >"$scratch/check.log" 2>&1; then
    passed=$((passed + 1))
    echo "ok      $name"
  else
    failed=$((failed + 1))
    echo "FAILED  $name"
    sed 's/^/        /' "$scratch/check.log" | head -40
  fi
}

# ---- the package ------------------------------------------------------------------------------------
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "0 passed, 1 failed"
  exit 1
fi
deb="$(ls "$scratch"/out/tractor_*.deb)"
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$scratch/files.txt"
game="$root/usr/games/tractor"

has_fields() {
  local depends section
  depends="$(dpkg-deb -f "$deb" Depends)"
  section="$(dpkg-deb -f "$deb" Section)"
  echo "Depends: $depends"
  [ "$section" = games ] || { echo "section is '$section'"; return 1; }
  # The font the game draws with, and the libraries dpkg-shlibdeps read off the program.
  for needed in fonts-dejavu-core libegl1 libgl1 libsdl2-2.0-0 libsdl2-mixer-2.0-0 libbullet libsqlite3-0 libstb0; do
    grep -q "$needed" <<<"$depends" || { echo "no dependency on $needed"; return 1; }
  done
  # Every dependency is satisfied on this machine, which has what the game builds against.
  for package in $(tr ',' '\n' <<<"$depends" | sed 's/(.*)//; s/ //g'); do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q "install ok installed" ||
      { echo "$package is not installed here"; return 1; }
  done
}
check "the control fields name the games section and the dependencies" has_fields

has_layout() {
  grep -qx 'usr/games/tractor' "$scratch/files.txt" || { echo "no usr/games/tractor"; return 1; }
  if grep -E '^usr/bin/|DejaVu|LICENSE' "$scratch/files.txt"; then
    echo "the lines above should not be in the package"
    return 1
  fi
  # The changelog's newest entry is this version.
  zcat "$root/usr/share/doc/tractor/changelog.gz" | head -n1 | grep -qF "tractor ($(dpkg-deb -f "$deb" Version))" ||
    { echo "the changelog's newest entry is not version $(dpkg-deb -f "$deb" Version)"; return 1; }
  for f in usr/share/doc/tractor/copyright usr/share/doc/tractor/changelog.gz \
    usr/share/man/man6/tractor.6.gz usr/share/applications/org.vantrel.tractor.desktop \
    usr/share/metainfo/org.vantrel.tractor.metainfo.xml usr/share/tractor/content/scenes/MainMenu.json; do
    grep -qx "$f" "$scratch/files.txt" || { echo "missing $f"; return 1; }
  done
}
check "the program is in usr/games and the font comes from the system" has_layout

no_build_paths() {
  local found=0
  for path in "$source_dir" "$build"; do
    if grep -c -F "$path" "$game"; then
      echo "the program holds $path"
      found=1
    fi
  done
  return $found
}
check "the program holds no path of the machine it was built on" no_build_paths

# No copy of stb compiled in, public or private, beside the system's that the GUI library links: the
# program as built still has its symbol table.
no_stb_copy() {
  ! nm --defined-only "$build/app/tractor" | grep -E ' (stbi|stbtt|stbrp)_'
}
check "the program carries no copy of stb; it links the system's" no_stb_copy

# ---- the installed game -----------------------------------------------------------------------------
# A home of its own, no content named, run from an unrelated folder.
play() {
  (cd "$scratch" && env -u TRACTOR_CONTENT HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" \
    XDG_CONFIG_HOME="$scratch/home/config" XDG_STATE_HOME="$scratch/home/state" \
    XDG_CACHE_HOME="$scratch/home/cache" SDL_AUDIODRIVER=dummy "$game" "$@")
}

validates() {
  play --version | grep -q "^tractor $(dpkg-deb -f "$deb" Version)" || { echo "--version disagrees"; return 1; }
  play --validate || return 1
  # A content check writes no log.
  [ ! -e "$scratch/home/state/tractor/tractor.log" ] || { echo "--validate wrote a log"; return 1; }
}
check "the installed game checks its content" validates

plays() {
  local out="$scratch/autoplay.txt" shot="$scratch/autoplay.png"
  # Without ads between the screens, 25 s of game time reach the first level and drive in it.
  mkdir -p "$scratch/home/data/tractor"
  echo '{"type": "AdsSdkSettings", "fill": 0}' >"$scratch/home/data/tractor/Ads SDK.json"
  SDL_VIDEODRIVER=offscreen play --headless --verbose --autoplay --fixed-dt 0.0166 --seed 5 --size 320x180 \
    --frames 1500 --screenshot "$shot" >"$out" 2>&1 || { tail -20 "$out"; return 1; }
  grep -q "content: $root/usr/share/tractor/content (installed)" "$out" || { grep content: "$out"; return 1; }
  grep -q "ui: font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" "$out" ||
    { grep "font" "$out"; echo "the labels were not drawn with the system's DejaVu Sans"; return 1; }
  grep -q "autoplay: on GamePlay" "$out" || { echo "autoplay never reached a level"; return 1; }
  [ "$(stat -c %s "$shot")" -gt 5000 ] || { echo "the screenshot is empty"; return 1; }
  [ -s "$scratch/home/state/tractor/tractor.log" ] || { echo "no log file"; return 1; }
}
check "the installed game plays headless on its installed content and the system font" plays

# The class docks match to the desktop entry: run the game in a real X window and read it back.
window_class_matches() {
  local entry class display="" pid shown=""
  entry="$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/org.vantrel.tractor.desktop")"
  [ -n "$entry" ] || { echo "the desktop entry has no StartupWMClass"; return 1; }
  # The server picks a free display and writes its number once it listens.
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
  display=":$(head -n1 "$scratch/display")"
  [ "$display" != ":" ] || { echo "no virtual X server: tools/install-deps.sh installs xvfb"; return 1; }
  DISPLAY="$display" SDL_VIDEODRIVER=x11 play --size 320x180 --frames 100000 >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    shown="$(DISPLAY="$display" xwininfo -root -tree 2>/dev/null | grep '"Tractor"')"
    [ -n "$shown" ] && break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  echo "window: $shown"
  class="$(sed -n 's/.*: ("\([^"]*\)" "\([^"]*\)").*/\1 \2/p' <<<"$shown")"
  [ "$class" = "$entry $entry" ] || { echo "the window's class is '$class', the entry's '$entry'"; return 1; }
}
check "the window's class is the desktop entry's StartupWMClass" window_class_matches

man_sections() {
  local sections
  sections="$(zcat "$root/usr/share/man/man6/tractor.6.gz" | sed -n 's/^\.SH "\{0,1\}\([^"]*\)"\{0,1\}$/\1/p')"
  echo "$sections"
  for s in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES; do
    grep -qx "$s" <<<"$sections" || { echo "no $s section"; return 1; }
  done
  # It renders without complaint.
  [ -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man6/tractor.6.gz" 2>&1 >/dev/null)" ]
}
check "the man page has the usual sections" man_sections

metainfo_is_complete() {
  local file="$root/usr/share/metainfo/org.vantrel.tractor.metainfo.xml"
  appstreamcli validate --no-net --pedantic "$file" || return 1
  for tag in '<developer_name>' '<url type="homepage">' '<url type="bugtracker">' '<content_attribute'; do
    grep -q "$tag" "$file" || { echo "no $tag"; return 1; }
  done
  # Each screenshot is one the game drew, at the size the file says.
  local shots=0
  while read -r width height shot; do
    local png="$source_dir/packaging/screenshots/$shot"
    [ -f "$png" ] || { echo "no $png"; return 1; }
    local size
    size="$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$png")"
    [ "$size" = "$width $height" ] || { echo "$shot is $size, the metainfo says $width $height"; return 1; }
    shots=$((shots + 1))
  done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\([^/<]*\)</image>.*|\1 \2 \3|p' "$file")
  [ "$shots" -ge 1 ] || { echo "no screenshots"; return 1; }
}
check "the metainfo names the developer, URLs, screenshots and a content rating" metainfo_is_complete

lintian_is_clean() {
  # Info tags are shown; errors and warnings fail.
  lintian --pedantic -I "$deb" 2>/dev/null | tee "$scratch/lintian.txt"
  ! grep -q '^[EW]: ' "$scratch/lintian.txt"
}
check "lintian finds no error or warning" lintian_is_clean
sed -n 's/^[IP]: /lintian, for information: /p' "$scratch/lintian.txt" 2>/dev/null

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

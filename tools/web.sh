#!/usr/bin/env bash
# Builds the web version: the libraries once into a cache folder (they survive `rm -rf build`), then
# the game with emscripten into build/web/, and the folder a static host serves, build/web/site/
# (index.html, tractor.js, tractor.wasm and the content packed as tractor.data).
#
#   tools/web.sh             install what is missing, build
#   tools/web.sh --serve     build, then serve build/web/site on http://127.0.0.1:PORT/ (default 8731)
#   tools/web.sh --port N    the port --serve uses
#   tools/web.sh --test      build, then run the browser tests (tests/web) in headless Chromium
#
# TRACTOR_WEB_CACHE moves the library cache (default ${XDG_CACHE_HOME:-~/.cache}/tractor-web).
# The libraries come from Debian's source packages, since emscripten's own ports download from
# the internet while they build.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

serve=0
run_tests=0
port=8731
while [ $# -gt 0 ]; do
  case "$1" in
    --serve) serve=1 ;;
    --test) run_tests=1 ;;
    --port) port="$2"; shift ;;
    *) echo "web: unknown option '$1' (--serve, --test, --port N)" >&2; exit 2 ;;
  esac
  shift
done

# Emscripten's node tools need acorn, which Debian keeps outside node's default path.
export NODE_PATH=/usr/share/nodejs
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4

# --- What the build needs ------------------------------------------------------------------------
packages=(emscripten node-acorn chromium dpkg-dev tcl
          libglm-dev nlohmann-json3-dev libtomlplusplus-dev libstb-dev cmake ninja-build pkg-config)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Any node with npm will do for the browser test's one package.
command -v npm >/dev/null || missing+=(npm)
src_list=/etc/apt/sources.list.d/tractor-web-src.sources
need_src=0
grep -rqs "^Types:.*deb-src\|^deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/ || need_src=1
if [ ${#missing[@]} -gt 0 ] || [ $need_src -eq 1 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "web: missing packages (${missing[*]}) or no deb-src entry; run as root" >&2
    exit 1
  fi
  if [ $need_src -eq 1 ]; then
    cat >"$src_list" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  [ ${#missing[@]} -gt 0 ] && apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- The libraries, once ---------------------------------------------------------------------------
base=${TRACTOR_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tractor-web}
mkdir -p "$base/src"
cd "$base/src"
sources=(libsdl2 libsdl2-mixer bullet sqlite3 imgui freetype)
for s in "${sources[@]}"; do
  ls "${s}"_*.dsc >/dev/null 2>&1 || apt-get source --download-only -qq "$s" 2>&1 | grep -v "^W: Download is performed unsandboxed" || true
  ls "${s}"_*.dsc >/dev/null 2>&1 || { echo "web: could not fetch the source of $s" >&2; exit 1; }
done
# The upstream tarballs are enough: Debian's patches are for Debian's own build.
unpack() {  # package, folder it unpacks to (a glob)
  local dir
  dir=$(ls -d $2 2>/dev/null | head -1 || true)
  if [ -z "$dir" ]; then
    tar xf "$(ls "$1"_*.orig.tar.* | grep -v -e '\.asc$' -e '-ft2' | head -1)"
    dir=$(ls -d $2 | head -1)
  fi
  echo "$dir"
}
sdl_dir=$base/src/$(unpack libsdl2 'SDL2-2*')
mixer_dir=$base/src/$(unpack libsdl2-mixer 'SDL2_mixer-*')
bullet_dir=$base/src/$(unpack bullet 'bullet3-*')
sqlite_dir=$base/src/$(unpack sqlite3 'sqlite3-*')
imgui_dir=$base/src/$(unpack imgui 'imgui-*')
freetype_dir=$base/src/$(unpack freetype 'freetype-2*')
em_version=$(emcc --version 2>/dev/null | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')
# Every version is in the folder's name, so a new one builds beside the old.
key="em${em_version}-$(basename "$sdl_dir")-$(basename "$mixer_dir")-$(basename "$bullet_dir")"
key="$key-$(basename "$sqlite_dir")-$(basename "$imgui_dir")-$(basename "$freetype_dir")-r1"
prefix=$base/$key
work=$base/work-$key
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$work"
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
# Optimised, without debug info: the libraries are built once and never stepped through here.
lib_flags="-O2 -DNDEBUG"
lib_cmake=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
           -DCMAKE_C_FLAGS_RELEASE="$lib_flags" -DCMAKE_CXX_FLAGS_RELEASE="$lib_flags"
           -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix")
say() { echo "web: $*"; }

if [ ! -e "$prefix/.sdl2" ]; then
  say "building SDL2 (once)"
  # Only what the game asks of SDL on a page: video (WebGL), events, audio, the pad, timers.
  cmake -S "$sdl_dir" -B "$work/sdl2" "${lib_cmake[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_RENDER=OFF -DSDL_POWER=OFF -DSDL_SENSOR=OFF -DSDL_LOCALE=OFF -DSDL_HIDAPI=OFF \
    -DSDL_THREADS=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=ON -DSDL_DUMMYVIDEO=OFF >"$work/sdl2.log"
  cmake --build "$work/sdl2" -j "$jobs" >>"$work/sdl2.log"
  cmake --install "$work/sdl2" >>"$work/sdl2.log"
  touch "$prefix/.sdl2"
fi

if [ ! -e "$prefix/.mixer" ]; then
  say "building SDL2_mixer (once, WAV only)"
  cmake -S "$mixer_dir" -B "$work/mixer" "${lib_cmake[@]}" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON \
    -DSDL2MIXER_INSTALL=ON >"$work/mixer.log"
  cmake --build "$work/mixer" -j "$jobs" >>"$work/mixer.log"
  cmake --install "$work/mixer" >>"$work/mixer.log"
  # Its CMake build installs no pkg-config file for a static library; the game's build looks for one.
  [ -e "$prefix/lib/pkgconfig/SDL2_mixer.pc" ] || cat >"$prefix/lib/pkgconfig/SDL2_mixer.pc" <<EOF
Name: SDL2_mixer
Description: SDL2's mixer (WAV only)
Version: 2.6.2
Requires: sdl2
Libs: -L$prefix/lib -lSDL2_mixer
Cflags: -I$prefix/include/SDL2
EOF
  touch "$prefix/.mixer"
fi

if [ ! -e "$prefix/.bullet" ]; then
  say "building Bullet (once: LinearMath, BulletCollision, BulletDynamics)"
  cmake -S "$bullet_dir" -B "$work/bullet" "${lib_cmake[@]}" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_BULLET3=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DINSTALL_LIBS=ON >"$work/bullet.log"
  cmake --build "$work/bullet" -j "$jobs" --target LinearMath BulletCollision BulletDynamics >>"$work/bullet.log"
  mkdir -p "$prefix/include/bullet"
  (cd "$bullet_dir/src" && find LinearMath BulletCollision BulletDynamics -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \; \
     && cp btBulletCollisionCommon.h btBulletDynamicsCommon.h "$prefix/include/bullet/")
  find "$work/bullet" -name 'lib*.a' -exec cp {} "$prefix/lib/" \;
  cat >"$prefix/lib/pkgconfig/bullet.pc" <<EOF
Name: bullet
Description: Bullet physics (collision and rigid bodies)
Version: 3.24
Libs: -L$prefix/lib -lBulletDynamics -lBulletCollision -lLinearMath
Cflags: -I$prefix/include/bullet
EOF
  touch "$prefix/.bullet"
fi

if [ ! -e "$prefix/.sqlite-nowal" ]; then
  say "building SQLite (once, the amalgamation)"
  mkdir -p "$work/sqlite"
  (cd "$work/sqlite" && [ -e sqlite3.c ] || { "$sqlite_dir/configure" --disable-tcl >sqlite.log 2>&1 && make sqlite3.c >>sqlite.log 2>&1; })
  # One thread, no extensions to load: a page has neither. No write-ahead log either: it needs memory
  # shared between processes, and a page's files live in its own memory anyway (the store then keeps
  # the rollback journal, which SQLite falls back on by itself).
  emcc $lib_flags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_WAL \
    -c "$work/sqlite/sqlite3.c" -o "$work/sqlite/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite/sqlite3.o"
  cp "$work/sqlite/sqlite3.h" "$prefix/include/"
  touch "$prefix/.sqlite-nowal"
fi

if [ ! -e "$prefix/.freetype" ]; then
  say "building FreeType (once)"
  cmake -S "$freetype_dir" -B "$work/freetype" "${lib_cmake[@]}" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >"$work/freetype.log"
  cmake --build "$work/freetype" -j "$jobs" >>"$work/freetype.log"
  cmake --install "$work/freetype" >>"$work/freetype.log"
  touch "$prefix/.freetype"
fi

if [ ! -e "$prefix/.imgui" ]; then
  say "building Dear ImGui (once)"
  mkdir -p "$work/imgui" "$prefix/include/imgui/backends"
  objs=()
  for f in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp backends/imgui_impl_opengl3.cpp \
           backends/imgui_impl_sdl.cpp misc/freetype/imgui_freetype.cpp; do
    o="$work/imgui/$(basename "$f" .cpp).o"
    em++ $lib_flags -std=c++17 -DIMGUI_IMPL_OPENGL_ES3 -I"$imgui_dir" -I"$prefix/include/SDL2" \
      -I"$prefix/include/freetype2" -c "$imgui_dir/$f" -o "$o" &
    objs+=("$o")
  done
  wait
  emar rcs "$prefix/lib/libimgui.a" "${objs[@]}"
  cp "$imgui_dir"/*.h "$imgui_dir/misc/freetype/imgui_freetype.h" "$prefix/include/imgui/"
  cp "$imgui_dir"/backends/imgui_impl_opengl3*.h "$imgui_dir"/backends/imgui_impl_sdl.h "$prefix/include/imgui/backends/"
  cat >"$prefix/lib/pkgconfig/imgui.pc" <<EOF
Name: imgui
Description: Dear ImGui with its SDL, OpenGL ES 3 and FreeType parts
Version: 1.86
Libs: -L$prefix/lib -limgui
Cflags: -I$prefix/include/imgui -DIMGUI_IMPL_OPENGL_ES3
EOF
  touch "$prefix/.imgui"
fi

if [ ! -e "$prefix/.headers" ]; then
  # Header-only libraries: the system's copies, beside the others, so no host header leaks in.
  cp -r /usr/include/glm /usr/include/nlohmann /usr/include/toml++ /usr/include/stb "$prefix/include/"
  mkdir -p "$prefix/lib/cmake/nlohmann_json" "$prefix/lib/cmake/glm"
  cat >"$prefix/lib/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" <<EOF
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
set(nlohmann_json_VERSION 3.11.2)
EOF
  cat >"$prefix/lib/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake" <<EOF
set(PACKAGE_VERSION 3.11.2)
set(PACKAGE_VERSION_COMPATIBLE TRUE)
EOF
  cat >"$prefix/lib/cmake/glm/glmConfig.cmake" <<EOF
add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
EOF
  # WebGL 2 comes with emscripten; these only satisfy the native build's look-ups.
  printf 'Name: glesv2\nDescription: WebGL 2\nVersion: 3.0\nLibs:\nCflags:\n' >"$prefix/lib/pkgconfig/glesv2.pc"
  printf 'Name: tomlplusplus\nDescription: toml++\nVersion: 3.3.0\nCflags: -I%s/include\n' "$prefix" \
    >"$prefix/lib/pkgconfig/tomlplusplus.pc"
  touch "$prefix/.headers"
fi

if [ ! -e "$prefix/.stb" ]; then
  # stb's image, font and packing code, compiled once from the system's headers as Debian's libstb is.
  printf '#define STB_IMAGE_IMPLEMENTATION\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#define STB_RECT_PACK_IMPLEMENTATION\n#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb/stb_image.h>\n#include <stb/stb_image_write.h>\n#include <stb/stb_rect_pack.h>\n#include <stb/stb_truetype.h>\n' \
    >"$work/stb.c"
  emcc $lib_flags -I"$prefix/include" -c "$work/stb.c" -o "$work/stb.o"
  emar rcs "$prefix/lib/libstb.a" "$work/stb.o"
  printf 'Name: stb\nDescription: stb image, font and packing code\nVersion: 0.0\nLibs: -L%s/lib -lstb\nCflags: -I%s/include\n' \
    "$prefix" "$prefix" >"$prefix/lib/pkgconfig/stb.pc"
  touch "$prefix/.stb"
fi

# --- The game ----------------------------------------------------------------------------------------
cd "$root"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig"
export PKG_CONFIG_PATH=""
out=build/web
mkdir -p build
if [ ! -e "$out/build.ninja" ]; then
  say "configuring the game for the web"
  cmake -S . -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DTRACTOR_BUILD_TESTS=OFF -DTRACTOR_BUILD_BENCH=OFF \
    -DTRACTOR_WEB_PREFIX="$prefix" -DSQLite3_INCLUDE_DIR="$prefix/include" \
    -DSQLite3_LIBRARY="$prefix/lib/libsqlite3.a" -Dnlohmann_json_DIR="$prefix/lib/cmake/nlohmann_json" \
    -Dglm_DIR="$prefix/lib/cmake/glm" -DSDL2_DIR="$prefix/lib/cmake/SDL2" >"$out.log" \
    || { cat "$out.log"; exit 1; }
fi
say "building the game"
cmake --build "$out" -j "$jobs" --target tractor_site
say "the site is in $out/site"
ls -l "$out/site"

if [ $run_tests -eq 1 ]; then
  # playwright-core drives the system's Chromium; it downloads no browser of its own.
  [ -d tests/web/node_modules/playwright-core ] || npm ci --prefix tests/web --no-audit --no-fund
  say "browser tests in headless Chromium"
  (cd tests/web && node --test --test-concurrency=1 browser.test.mjs)
fi

if [ $serve -eq 1 ]; then
  say "serving on http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$out/site"
fi

#!/usr/bin/env bash
# Cross-builds the Windows x86-64 program folder on Debian 12 and zips it.
#
#   scripts/build-windows.sh [qt|all]     (default: all)
#
#   qt   install the toolchain and build Qt for Windows into the cache only
#   all  also SQLite, the program, the importer, the tests, the folder and zip
#
# Qt for Windows is not packaged by Debian: it is built once from Debian's own
# qt6-base source into $VERSALUME_WIN_CACHE (default /var/cache/versalume-win),
# in a folder named after a hash of its recipe (source version, compiler,
# configure flags, patches), so a changed recipe builds anew and an unchanged
# one is reused by every clone on the machine. It takes about 50 CPU-minutes.
#
# Output: build-windows/ (the CMake build) and build-windows/Versalume/ (the
# program folder) with build-windows/Versalume-<version>-windows-x64.zip.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
STAGE=${1:-all}
CACHE=${VERSALUME_WIN_CACHE:-/var/cache/versalume-win}
OUT=${VERSALUME_WIN_BUILD:-$ROOT/build-windows}
JOBS=${JOBS:-$(nproc)}
TRIPLE=x86_64-w64-mingw32
TOOLCHAIN_FILE=$ROOT/cmake/mingw-w64-x86_64.cmake
QT_PATCH=$ROOT/scripts/windows/qt6-base-mingw.patch

WIN_PACKAGES=(mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
              wine wine64 cmake ninja-build tcl pkg-config dpkg-dev zip xz-utils
              qt6-base-dev fonts-dejavu-core)

log() { echo "[build-windows] $*" >&2; }
as_root() { if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi; }

# --- toolchain ---------------------------------------------------------------

install_toolchain() {
  local missing=() p
  for p in "${WIN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    log "installing: ${missing[*]}"
    as_root apt-get update -qq
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Source packages come from the same archive and suites as the binary ones:
# a deb-src entry mirroring every deb entry of debian.sources.
ensure_deb_src() {
  local main=/etc/apt/sources.list.d/debian.sources
  local src=/etc/apt/sources.list.d/versalume-src.sources
  if apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Version:'; then return 0; fi
  [ -f "$main" ] || { echo "no $main to mirror as deb-src: add a deb-src entry by hand" >&2; exit 1; }
  log "adding deb-src entries mirroring $main"
  sed -n 's/^Types:.*\bdeb\b.*/Types: deb-src/; /^#/d; p' "$main" | as_root tee "$src" >/dev/null
  as_root apt-get update -qq
}

src_version() { apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -1; }
pkg_version() { apt-cache policy "$1" | sed -n 's/^ *Candidate: //p'; }

# --- Qt for Windows ------------------------------------------------------------

# Only what the program uses: Core, Gui, Widgets, Test; the windows, offscreen
# and minimal platforms; Fusion and the Windows styles; ico and jpeg images.
QT_FLAGS=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_optimize_size=ON
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF
  -DFEATURE_direct2d=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_zstd=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_freetype=ON -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_jpeg=ON -DFEATURE_gif=OFF
  -DFEATURE_style_fusion=ON -DFEATURE_style_windows=ON -DFEATURE_style_windowsvista=ON
  -DFEATURE_inputdialog=OFF -DFEATURE_mdiarea=OFF -DFEATURE_calendarwidget=OFF
  -DFEATURE_datetimeedit=OFF -DFEATURE_dial=OFF -DFEATURE_lcdnumber=OFF
  -DFEATURE_splashscreen=OFF -DFEATURE_toolbox=OFF -DFEATURE_wizard=OFF
)

# The recipe: everything that changes the built Qt. Its hash names the folder.
qt_recipe() {
  echo "qt6-base $(src_version qt6-base)"
  echo "libwine-dev $(pkg_version libwine-dev)"
  echo "g++ $($TRIPLE-g++-posix --version | head -1)"
  echo "mingw-w64 $(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev 2>/dev/null)"
  echo "host qt $(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null)"
  printf '%s\n' "${QT_FLAGS[@]}"
  cat "$QT_PATCH" "$TOOLCHAIN_FILE"
  declare -f prepare_qt_source
}

qt_prefix() { echo "$CACHE/qt-$(qt_recipe | sha256sum | cut -c1-16)"; }

# Debian's +dfsg tarball leaves out the tablet headers (src/3rdparty/wintab)
# the windows platform plugin includes: Wine's LGPL ones serve, given the two
# Wine-only naming macros they use. The patch adds guards for the features
# this recipe turns off.
prepare_qt_source() {
  local work=$1
  (cd "$work" && apt-get source -qq --download-only qt6-base >/dev/null 2>&1 &&
   dpkg-source -x --no-check qt6-base_*.dsc qtbase >/dev/null)
  (cd "$work" && apt-get download -qq libwine-dev >/dev/null 2>&1 &&
   dpkg-deb -x libwine-dev_*.deb wine-dev)
  local wintab=$work/qtbase/src/3rdparty/wintab
  local headers=$work/wine-dev/usr/include/wine/wine/windows
  mkdir -p "$wintab"
  cp "$headers/pktdef.h" "$wintab/pktdef.h"
  cp "$headers/wintab.h" "$wintab/wine_wintab.h"
  cat > "$wintab/wintab.h" <<'EOF'
/* Wine's wintab.h with the naming macros it takes from Wine's own headers,
   and the calling convention the tablet vendor's header names API. */
#ifndef API
#  define API WINAPI
#endif
#ifndef WINELIB_NAME_AW
#  ifdef UNICODE
#    define WINELIB_NAME_AW(name) name##W
#  else
#    define WINELIB_NAME_AW(name) name##A
#  endif
#endif
#ifndef DECL_WINELIB_TYPE_AW
#  define DECL_WINELIB_TYPE_AW(type) typedef WINELIB_NAME_AW(type) type;
#endif
#include "wine_wintab.h"
EOF
  patch -d "$work/qtbase" -p1 --forward --quiet < "$QT_PATCH"
}

build_qt() {
  local prefix; prefix=$(qt_prefix)
  if [ -f "$prefix/.complete" ]; then log "Qt for Windows: $prefix (cached)"; return 0; fi
  local work=$CACHE/work-$(basename "$prefix") started=$SECONDS note=""
  if [ -f "$work/build/build.ninja" ]; then
    note=" (the last of several runs: the build was resumed)"
    # An interrupted build of the same recipe (the folder is named after it)
    # goes on where it stopped.
    log "resuming the build of Qt for Windows in $work"
  else
    log "building Qt for Windows into $prefix (about 50 CPU-minutes)"
    rm -rf "$work" "$prefix"; mkdir -p "$work"
    prepare_qt_source "$work"
    cmake -S "$work/qtbase" -B "$work/build" -G Ninja \
          -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_FILE" -DCMAKE_INSTALL_PREFIX="$prefix" \
          "${QT_FLAGS[@]}" > "$work/configure.log" 2>&1 \
      || { tail -40 "$work/configure.log"; rm -f "$work/build/build.ninja"; exit 1; }
  fi
  cmake --build "$work/build" -j"$JOBS"
  cmake --install "$work/build" --prefix "$prefix" > /dev/null
  qt_recipe > "$prefix/recipe.txt"
  echo "$(( SECONDS - started )) s on $(nproc) cores$note" > "$prefix/build-time.txt"
  touch "$prefix/.complete"
  rm -rf "$work"
  log "Qt for Windows built in $(( (SECONDS - started) / 60 )) min"
}


# --- SQLite for Windows --------------------------------------------------------

SQLITE_FLAGS=(-O2 -DSQLITE_ENABLE_FTS5 -DSQLITE_THREADSAFE=1 -DSQLITE_DQS=0
              -DSQLITE_DEFAULT_FOREIGN_KEYS=0 -DSQLITE_OMIT_LOAD_EXTENSION)

sqlite_prefix() {
  local key
  key=$( { echo "sqlite3 $(src_version sqlite3)"; $TRIPLE-gcc-posix --version | head -1
           printf '%s\n' "${SQLITE_FLAGS[@]}"; } | sha256sum | cut -c1-16)
  echo "$CACHE/sqlite-$key"
}

# Debian's sqlite3 source, its amalgamation made on the host (needs tclsh),
# compiled by MinGW into a static library with a pkg-config file, so the
# project's pkg_check_modules(sqlite3) finds it unchanged.
build_sqlite() {
  local prefix; prefix=$(sqlite_prefix)
  if [ -f "$prefix/.complete" ]; then log "SQLite for Windows: $prefix (cached)"; return 0; fi
  log "building SQLite for Windows into $prefix"
  local work=$CACHE/work-$(basename "$prefix")
  rm -rf "$work" "$prefix"; mkdir -p "$work" "$prefix/include" "$prefix/lib/pkgconfig"
  (cd "$work" && apt-get source -qq --download-only sqlite3 >/dev/null 2>&1 &&
   dpkg-source -x --no-check sqlite3_*.dsc src >/dev/null &&
   cd src && ./configure -q > ../configure.log 2>&1 && make -s sqlite3.c > ../make.log 2>&1)
  local version; version=$(cat "$work/src/VERSION")
  $TRIPLE-gcc-posix "${SQLITE_FLAGS[@]}" -c "$work/src/sqlite3.c" -o "$work/sqlite3.o"
  $TRIPLE-gcc-ar-posix rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
  cp "$work/src/sqlite3.h" "$work/src/sqlite3ext.h" "$prefix/include/"
  cat > "$prefix/lib/pkgconfig/sqlite3.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SQLite
Description: SQL database engine (static, Windows x86-64, FTS5)
Version: $version
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
PC
  touch "$prefix/.complete"
  rm -rf "$work"
}

# --- the program ---------------------------------------------------------------

# The folders of the MinGW runtime DLLs (libstdc++, libgcc_s, winpthread).
mingw_runtime_dirs() {
  local f
  for f in libstdc++-6.dll libwinpthread-1.dll; do
    dirname "$(realpath "$($TRIPLE-gcc-posix -print-file-name=$f)")"
  done
}

# ctest's way of running a test program: Wine, with Qt's and the MinGW
# runtime's DLL folders on the Windows PATH.
emulator() {
  local qt=$1 list=$ROOT/scripts/windows/wine-run d
  for d in "$qt/bin" $(mingw_runtime_dirs); do list+=";--dll-dir;$d"; done
  echo "$list"
}

# The network remote is left out: it needs Qt's HttpServer and WebSockets
# modules, and the package archive this machine reaches serves no source for
# them (qt6-httpserver, qt6-websockets), so this Qt for Windows has neither.
build_program() {
  local qt=$1 sqlite=$2
  log "building the program into $OUT"
  mkdir -p "$OUT"
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
  PKG_CONFIG_LIBDIR=$sqlite/lib/pkgconfig \
  cmake -S "$ROOT" -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_FILE" \
        -DCMAKE_PREFIX_PATH="$qt;$sqlite" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$(emulator "$qt")" \
        -DVERSALUME_REMOTE=OFF \
        > "$OUT/configure.log" 2>&1 || { tail -40 "$OUT/configure.log"; exit 1; }
  PKG_CONFIG_LIBDIR=$sqlite/lib/pkgconfig cmake --build "$OUT" -j"$JOBS"
}

# --- the program folder and its zip ---------------------------------------------


# The DLLs a Windows binary imports by name (lower case), read from its header.
imported_dlls() { $TRIPLE-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z'; }

# Copies into DEST every Qt and MinGW runtime DLL that BINARY imports, and theirs.
copy_dlls_for() {
  local binary=$1 dest=$2 qt=$3
  local queue=("$binary") seen=" " f dll src
  while [ ${#queue[@]} -gt 0 ]; do
    f=${queue[0]}; queue=("${queue[@]:1}")
    for dll in $(imported_dlls "$f"); do
      case "$seen" in *" $dll "*) continue ;; esac
      seen+="$dll "
      src=$(find "$qt/bin" $(mingw_runtime_dirs) -maxdepth 1 -iname "$dll" 2>/dev/null | head -1)
      [ -n "$src" ] || continue   # a system DLL
      cp "$src" "$dest/"
      queue+=("$dest/$(basename "$src")")
    done
  done
}

# The default texts are imported on the host, where the importer reads
# Debian's SWORD modules; the database file is the same on every platform.
default_database() {
  local host=$ROOT/build
  if [ ! -x "$host/tools/import_bibles" ]; then
    log "building the host importer in $host"
    [ -f "$host/CMakeCache.txt" ] || cmake -S "$ROOT" -B "$host" -DCMAKE_BUILD_TYPE=Release > /dev/null
    cmake --build "$host" --target import_bibles -j"$JOBS" >&2
  fi
  if [ ! -f "$host/data/bibles.sqlite" ]; then
    mkdir -p "$host/data"
    "$ROOT/scripts/import_defaults.sh" "$host" >&2
  fi
  echo "$host/data/bibles.sqlite"
}

# Versalume/: versalume.exe with its DLLs and plugins, assets/, data/ with the
# default texts, tools/import_bibles.exe (with the DLLs it needs: Windows
# looks for them only beside the executable). Then the zip.
make_folder() {
  local qt=$1 version folder zip
  version=$(sed -n 's/^project(versalume VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
  folder=$OUT/Versalume
  zip=$OUT/Versalume-$version-windows-x64.zip
  log "laying out $folder"
  rm -rf "$folder" "$zip"
  mkdir -p "$folder"/{platforms,styles,imageformats,assets,data,tools}
  cp "$(find "$OUT" -name versalume.exe -not -path '*/Versalume/*' | head -1)" "$folder/"
  cp "$(find "$OUT" -name import_bibles.exe -not -path '*/Versalume/*' | head -1)" "$folder/tools/"
  cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
  cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"
  cp "$qt/plugins/imageformats/"{qico,qjpeg}.dll "$folder/imageformats/"
  cp "$ROOT"/assets/icon.ico "$ROOT"/assets/icon.png "$folder/assets/"
  cp "$(default_database)" "$folder/data/bibles.sqlite"
  # A plugin's own imports are found beside the executable, not in its folder.
  local f
  for f in "$folder/versalume.exe" "$folder"/{platforms,styles,imageformats}/*.dll; do
    copy_dlls_for "$f" "$folder" "$qt"
  done
  copy_dlls_for "$folder/tools/import_bibles.exe" "$folder/tools" "$qt"
  find "$folder" \( -name '*.exe' -o -name '*.dll' \) -exec $TRIPLE-strip --strip-unneeded {} +
  (cd "$OUT" && zip -qr9 "$zip" Versalume)
  log "folder: $(du -sh "$folder" | cut -f1), zip: $zip ($(du -h "$zip" | cut -f1))"
}

# --- tests under Wine ----------------------------------------------------------

WINE_RUN=$ROOT/scripts/windows/wine-run

# The Wine prefix as the tests need it. Qt's offscreen platform on Windows
# reads fonts from one folder (Debian's DejaVu here); Wine hands no QT_*
# variable from Unix over, but its registry environment reaches every
# program. Xvfb has one RandR output: Wine sees its monitors through
# Xinerama instead. Wine picks its display driver when its server starts.
prepare_wine() {
  export WINEPREFIX=${WINEPREFIX:-$CACHE/wine} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
  wineserver -k 2>/dev/null || true
  # Debian's DejaVu folder also holds a math face, which the offscreen
  # platform takes for the missing default family ("Sans Serif"); its empty
  # line is taller than a line of digits, so only the text faces go in.
  local fonts=$CACHE/fonts
  mkdir -p "$fonts"
  cp /usr/share/fonts/truetype/dejavu/DejaVu{Sans,Serif}*.ttf "$fonts/"
  wine reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /t REG_SZ \
       /d "Z:${fonts//\//\\}" /f > /dev/null
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f > /dev/null
  wineserver -k 2>/dev/null || true
}

# The test programs under Wine on the offscreen platform (ctest runs them
# through wine-run, the build's emulator), then the program folder's
# self-test on Wine's own windows platform under Xvfb with two monitors,
# copied to a folder whose name has a space, a "%" and a Romanian letter.
test_windows() {
  local qt=$1 failed=0
  prepare_wine
  log "test programs under Wine"
  (cd "$OUT" && ctest --output-on-failure --timeout 600) || failed=1

  log "self-test of the program folder under Wine, windows platform, two screens"
  local tmp; tmp=$(mktemp -d)
  local where="$tmp/Biserica 100% Sfântă"
  cp -r "$OUT/Versalume" "$where"
  local report=$tmp/selftest.txt
  # A fresh Wine server, so that it takes the X display.
  wineserver -k 2>/dev/null || true
  local rc=0
  (cd "$where" && MONITORS=2 "$ROOT/tests/with_xvfb.sh" env -u QT_QPA_PLATFORM \
      "$WINE_RUN" ./versalume.exe --selftest) > "$report" 2>&1 || rc=$?
  wineserver -k 2>/dev/null || true
  tr -d '\r' < "$report" | sed 's/^/    /'
  if [ $rc -ne 0 ] || ! tr -d '\r' < "$report" | grep -q '^  result *: OK'; then
    echo "Windows self-test failed (exit code $rc)" >&2; failed=1
  fi
  # Closing the window saved its geometry, as the program's close does.
  if ! grep -q '^geometry=' "$where/halvern.ini" 2>/dev/null; then
    echo "Windows self-test left no window geometry in halvern.ini" >&2; failed=1
  fi
  rm -rf "$tmp"
  return $failed
}

# --- main ----------------------------------------------------------------------

# "cached": whether Qt for Windows of this recipe is built on this machine
# (exit code 0), without installing or building anything.
qt_cached() {
  command -v $TRIPLE-g++-posix > /dev/null || return 1
  apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Version:' || return 1
  [ -f "$(qt_prefix)/.complete" ]
}

main() {
  if [ "$STAGE" = cached ]; then qt_cached; return; fi
  install_toolchain
  ensure_deb_src
  mkdir -p "$CACHE"
  case "$STAGE" in
    qt)     build_qt ;;
    sqlite) build_sqlite ;;
    all)    build_qt; build_sqlite
            build_program "$(qt_prefix)" "$(sqlite_prefix)"
            make_folder "$(qt_prefix)" ;;
    test)   test_windows "$(qt_prefix)" ;;
    *)      echo "usage: $0 [qt|sqlite|all|test|cached]" >&2; return 2 ;;
  esac
  log "$STAGE: done in $(( SECONDS / 60 )) min $(( SECONDS % 60 )) s"
}

main

#!/usr/bin/env bash
# Builds Grimvale for 64-bit Windows on this Debian machine and packs the zip
# a Windows player unpacks and plays:
#   scripts/build-windows.sh [--libraries-only]
#
# 1. Installs Debian's mingw-w64 (the -posix compilers) and Wine.
# 2. Fetches the Debian source packages of the libraries the game links
#    (the versions the Linux build uses) with `apt-get source`, through a
#    sources list of its own in build-windows/deps/apt (the machine's apt
#    configuration is never touched), and builds them as static libraries
#    with only what the game uses into build-windows/deps/prefix. A library
#    already built from the same source version is not built again.
# 3. Builds the game, the headless runner and the tests with those libraries
#    (build-windows/), the assets with the Linux generator (build/: the files
#    are the same bytes on every system), and writes
#    dist/grimvale-<version>-windows-x64.zip.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
deps=$out/deps
prefix=$deps/prefix
jobs=$(nproc)
host=x86_64-w64-mingw32
libraries_only=0
[ "${1:-}" = "--libraries-only" ] && libraries_only=1

log() { echo "build-windows: $*" >&2; }

# --- 1. Tools from Debian's packages -----------------------------------------
TOOLS=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev wine wine64 dpkg-dev cmake pkg-config make zip unzip
)
missing=()
for p in "${TOOLS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  log "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The Linux build's libraries name the source versions to fetch.
./scripts/install-deps.sh

# --- 2. The libraries, from Debian's sources ---------------------------------
mkdir -p "$deps/apt/sources.list.d" "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial" \
  "$deps/src" "$deps/build" "$prefix"
# Debian 12's source archive, signed by the keys the machine already trusts.
cat >"$deps/apt/sources.list.d/grimvale-windows.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
APT_PRIVATE=(
  -o "Dir::Etc::SourceParts=$deps/apt/sources.list.d"
  -o "Dir::Etc::SourceList=/dev/null"
  -o "Dir::State::Lists=$deps/apt/lists"
  -o "Dir::Cache=$deps/apt/cache"
  -o "APT::Sandbox::User=root"
)
lists_fresh=0
refresh_lists() {
  # Read again at most once a day: a second build needs no network.
  if [ $lists_fresh -eq 0 ] && [ -z "$(find "$deps/apt/lists" -maxdepth 1 -name '*Sources*' -mmin -1440 2>/dev/null)" ]; then
    log "reading Debian's source lists"
    apt-get "${APT_PRIVATE[@]}" update -qq
    lists_fresh=1
  fi
}

# The source versions worth fetching, best first: the installed Linux
# package's own, so both builds use the same library; then the other Debian
# revisions of the same upstream version, newest first (the archive may have
# moved on to a security update, or a mirror may lack one); with nothing
# installed, every version, newest first.
source_versions() {
  local source=$1 binary=$2 installed available
  installed=$(dpkg-query -W -f='${source:Version}' "$binary" 2>/dev/null || true)
  available=$(apt-cache "${APT_PRIVATE[@]}" showsrc "$source" | sed -n 's/^Version: //p' | sort -Vru)
  if [ -n "$installed" ]; then
    grep -xF "$installed" <<<"$available" || true
    grep -F "${installed%-*}-" <<<"$available" | grep -vxF "$installed" || true
  else
    echo "$available"
  fi
}

# fetch SOURCE BINARY: unpacks Debian's source package SOURCE (the first of
# source_versions that downloads) into deps/src/SOURCE-VERSION and prints
# that folder.
fetch() {
  local source=$1 binary=$2 version folder
  refresh_lists
  local versions
  versions=$(source_versions "$source" "$binary")
  # One fetched before is used again, without the network.
  for version in $versions; do
    folder=$deps/src/$source-${version#*:}
    if [ -f "$folder/.unpacked" ]; then
      echo "$folder"
      return
    fi
  done
  for version in $versions; do
    folder=$deps/src/$source-${version#*:}
    rm -rf "$folder" "$deps/src/.fetch"
    mkdir -p "$deps/src/.fetch"
    log "fetching the source of $source $version"
    if (cd "$deps/src/.fetch" && apt-get "${APT_PRIVATE[@]}" source -qq "$source=$version" >/dev/null); then
      local unpacked
      unpacked=$(find "$deps/src/.fetch" -mindepth 1 -maxdepth 1 -type d | head -n 1)
      mv "$unpacked" "$folder"
      rm -rf "$deps/src/.fetch"
      touch "$folder/.unpacked"
      echo "$folder"
      return
    fi
  done
  log "no source of $source could be fetched"
  exit 1
}

# cmake_library NAME SOURCE_FOLDER [CMAKE OPTIONS...]: builds and installs a
# CMake project into the prefix unless the same source was built already.
cmake_library() {
  local name=$1 source=$2
  shift 2
  local stamp=$prefix/.built-$name
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$source $*" ]; then
    return
  fi
  log "building $name ($(basename "$source"))"
  local started=$SECONDS
  rm -rf "$deps/build/$name"
  cmake -S "$source" -B "$deps/build/$name" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DGRIMVALE_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF \
    "$@" >"$deps/build/$name.log" 2>&1 || { tail -n 40 "$deps/build/$name.log"; exit 1; }
  cmake --build "$deps/build/$name" -j"$jobs" >>"$deps/build/$name.log" 2>&1 \
    || { tail -n 40 "$deps/build/$name.log"; exit 1; }
  cmake --install "$deps/build/$name" >>"$deps/build/$name.log" 2>&1 \
    || { tail -n 40 "$deps/build/$name.log"; exit 1; }
  echo "$source $*" >"$stamp"
  log "built $name in $((SECONDS - started)) s"
}

libraries_started=$SECONDS

# The libraries may have been built in another checkout (a copied or cached
# build-windows/deps): their pkg-config and CMake files and the build stamps
# name the folder they were built in. Point the text files here; the
# libraries themselves hold no path the build uses.
built_in=$(cat "$deps/.location" 2>/dev/null ||
  sed -n 's|^\(/.*\)/src/.*|\1|p' "$prefix"/.built-* 2>/dev/null | head -n 1 || true)
if [ -n "$built_in" ] && [ "$built_in" != "$deps" ]; then
  log "pointing the libraries built in $built_in here"
  grep -rlIF "$built_in" "$prefix" | while IFS= read -r file; do
    sed -i "s|$built_in|$deps|g" "$file"
  done
fi
echo "$deps" >"$deps/.location"

# zlib: Debian's source leaves out the Windows resource file its CMake build
# wants for the DLL; the static library alone is fifteen C files.
zlib_src=$(fetch zlib zlib1g-dev)
if [ ! -f "$prefix/.built-zlib" ] || [ "$(cat "$prefix/.built-zlib")" != "$zlib_src" ]; then
  log "building zlib ($(basename "$zlib_src"))"
  rm -rf "$deps/build/zlib"
  mkdir -p "$deps/build/zlib" "$prefix/include" "$prefix/lib/pkgconfig"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
    trees uncompr zutil; do
    $host-gcc-posix -O2 -D_LARGEFILE64_SOURCE=1 -c "$zlib_src/$f.c" -o "$deps/build/zlib/$f.o"
  done
  rm -f "$prefix/lib/libz.a"
  $host-ar rcs "$prefix/lib/libz.a" "$deps/build/zlib"/*.o
  cp "$zlib_src/zlib.h" "$zlib_src/zconf.h" "$prefix/include/"
  zlib_version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$zlib_src/zlib.h")
  printf '%s\n' "prefix=$prefix" 'libdir=${prefix}/lib' 'includedir=${prefix}/include' '' 'Name: zlib' \
    'Description: zlib compression library' "Version: $zlib_version" 'Libs: -L${libdir} -lz' \
    'Cflags: -I${includedir}' >"$prefix/lib/pkgconfig/zlib.pc"
  echo "$zlib_src" >"$prefix/.built-zlib"
fi

png_src=$(fetch libpng1.6 libpng-dev)
cmake_library libpng "$png_src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON -DZLIB_ROOT="$prefix"

sdl_src=$(fetch libsdl2 libsdl2-dev)
cmake_library SDL2 "$sdl_src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_STATIC_PIC=OFF
# The game has its own main() and chooses per program whether it is windowed
# (the runner and the tests are console programs): SDL's pkg-config file
# would make every program windowed and rename main.
sed -i -e 's/ -Dmain=SDL_main//g' -e 's/ -mwindows//g' -e 's/ -lSDL2main//g' "$prefix/lib/pkgconfig/sdl2.pc"

# libxmp 4.5 builds with its own configure script (in a copy: it builds in
# its tree); a static library's users must say so to its header.
xmp_src=$(fetch libxmp libxmp-dev)
if [ ! -f "$prefix/.built-libxmp" ] || [ "$(cat "$prefix/.built-libxmp")" != "$xmp_src" ]; then
  log "building libxmp ($(basename "$xmp_src"))"
  started=$SECONDS
  rm -rf "$deps/build/libxmp"
  cp -r "$xmp_src" "$deps/build/libxmp"
  (cd "$deps/build/libxmp" && ./configure --host=$host CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib \
    --prefix="$prefix" --enable-static --disable-shared && make -j"$jobs" && make install) \
    >"$deps/build/libxmp.log" 2>&1 || { tail -n 40 "$deps/build/libxmp.log"; exit 1; }
  sed -i 's|^Cflags: .*|& -DBUILDING_STATIC|' "$prefix/lib/pkgconfig/libxmp.pc"
  echo "$xmp_src" >"$prefix/.built-libxmp"
  log "built libxmp in $((SECONDS - started)) s"
fi

# Pictures: PNG through libpng, as on Linux; nothing else is loaded.
image_src=$(fetch libsdl2-image libsdl2-image-dev)
cmake_library SDL2_image "$image_src" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF \
  -DSDL2IMAGE_BACKEND_WIC=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF \
  -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF \
  -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
  -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF \
  -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

# Sounds: WAV only (the music is played by libxmp).
mixer_src=$(fetch libsdl2-mixer libsdl2-mixer-dev)
cmake_library SDL2_mixer "$mixer_src" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_GME=OFF \
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_WAVPACK=OFF

# HTTP and HTTPS only, with Windows' own TLS (Schannel) and certificate store.
curl_src=$(fetch curl libcurl4-openssl-dev)
cmake_library curl "$curl_src" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DHTTP_ONLY=ON \
  -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF \
  -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF \
  -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DCURL_DISABLE_LDAP=ON -DENABLE_MANUAL=OFF \
  -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DENABLE_UNIX_SOCKETS=OFF
# Users of the static library must say so to its header; it needs only
# Windows' own libraries (its file lists the compiler's runtime too, which
# would pull in the thread library's DLL).
grep -q CURL_STATICLIB "$prefix/lib/pkgconfig/libcurl.pc" ||
  sed -i 's|^Cflags: .*|& -DCURL_STATICLIB|' "$prefix/lib/pkgconfig/libcurl.pc"
sed -i -e 's|^Libs: .*|Libs: -L${libdir} -lcurl|' \
  -e 's|^Libs.private: .*|Libs.private: -lws2_32 -ladvapi32 -lcrypt32 -lbcrypt -lwinmm -lshell32 -luser32|' \
  "$prefix/lib/pkgconfig/libcurl.pc"

# SDL2_image and SDL2_mixer install no pkg-config file on Windows; the
# game's build finds every library through one.
write_pc() {
  local name=$1 version=$2 lib=$3 requires=$4
  printf '%s\n' "prefix=$prefix" 'libdir=${prefix}/lib' 'includedir=${prefix}/include' '' "Name: $name" \
    "Description: $name" "Version: $version" "Requires: sdl2" "Requires.private: $requires" \
    "Libs: -L\${libdir} -l$lib" 'Cflags: -I${includedir}/SDL2' >"$prefix/lib/pkgconfig/$name.pc"
}
image_version=$(basename "$image_src" | sed 's/^libsdl2-image-\([0-9.]*\).*/\1/')
mixer_version=$(basename "$mixer_src" | sed 's/^libsdl2-mixer-\([0-9.]*\).*/\1/')
write_pc SDL2_image "$image_version" SDL2_image libpng
write_pc SDL2_mixer "$mixer_version" SDL2_mixer ""

gtest_src=$(fetch googletest googletest)
cmake_library googletest "$gtest_src" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF

log "libraries ready in $((SECONDS - libraries_started)) s"
[ $libraries_only -eq 1 ] && exit 0

# --- 3. The game, its runner and its tests -------------------------------------
started=$SECONDS
# The assets and the launcher icons, made by the Linux generator.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs" --target assets
icons=()
for size in 32 48 64 128 256; do icons+=("build/icons/hicolor/${size}x${size}/apps/grimvale.png"); done
python3 dist/windows/make_ico.py "$out/grimvale.ico" "${icons[@]}"
wine_loader=$(dpkg -L wine64 | grep -m1 '/wine64$')
cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DGRIMVALE_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
  -DGRIMVALE_LINUX_GAME_DIR="$root/build/bin" -DGRIMVALE_WINDOWS_ICON="$out/grimvale.ico" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine_loader" >/dev/null
cmake --build "$out" -j"$jobs" --target grimvale grimvale-headless grimvale_tests assets
log "game, runner and tests built in $((SECONDS - started)) s"

# --- 4. The zip -----------------------------------------------------------------------
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
name=grimvale-$version-windows-x64
stage=$out/zip/$name
rm -rf "$out/zip"
mkdir -p "$stage" dist
cp "$out/bin/grimvale.exe" "$stage/"
$host-strip "$stage/grimvale.exe"
# Exactly the files the generator made, not what a run left in the game folder.
while IFS= read -r asset; do
  mkdir -p "$stage/$(dirname "$asset")"
  cp "build/bin/$asset" "$stage/$asset"
done <build/assets.txt
# Notepad's line ends.
sed "s/@VERSION@/$version/; s/\$/\r/" dist/windows/README.txt >"$stage/README.txt"
rm -f "dist/$name.zip"
(cd "$out/zip" && zip -qrX9 "$root/dist/$name.zip" "$name")
log "wrote dist/$name.zip"


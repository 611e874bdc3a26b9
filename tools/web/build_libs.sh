#!/usr/bin/env bash
# Compile the C libraries the browser build links (zlib, libpng, FreeType, libsndfile, libsodium,
# SQLite) from Debian's source packages with emscripten, each into a folder of its own in the cache
# keyed by the source version, so a later build reuses it:
#   ${ARBOOK_WEB_CACHE:-$HOME/.cache/arbook-web}/lib/<source>-<version>/{include,lib}
#   tools/web/build_libs.sh            prints the cmake option naming every library's folder
# Emscripten's own ports download from the network; these are Debian's sources instead.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cache="${ARBOOK_WEB_CACHE:-$HOME/.cache/arbook-web}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
jobs="${WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# The app runs threads (its workers), so every object is built for shared memory.
flags="-O2 -pthread"
prefixes=()

# build NAME SOURCE_DIR STEPS...: run the steps in a fresh build folder unless the library is built already.
# The version is the source folder's name (Debian's upstream version), so a newer source builds anew.
build() {
    local name="$1" src="$2"
    shift 2
    local prefix="$cache/lib/$(basename "$src")"
    prefixes+=("$prefix")
    [ -f "$prefix/.built" ] && return 0
    echo "web libraries: building $(basename "$src")" >&2
    rm -rf "$prefix" "$cache/build/$name"
    mkdir -p "$prefix/include" "$prefix/lib" "$cache/build/$name"
    (cd "$cache/build/$name" && SRC="$src" PREFIX="$prefix" "$@") >"$cache/build/$name.log" 2>&1 ||
        { echo "web libraries: $name failed (log: $cache/build/$name.log)" >&2; tail -20 "$cache/build/$name.log" >&2; exit 1; }
    touch "$prefix/.built"
}

cmake_lib() {  # a CMake project: configured with emcmake, installed into the prefix
    emcmake cmake "$SRC" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@"
    cmake --build . -j "$jobs"
    cmake --install .
}

src() { "$here/debian_source.sh" "$1"; }

zlib=$(src zlib)
# zlib's own build files for other systems are not in Debian's source: its few files are compiled directly.
build zlib "$zlib" bash -c 'cp "$SRC/zconf.h.in" zconf.h && for f in adler32 crc32 deflate infback inffast inflate inftrees trees zutil compress \
    uncompr gzclose gzlib gzread gzwrite; do emcc '"$flags"' -DHAVE_UNISTD_H -DHAVE_STDARG_H -I. -c "$SRC/$f.c" -o $f.o || exit 1; done &&
    emar rcs "$PREFIX/lib/libz.a" *.o && cp zconf.h "$SRC/zlib.h" "$PREFIX/include/"'
zprefix="${prefixes[-1]}"

png=$(src libpng1.6)
export -f cmake_lib; export flags jobs
build png "$png" bash -c 'cmake_lib -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_ARM_NEON=off \
    -DZLIB_LIBRARY='"$zprefix"'/lib/libz.a -DZLIB_INCLUDE_DIR='"$zprefix"'/include'

ft=$(src freetype)
# FreeType's gzip support on the zlib above (without it, FreeType compiles a copy of zlib of its own).
build freetype "$ft" bash -c 'cmake_lib -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY='"$zprefix"'/lib/libz.a -DZLIB_INCLUDE_DIR='"$zprefix"'/include'

# libsndfile without its codec libraries: WAV and the other PCM forms (Ogg Vorbis is not in the browser build yet).
snd=$(src libsndfile)
build sndfile "$snd" bash -c 'cmake_lib -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF \
    -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DINSTALL_MANPAGES=OFF -DINSTALL_PKGCONFIG_MODULE=OFF -DBUILD_REGTEST=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_ALSA=ON -DCMAKE_DISABLE_FIND_PACKAGE_Sndio=ON -DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON'

sodium=$(src libsodium)
# Debian's libsodium source is its git tree (no configure script): its portable C files are compiled directly.
build sodium "$sodium" bash -c 'inc="$SRC/src/libsodium/include" && mkdir -p sodium &&
    sed -e s/@VERSION@/1.0.18/ -e s/@SODIUM_LIBRARY_VERSION_MAJOR@/10/ -e s/@SODIUM_LIBRARY_VERSION_MINOR@/3/ \
        -e s/@SODIUM_LIBRARY_MINIMAL_DEF@// "$inc/sodium/version.h.in" >sodium/version.h &&
    i=0 && for f in $(find "$SRC/src/libsodium" -name "*.c"); do i=$((i+1));
        emcc '"$flags"' -DCONFIGURED=1 -DNATIVE_LITTLE_ENDIAN=1 -DHAVE_WEAK_SYMBOLS=1 -I. -I./sodium -I"$inc" -I"$inc/sodium" \
            -c "$f" -o obj_$i.o || exit 1; done &&
    emar rcs "$PREFIX/lib/libsodium.a" obj_*.o && cp -r "$inc/sodium.h" "$PREFIX/include/" &&
    mkdir -p "$PREFIX/include/sodium" && cp "$inc"/sodium/*.h sodium/version.h "$PREFIX/include/sodium/"'

sqlite=$(src sqlite3)
# The one-file form of SQLite is made from its tree by native tools (tclsh, a C compiler), then compiled alone.
build sqlite "$sqlite" bash -c 'CC=gcc "$SRC/configure" --disable-tcl >/dev/null && make sqlite3.c &&
    emcc '"$flags"' -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=1 -c sqlite3.c -o sqlite3.o &&
    emar rcs "$PREFIX/lib/libsqlite3.a" sqlite3.o && cp sqlite3.h sqlite3ext.h "$PREFIX/include/"'

echo "-DARBOOK_WEB_LIBS=$(IFS=';'; echo "${prefixes[*]}")"

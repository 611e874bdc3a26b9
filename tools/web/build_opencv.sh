#!/usr/bin/env bash
# OpenCV for the browser: the modules the image tracker uses (core, imgproc, features2d, flann, calib3d, and
# imgcodecs for PNG alone, which the built tracker file's page pictures are stored in) compiled to WebAssembly
# with SIMD by Debian's emscripten, from Debian's source package of the OpenCV version the native build uses,
# so both builds run the same code. zlib (which OpenCV's core needs) and libpng come from Debian's sources too.
#   tools/web/build_opencv.sh            build once, print the install folder (include/, lib/)
#   tools/web/build_opencv.sh --check    print it if it is built, else exit 1 (nothing is built)
# The result is kept in ${ARBOOK_WEB_CACHE:-$HOME/.cache/arbook-web}/opencv-VERSION-wasm-simd/, keyed by the
# version and the flags; a later run (CI, another build) finds it there and does nothing. JOBS sets the
# parallel compile jobs (default 6).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cache="${ARBOOK_WEB_CACHE:-$HOME/.cache/arbook-web}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
jobs="${JOBS:-6}"
version="$(dpkg-query -W -f='${Version}' libopencv-dev 2>/dev/null || echo 4.6.0+dfsg-12)"
# Every flag that changes the libraries is in the key: a change of flags is a new folder, never a stale one.
flags="-O3 -msimd128"
key="wasm-simd"
prefix="$cache/opencv-$version-$key"
if [ -f "$prefix/.built" ]; then echo "$prefix"; exit 0; fi
[ "${1:-}" = --check ] && exit 1
command -v emcc >/dev/null || { echo "build_opencv.sh needs emscripten (emcc)" >&2; exit 1; }

started=$(date +%s)
opencv_src="$("$here/debian_source.sh" opencv "$version")"
zlib_src="$("$here/debian_source.sh" zlib "$(dpkg-query -W -f='${source:Version}' zlib1g 2>/dev/null || echo 1:1.2.13.dfsg-1)")"
png_src="$("$here/debian_source.sh" libpng1.6)"

work="$cache/build/opencv-$version-$key"
rm -rf "$work" "$prefix.tmp"
mkdir -p "$work" "$prefix.tmp/include" "$prefix.tmp/lib"

# zlib and libpng are a handful of C files each: compiled directly, no configure step.
compile_lib() {  # NAME OUT_DIR SRC_DIR EXTRA_FLAGS FILES...
    local name="$1" out="$2" src="$3" extra="$4"; shift 4
    mkdir -p "$out"
    local objs=()
    for f in "$@"; do
        { emcc $flags $extra -c "$src/$f" -I"$src" -o "$out/${f%.c}.o" || touch "$out/.failed"; } &
        objs+=("$out/${f%.c}.o")
        if [ "$(jobs -r | wc -l)" -ge "$jobs" ]; then wait -n || true; fi
    done
    wait
    [ ! -f "$out/.failed" ] || { echo "build_opencv.sh: $name did not compile" >&2; exit 1; }
    emar rcs "$prefix.tmp/lib/lib$name.a" "${objs[@]}"
}
compile_lib z "$work/zlib" "$zlib_src" -DZ_HAVE_UNISTD_H adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c \
    infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
cp "$zlib_src/zlib.h" "$zlib_src/zconf.h" "$prefix.tmp/include/"

cp "$png_src/scripts/pnglibconf.h.prebuilt" "$work/pnglibconf.h"
cp "$work/pnglibconf.h" "$png_src/png.h" "$png_src/pngconf.h" "$prefix.tmp/include/"
compile_lib png "$work/png" "$png_src" "-I$work -I$prefix.tmp/include" png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c \
    pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c

# OpenCV: the five modules and PNG-only imgcodecs; everything else off. No threads (the tracker runs in one
# worker), no IPP/ITT/OpenCL, no tests, apps, bindings or docs. CV_ENABLE_INTRINSICS with -msimd128 selects
# OpenCV's WebAssembly SIMD code paths.
off=()
for m in dnn gapi highgui java js ml objdetect photo python2 python3 stitching ts video videoio world apps; do
    off+=("-DBUILD_opencv_$m=OFF")
done
for w in 1394 ADE CAROTENE CUDA EIGEN FFMPEG GDAL GDCM GPHOTO2 GSTREAMER GTK IMGCODEC_HDR IMGCODEC_PFM \
         IMGCODEC_PXM IMGCODEC_SUNRASTER IPP ITT JASPER JPEG LAPACK OPENCL OPENEXR OPENGL OPENJPEG OPENNI OPENNI2 \
         OPENVX PROTOBUF PTHREADS_PF QUIRC TBB TIFF V4L VA VTK WEBP; do
    off+=("-DWITH_$w=OFF")
done
(cd "$work" && emcmake cmake "$opencv_src" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix.tmp" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DBUILD_SHARED_LIBS=OFF -DENABLE_PIC=FALSE -DCPU_BASELINE= -DCPU_DISPATCH= -DCV_ENABLE_INTRINSICS=ON \
    -DCV_TRACE=OFF -DBUILD_LIST=core,imgproc,features2d,flann,calib3d,imgcodecs \
    -DBUILD_TESTS=OFF -DBUILD_PERF_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DBUILD_PACKAGE=OFF \
    -DBUILD_JAVA=OFF -DBUILD_opencv_python_bindings_generator=OFF -DBUILD_opencv_python_tests=OFF \
    -DOPENCV_GENERATE_PKGCONFIG=OFF -DINSTALL_CREATE_DISTRIB=OFF -DOPENCV_ENABLE_NONFREE=OFF \
    -DBUILD_ZLIB=OFF -DZLIB_LIBRARY="$prefix.tmp/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix.tmp/include" \
    -DWITH_PNG=ON -DBUILD_PNG=OFF -DPNG_LIBRARY="$prefix.tmp/lib/libpng.a" -DPNG_PNG_INCLUDE_DIR="$prefix.tmp/include" \
    "${off[@]}" >"$work/configure.log") || { tail -40 "$work/configure.log" >&2; exit 1; }
emmake make -C "$work" -j"$jobs" install >"$work/build.log" 2>&1 || { tail -40 "$work/build.log" >&2; exit 1; }

echo "$version $key $flags" >"$prefix.tmp/.built"
rm -rf "$prefix" && mv "$prefix.tmp" "$prefix"
rm -rf "$work"
echo "OpenCV $version for WebAssembly built in $(( $(date +%s) - started )) s" >&2
echo "$prefix"

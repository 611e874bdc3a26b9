#!/usr/bin/env bash
# The image tracker compiled to WebAssembly for the browser's tracker worker: the recognition core of
# src/platform/tracker (page models, the built tracker file, detector, aligner, poses, the image tracker, the
# session) and the few platform/core pieces it needs, against OpenCV for WebAssembly (tools/web/build_opencv.sh,
# built first if it is not in the cache yet).
#   web/tracker/build.sh [OUT_DIR]     (default build-web-tracker/)
# Writes OUT_DIR/arbook_tracker.js and .wasm (a factory, ArbookTracker(), for a worker or Node.js) and copies
# the worker, its page-side client and the Node.js runner beside them. Objects are kept and rebuilt when their
# source (or any header) is newer. --if-cached: exit 3, building nothing, when OpenCV for WebAssembly is not
# in the cache yet (the tests use it: they never build OpenCV).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
if_cached=""
[ "${1:-}" = --if-cached ] && { if_cached=1; shift; }
out="$(mkdir -p "${1:-$root/build-web-tracker}" && cd "${1:-$root/build-web-tracker}" && pwd)"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
if [ -n "$if_cached" ]; then
    opencv="$("$root/tools/web/build_opencv.sh" --check)" || exit 3
else
    opencv="$("$root/tools/web/build_opencv.sh")"
fi
# One build at a time in a folder (the test suites of two build trees may start it together).
exec 9>"$out/.lock"
flock 9

# Header-only libraries the sources use, from the machine's own packages (no code of theirs is compiled for x86).
shim="$out/include"
mkdir -p "$shim"
ln -sfn /usr/include/nlohmann "$shim/nlohmann"
ln -sfn /usr/include/glm "$shim/glm"

sources=(platform/tracker/page_model.cpp platform/tracker/page_detector.cpp platform/tracker/feature_index.cpp platform/tracker/page_aligner.cpp
         platform/tracker/page_pose.cpp platform/tracker/image_tracker.cpp platform/tracker/tracker_file.cpp
         platform/tracker/tracker_session.cpp
         platform/core/camera_frame.cpp platform/core/pixel_buffer.cpp platform/core/atomic_file.cpp
         platform/core/paths.cpp platform/core/json_lines.cpp platform/core/text_escape.cpp platform/core/log.cpp)
flags=(-O3 -msimd128 -std=c++20 -DNDEBUG -DGLM_ENABLE_EXPERIMENTAL -DGLM_FORCE_XYZW_ONLY
       -I"$root/src" -isystem "$opencv/include/opencv4" -isystem "$shim" -Wall -Wextra)
objs=()
relink=""
[ -f "$out/arbook_tracker.js" ] && [ -f "$out/arbook_tracker.wasm" ] && [ "$out/arbook_tracker.wasm" -nt "$opencv/.built" ] || relink=1
mkdir -p "$out/obj"
rm -f "$out/obj/.failed"
for s in "${sources[@]}" web; do
    src="$root/src/$s"; obj="$out/obj/$(echo "$s" | tr / _).o"
    [ "$s" = web ] && src="$here/tracker_wasm.cpp" && obj="$out/obj/tracker_wasm.o"
    if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find "$root/src/platform" -name '*.h' -newer "$obj" | head -1)" ]; then
        { em++ "${flags[@]}" -c "$src" -o "$obj.tmp" && mv "$obj.tmp" "$obj"; } || touch "$out/obj/.failed" &
        relink=1
    fi
    objs+=("$obj")
    if [ "$(jobs -r | wc -l)" -ge "${JOBS:-6}" ]; then wait -n || true; fi
done
wait
[ ! -f "$out/obj/.failed" ] || { echo "web/tracker/build.sh: a source did not compile" >&2; exit 1; }
if [ -n "$relink" ]; then
exports=_arbook_tracker_file_buffer,_arbook_tracker_frame_buffer,_arbook_tracker_load,_arbook_tracker_error
exports+=,_arbook_tracker_frame,_arbook_tracker_results,_arbook_tracker_record_floats,_arbook_tracker_name
exports+=,_arbook_tracker_ran_detection,_arbook_tracker_last_ms,_arbook_tracker_forget
em++ -O3 -msimd128 "${objs[@]}" -L"$opencv/lib" -L"$opencv/lib/opencv4/3rdparty" \
    -lopencv_calib3d -lopencv_features2d -lopencv_flann -lopencv_imgcodecs -lopencv_imgproc -lopencv_core -lpng -lz \
    -sMODULARIZE=1 -sEXPORT_NAME=ArbookTracker -sENVIRONMENT=worker,node -sALLOW_MEMORY_GROWTH=1 \
    -sINITIAL_MEMORY=64MB -sEXPORTED_FUNCTIONS="[$exports]" -sEXPORTED_RUNTIME_METHODS='["UTF8ToString"]' \
    -o "$out/arbook_tracker.js"
fi
cp "$here/tracker_worker.js" "$here/tracker_client.js" "$here/tracker_module.js" "$here/track_file.js" "$out/"
echo "$out"

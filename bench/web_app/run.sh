#!/usr/bin/env bash
# The app in headless Chromium beside the desktop build, on this machine, in one run:
#   bench/web_app/run.sh            (needs ./x web's build-web/ and ./x build's build/arbook)
# Prints the browser build's sizes (raw and gzipped, as `arbook serve --web` sends them), then for the page and
# the desktop command on the same scenario in real time (content/scripts/road_to_vr.json, drawn at 1920 x 1080):
# the time from starting the browser (or the command) to the first frame, and the frame times of the AR scene and
# of the VR test scene (measure.py says how). CORES=2,3 pins everything to those cores (taskset).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
web="$root/build-web"
[ -f "$web/arbook.wasm" ] || { echo "no browser build in $web: build it with ./x web" >&2; exit 1; }
cmake --build "$root/build" -j6 --target arbook >/dev/null

echo "file                     raw      gzip -9"
for f in arbook.wasm arbook.js arbook.worker.js arbook.data; do
    printf "%-18s %9.2f MB %9.2f MB\n" "$f" "$(stat -c %s "$web/$f" | awk '{print $1/1e6}')" \
        "$(gzip -9c "$web/$f" | wc -c | awk '{print $1/1e6}')"
done

tmp="$(mktemp -d)"
serve_pid=""
cleanup() {
    [ -n "$serve_pid" ] && kill "$serve_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
pin=()
[ -n "${CORES:-}" ] && pin=(taskset -c "$CORES")
"$root/build/arbook" serve --listen 127.0.0.1:0 --web "$web" --content "$root/content" --data "$tmp/serve-data" \
    --threads 2 >"$tmp/serve.log" 2>&1 &
serve_pid=$!
port=""
for _ in $(seq 200); do
    port="$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$tmp/serve.log" | head -1)"
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { echo "arbook serve did not start:" >&2; cat "$tmp/serve.log" >&2; exit 1; }
"${pin[@]}" python3 "$here/measure.py" "$root" "http://127.0.0.1:$port" "$tmp"

#!/usr/bin/env bash
# The image tracker natively and as WebAssembly in headless Chromium, on the same frames, in one run, both
# pinned to the same one core of this machine:
#   bench/web_tracker/run.sh [DATA_DIR]      (default build/web-tracker-bench/)
# Builds the native runner (build/web_tracker_native) and the WebAssembly tracker (web/tracker/build.sh, which
# builds OpenCV for WebAssembly first if the cache has none: a few minutes, once); makes the books (20 and 100
# pages) and the synthetic frames unless DATA_DIR has them; runs the native tracker, then the bench page in
# Chromium; prints both trackers' recognition rates and median times per set, and whether they gave the same
# answers on every frame (exit 1 if not). CORE picks the core (default 1).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
data="$(mkdir -p "${1:-$root/build/web-tracker-bench}" && cd "${1:-$root/build/web-tracker-bench}" && pwd)"
core="${CORE:-1}"

cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" -j6 --target web_tracker_native >/dev/null
tracker_dir="$("$root/web/tracker/build.sh" "$root/build-web-tracker")"
runner="$root/build/web_tracker_native"
[ -f "$data/sets.json" ] || "$runner" make "$data"
taskset -c "$core" "$runner" run "$data"

rm -f "$data/wasm.json"
tmp="$(mktemp -d)"
server_pid="" chromium_pid=""
cleanup() {
    [ -n "$chromium_pid" ] && kill "$chromium_pid" 2>/dev/null || true
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
python3 "$here/serve.py" "$here" "$tracker_dir" "$data" "$tmp/port" &
server_pid=$!
for _ in $(seq 100); do [ -s "$tmp/port" ] && break; sleep 0.1; done
sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)
taskset -c "$core" chromium --headless=new --no-first-run --disable-background-networking --disable-component-update \
    --disable-sync --disable-background-timer-throttling --disable-renderer-backgrounding \
    --user-data-dir="$tmp/profile" "${sandbox[@]}" "http://127.0.0.1:$(cat "$tmp/port")/index.html" \
    >"$tmp/chromium.log" 2>&1 &
chromium_pid=$!
for _ in $(seq 1200); do [ -f "$data/wasm.json" ] && break; sleep 0.5; done
[ -f "$data/wasm.json" ] || { echo "the bench page gave no result in 10 minutes" >&2; tail -20 "$tmp/chromium.log" >&2; exit 1; }
if grep -q '"error"' "$data/wasm.json"; then cat "$data/wasm.json" >&2; echo >&2; exit 1; fi
"$runner" compare "$data"

// The browser half of the tracker bench (run.sh): the same built tracker files and frames as the native
// runner, through the WebAssembly tracker in its worker, one frame at a time; the answers and the tracker's own
// times are posted to /result.
/* global TrackerClient */
"use strict";
const log = (s) => (document.getElementById("log").textContent += s + "\n");

async function fetchBytes(url) {
    const r = await fetch(url);
    if (!r.ok) throw new Error(url + ": " + r.status);
    return r.arrayBuffer();
}

// The page's own frames while the worker tracks: their intervals show whether drawing ever waits for it.
const intervals = [];
let last = 0;
function frame(t) {
    if (last) intervals.push(t - last);
    last = t;
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);

function quantile(v, q) {
    const s = [...v].sort((a, b) => a - b);
    return s.length ? s[Math.floor(q * (s.length - 1))] : 0;
}

async function run() {
    const sets = await (await fetch("data/sets.json")).json();
    const size = sets.width * sets.height;
    const films = {};
    const out = {runner: "wasm", userAgent: navigator.userAgent, sharedFrames: !!self.crossOriginIsolated, sets: {}};
    for (const set of sets.sets) {
        if (!films[set.film]) films[set.film] = new Uint8Array(await fetchBytes("data/" + set.film));
        const film = films[set.film];
        const truth = sets.films[set.film];
        const file = await fetchBytes("data/" + set.trk);
        const frames = [];
        let pages = 0;
        for (let rep = 0; rep < sets.repeats; ++rep) {
            // A fresh worker each time, as the native runner takes a fresh session; a frame's time is its fastest.
            const client = new TrackerClient("tracker/tracker_worker.js");
            pages = await client.load(file.slice(0));
            // Cross-origin isolated (serve.py's headers), the frame is one SharedArrayBuffer the worker reads, as
            // the camera's frame is shared by its consumers; otherwise an ArrayBuffer handed over and back.
            const shared = self.crossOriginIsolated ? new SharedArrayBuffer(size) : null;
            const track = (f, forget) => {
                const pixels = shared || (client.spare && client.spare.byteLength === size ? client.spare : new ArrayBuffer(size));
                new Uint8Array(pixels).set(film.subarray(f * size, (f + 1) * size));
                return client.track({pixels, width: sets.width, height: sets.height, channels: 1, time: truth[f].t,
                                     intrinsics: sets.intrinsics, forget});
            };
            // The same warm-up as the native runner's: the optimised code is in place before the timed frames.
            for (let f = 0; f < Math.min(sets.warmup, truth.length); ++f) await track(f, true);
            for (let f = 0; f < truth.length; ++f) {
                const m = await track(f, set.forget || f === 0);
                if (rep > 0) {
                    frames[f].ms = Math.min(frames[f].ms, m.ms);
                    continue;
                }
                frames.push({ms: m.ms, detection: m.detection,
                             targets: m.targets.map((t) => ({name: t.name, rawCorners: t.rawCorners}))});
            }
            client.worker.terminate();
        }
        out.sets[set.name] = frames;
        log(set.name + ": " + pages + " pages, " + frames.length + " frames");
    }
    out.pageFrames = {count: intervals.length, p50: quantile(intervals, 0.5), p95: quantile(intervals, 0.95),
                      max: quantile(intervals, 1)};
    return out;
}

run().then((out) => fetch("result", {method: "POST", body: JSON.stringify(out)}),
           (e) => fetch("result", {method: "POST", body: JSON.stringify({error: String((e && e.stack) || e)})}))
    .then(() => (document.title = "done"));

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

async function run() {
    const sets = await (await fetch("data/sets.json")).json();
    const size = sets.width * sets.height;
    const films = {};
    const out = {runner: "wasm", userAgent: navigator.userAgent, sets: {}};
    for (const set of sets.sets) {
        const client = new TrackerClient("tracker/tracker_worker.js");
        const pages = await client.load(await fetchBytes("data/" + set.trk));
        if (!films[set.film]) films[set.film] = new Uint8Array(await fetchBytes("data/" + set.film));
        const film = films[set.film];
        const truth = sets.films[set.film];
        const track = (f, forget) => {
            const pixels = client.spare && client.spare.byteLength === size ? client.spare : new ArrayBuffer(size);
            new Uint8Array(pixels).set(film.subarray(f * size, (f + 1) * size));
            return client.track({pixels, width: sets.width, height: sets.height, channels: 1, time: truth[f].t,
                                 intrinsics: sets.intrinsics, forget});
        };
        // The same warm-up as the native runner's: the optimised code is in place before the timed frames.
        for (let f = 0; f < Math.min(sets.warmup, truth.length); ++f) await track(f, true);
        const frames = [];
        for (let f = 0; f < truth.length; ++f) {
            const m = await track(f, set.forget || f === 0);
            frames.push({ms: m.ms, detection: m.detection,
                         targets: m.targets.map((t) => ({name: t.name, rawCorners: t.rawCorners}))});
        }
        client.worker.terminate();
        out.sets[set.name] = frames;
        log(set.name + ": " + pages + " pages, " + frames.length + " frames");
    }
    return out;
}

run().then((out) => fetch("result", {method: "POST", body: JSON.stringify(out)}),
           (e) => fetch("result", {method: "POST", body: JSON.stringify({error: String((e && e.stack) || e)})}))
    .then(() => (document.title = "done"));

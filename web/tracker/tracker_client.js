// The page's side of the tracker worker (tracker_worker.js). The view offers every camera frame; the worker
// takes one when it is free and the others are passed over, so the frame rate never waits for detection.
// The newest targets are kept with the frame they were found in (so the picture shown behind the models can be
// the one their poses belong to).
//   const tracker = new TrackerClient("tracker_worker.js");
//   await tracker.load(await (await fetch("tracker/Book.trk")).arrayBuffer());
//   every frame: tracker.offer({pixels, width, height, channels: 4, time, intrinsics});  tracker.latest
//   or, one frame at a time and waiting for it (tests, benches): await tracker.track(frame)
"use strict";
class TrackerClient {
    constructor(workerUrl) {
        this.worker = new Worker(workerUrl);
        this.busy = false;
        this.nextId = 1;
        this.latest = null;   // {id, targets, detection, ms, frame}
        this.onTargets = null;
        this.spare = null;    // a frame buffer handed back by the worker, for the caller to reuse
        this.pending = new Map();
        this.worker.onmessage = (e) => this.received(e.data);
        // A worker that cannot start (its module missing or refused) fails the load rather than leaving it waiting.
        this.worker.onerror = (e) => this.loaded && this.loaded({error: "the tracker worker failed: " + (e.message || "no module")});
    }

    load(bytes) {
        return new Promise((resolve, reject) => {
            this.loaded = (m) => (m.error ? reject(new Error(m.error)) : resolve(m.pages));
            this.worker.postMessage({type: "load", bytes}, [bytes]);
        });
    }

    // Hand the frame over if the worker is free: true when taken. An ArrayBuffer is transferred (the caller
    // gives it up; it comes back as `spare`); a SharedArrayBuffer or a view of one is shared, not copied.
    offer(frame) {
        if (this.busy) return false;
        this.post(frame);
        return true;
    }

    // Track this frame and wait for its targets.
    track(frame) {
        return new Promise((resolve) => this.post(frame, resolve));
    }

    post(frame, resolve) {
        this.busy = true;
        const id = this.nextId++;
        if (resolve) this.pending.set(id, resolve);
        const msg = {type: "frame", id, pixels: frame.pixels, width: frame.width, height: frame.height,
                     channels: frame.channels || 4, time: frame.time || 0, intrinsics: frame.intrinsics || null,
                     forget: !!frame.forget};
        this.worker.postMessage(msg, frame.pixels instanceof ArrayBuffer ? [frame.pixels] : []);
    }

    received(m) {
        if (m.type === "loaded") return this.loaded && this.loaded(m);
        if (m.type !== "targets") return;
        this.busy = false;
        if (m.pixels) this.spare = m.pixels;
        this.latest = m;
        if (this.onTargets) this.onTargets(m);
        const resolve = this.pending.get(m.id);
        if (resolve) {
            this.pending.delete(m.id);
            resolve(m);
        }
    }
}
if (typeof module !== "undefined") module.exports = {TrackerClient};

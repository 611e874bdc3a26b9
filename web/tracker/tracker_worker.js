// The image tracker's worker: the WebAssembly tracker (arbook_tracker.js) runs here, off the page's main
// thread, so drawing never waits for a detection. Messages in:
//   {type: "load", bytes: ArrayBuffer}            a built tracker data file (fetched with the scene)
//   {type: "frame", id, pixels, width, height, channels, time, intrinsics: [fx, fy, cx, cy] | null, forget}
//       pixels: an ArrayBuffer handed over (transferred), or a SharedArrayBuffer (or a view of one) holding the
//       camera's frame; channels 4 (RGBA) or 1 (grey), rows from the top; forget: look at this frame afresh
// Messages out:
//   {type: "loaded", pages, error}
//   {type: "targets", id, targets: [{id, name, corners[8], rawCorners[8], pose[16], detectedNow}],
//    detection, ms, pixels}   (an ArrayBuffer that came in is handed back for the next frame)
/* global ArbookTracker, importScripts, loadTrackerFile, trackFrame */
"use strict";
importScripts("arbook_tracker.js", "tracker_module.js");

let tracker = null;
const waiting = [];
ArbookTracker().then((m) => {
    tracker = m;
    for (const e of waiting.splice(0)) handle(e);
});
self.onmessage = (e) => (tracker ? handle(e) : waiting.push(e));

function bytesOf(p) {
    return ArrayBuffer.isView(p) ? new Uint8Array(p.buffer, p.byteOffset, p.byteLength) : new Uint8Array(p);
}

function handle(e) {
    const msg = e.data;
    if (msg.type === "load") {
        self.postMessage({type: "loaded", ...loadTrackerFile(tracker, bytesOf(msg.bytes))});
    } else if (msg.type === "frame") {
        const r = trackFrame(tracker, bytesOf(msg.pixels), msg.width, msg.height, msg.channels || 4, msg.time,
                             msg.intrinsics, msg.forget);
        const reply = {type: "targets", id: msg.id, ...r};
        if (msg.pixels instanceof ArrayBuffer) {
            reply.pixels = msg.pixels;
            self.postMessage(reply, [msg.pixels]);
        } else {
            self.postMessage(reply);
        }
    }
}

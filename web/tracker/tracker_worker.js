// The image tracker's worker: the WebAssembly tracker (arbook_tracker.js) runs here, off the page's main
// thread, so drawing never waits for a detection. Messages in:
//   {type: "load", bytes: ArrayBuffer}            a built tracker data file (fetched with the scene)
//   {type: "frame", id, pixels, width, height, channels, time, intrinsics: [fx, fy, cx, cy] | null, forget}
//       pixels: an ArrayBuffer handed over (transferred) or a SharedArrayBuffer view of the camera's frame;
//       channels 4 (RGBA) or 1 (grey), rows from the top; forget: look at this frame afresh
// Messages out:
//   {type: "loaded", pages, error}
//   {type: "targets", id, targets: [{id, name, corners[8], rawCorners[8], pose[16], detectedNow}],
//    detection, ms, pixels}   (an ArrayBuffer that came in is handed back for the next frame)
/* global ArbookTracker, importScripts */
"use strict";
importScripts("arbook_tracker.js");

let tracker = null;
const waiting = [];
ArbookTracker().then((m) => {
    tracker = m;
    for (const e of waiting.splice(0)) handle(e);
});
self.onmessage = (e) => (tracker ? handle(e) : waiting.push(e));

function copyIn(bytes, bufferFn) {
    const ptr = bufferFn(bytes.byteLength);
    tracker.HEAPU8.set(bytes, ptr);
}

function handle(e) {
    const msg = e.data;
    if (msg.type === "load") {
        copyIn(new Uint8Array(msg.bytes), tracker._arbook_tracker_file_buffer);
        const pages = tracker._arbook_tracker_load();
        self.postMessage({type: "loaded", pages: Math.max(pages, 0),
                          error: pages < 0 ? tracker.UTF8ToString(tracker._arbook_tracker_error()) : ""});
        return;
    }
    if (msg.type !== "frame") return;
    const view = msg.pixels instanceof ArrayBuffer || (typeof SharedArrayBuffer !== "undefined" && msg.pixels instanceof SharedArrayBuffer)
        ? new Uint8Array(msg.pixels) : new Uint8Array(msg.pixels.buffer, msg.pixels.byteOffset, msg.pixels.byteLength);
    copyIn(view, tracker._arbook_tracker_frame_buffer);
    if (msg.forget) tracker._arbook_tracker_forget();
    const k = msg.intrinsics || [0, 0, 0, 0];
    const count = tracker._arbook_tracker_frame(msg.width, msg.height, msg.channels || 4, msg.time, k[0], k[1], k[2], k[3]);
    const stride = tracker._arbook_tracker_record_floats();
    const base = tracker._arbook_tracker_results() >> 2;
    const targets = [];
    for (let i = 0; i < count; ++i) {
        const r = tracker.HEAPF32.subarray(base + i * stride, base + (i + 1) * stride);
        targets.push({id: r[0], detectedNow: r[1] !== 0, corners: Array.from(r.subarray(2, 10)),
                      rawCorners: Array.from(r.subarray(10, 18)), pose: Array.from(r.subarray(18, 34)),
                      name: tracker.UTF8ToString(tracker._arbook_tracker_name(i))});
    }
    const reply = {type: "targets", id: msg.id, targets, detection: tracker._arbook_tracker_ran_detection() !== 0,
                   ms: tracker._arbook_tracker_last_ms()};
    if (msg.pixels instanceof ArrayBuffer) {
        reply.pixels = msg.pixels;
        self.postMessage(reply, [msg.pixels]);
    } else {
        self.postMessage(reply);
    }
}

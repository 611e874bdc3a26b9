// The WebAssembly tracker's calls (arbook_tracker.js, built by build.sh), for the worker and for Node.js:
// bytes are copied into the module's memory and the targets read back from its records.
"use strict";

// Load a built tracker data file: {pages, error}.
function loadTrackerFile(m, bytes) {
    m.HEAPU8.set(bytes, m._arbook_tracker_file_buffer(bytes.byteLength));
    const pages = m._arbook_tracker_load();
    return {pages: Math.max(pages, 0), error: pages < 0 ? m.UTF8ToString(m._arbook_tracker_error()) : ""};
}

// Track one frame (a Uint8Array of width x height x channels bytes, rows from the top): {targets, detection, ms}.
function trackFrame(m, pixels, width, height, channels, time, intrinsics, forget) {
    m.HEAPU8.set(pixels, m._arbook_tracker_frame_buffer(pixels.byteLength));
    if (forget) m._arbook_tracker_forget();
    const k = intrinsics || [0, 0, 0, 0];
    const count = m._arbook_tracker_frame(width, height, channels, time, k[0], k[1], k[2], k[3]);
    const stride = m._arbook_tracker_record_floats();
    const base = m._arbook_tracker_results() >> 2;
    const targets = [];
    for (let i = 0; i < count; ++i) {
        const r = m.HEAPF32.subarray(base + i * stride, base + (i + 1) * stride);
        targets.push({id: r[0], detectedNow: r[1] !== 0, corners: Array.from(r.subarray(2, 10)),
                      rawCorners: Array.from(r.subarray(10, 18)), pose: Array.from(r.subarray(18, 34)),
                      name: m.UTF8ToString(m._arbook_tracker_name(i))});
    }
    return {targets, detection: m._arbook_tracker_ran_detection() !== 0, ms: m._arbook_tracker_last_ms()};
}

if (typeof module !== "undefined") module.exports = {loadTrackerFile, trackFrame};

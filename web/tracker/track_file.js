// The WebAssembly tracker under Node.js, on one frame file: the tests compare its answer with the native one.
//   node track_file.js BUILD_DIR FILE.trk FRAME.raw WIDTH HEIGHT CHANNELS [FX FY CX CY]
// Prints {"pages": N, "error": "", "targets": [...]} (targets as the worker reports them).
"use strict";
const fs = require("fs");
const path = require("path");
const [dir, trk, frame, width, height, channels, ...k] = process.argv.slice(2);
const ArbookTracker = require(path.resolve(dir, "arbook_tracker.js"));
const {loadTrackerFile, trackFrame} = require(path.resolve(dir, "tracker_module.js"));
// The module's bytes are handed over: Node.js's fetch takes no file paths.
ArbookTracker({wasmBinary: fs.readFileSync(path.resolve(dir, "arbook_tracker.wasm"))}).then((m) => {
    const loaded = loadTrackerFile(m, fs.readFileSync(trk));
    const out = {...loaded, targets: []};
    if (!loaded.error)
        out.targets = trackFrame(m, fs.readFileSync(frame), +width, +height, +channels, 0,
                                 k.length === 4 ? k.map(Number) : null, true).targets;
    process.stdout.write(JSON.stringify(out) + "\n");
});

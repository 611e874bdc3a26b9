#!/usr/bin/env python3
"""The browser build beside the desktop build on one scenario in real time (run.sh starts this).

measure.py ROOT BASE_URL OUT_DIR: runs scripts/road_to_vr.json drawn in real time (?realtime=1&stamp=1 in
headless Chromium; `arbook play --realtime --shots --fps 0 --stamp` on the desktop) and prints, for each:
the time from starting the program to its first frame, and the frame time in the AR scene (page 1's rocket,
from "the child points the camera at page 1" to "the portal page replaces page 1") and in the VR test scene
(from "VR test scene started" to "in VR the child looks down"). A frame's time is the game time the log's stamps
give (real time: the wall clock's, at most 0.1 s a frame) over the frames between the two lines.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

SCRIPT = "scripts/road_to_vr.json"
STAMP = re.compile(r"(\d+) (\d+\.\d+) \[(?:info|warning|error)\] (.*)")
MARKS = {
    "ar": ("Scenario: the child points the camera at page 1", "Scenario: the portal page replaces page 1"),
    "vr": ("VR test scene started", "Scenario: in VR the child looks down"),
}


def measure(command, line_of, end_text, timeout=240):
    """Runs `command`; (seconds to the first frame, {mark: ms per frame}) from its stamped log lines."""
    start = time.monotonic()
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, bufsize=1)
    first = None
    seen = {}
    try:
        for raw in proc.stdout:
            if time.monotonic() - start > timeout:
                break
            text = line_of(raw)
            if text is None:
                continue
            if end_text in text:
                break
            m = STAMP.match(text)
            if not m:
                continue
            frame, game, rest = int(m.group(1)), float(m.group(2)), m.group(3)
            if first is None and frame >= 1:
                first = time.monotonic() - start
            seen.setdefault(rest, (frame, game))
    finally:
        proc.kill()
        proc.wait()
    frames = {}
    def at(start):
        return next((v for text, v in seen.items() if text.startswith(start)), None)
    for mark, (a, b) in MARKS.items():
        if at(a) and at(b):
            (f0, t0), (f1, t1) = at(a), at(b)
            frames[mark] = 1000.0 * (t1 - t0) / max(1, f1 - f0)
    return first, frames


def console_text(raw):
    # Chromium's own log on stderr: [pid:tid:time:INFO:CONSOLE(line)] "text", source: ...
    m = re.search(r':CONSOLE[^\]]*\] "(.*)", source:', raw)
    return m.group(1) if m else None


def main():
    root, base, out = sys.argv[1], sys.argv[2], sys.argv[3]
    arbook = os.path.join(root, "build", "arbook")
    profile = tempfile.mkdtemp(prefix="arbook-bench-chromium-")
    browser = ["chromium", "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
               "--enable-logging=stderr", "--v=0", "--window-size=1920,1080", "--user-data-dir=" + profile]
    if os.geteuid() == 0:
        browser.append("--no-sandbox")
    browser.append(base + "/arbook.html?script=" + SCRIPT + "&realtime=1&stamp=1")
    web_first, web = measure(browser, console_text, "arbook play ended:")
    subprocess.run(["rm", "-rf", profile])
    desktop_cmd = [arbook, "play", "--script", "content/" + SCRIPT, "--realtime", "--fps", "0", "--stamp",
                   "--data", os.path.join(out, "data"), "--shots", os.path.join(out, "shots")]
    old = os.getcwd()
    os.chdir(root)
    desk_first, desk = measure(desktop_cmd, lambda raw: raw.rstrip("\n"), "\0never")
    os.chdir(old)

    def fmt(v, unit):
        return "-" if v is None else ("%.2f s" % v if unit == "s" else "%.1f ms" % v)

    print("%-34s %14s %14s" % ("", "browser", "desktop"))
    print("%-34s %14s %14s" % ("start to the first frame", fmt(web_first, "s"), fmt(desk_first, "s")))
    print("%-34s %14s %14s" % ("frame time, AR scene (page 1)", fmt(web.get("ar"), "ms"), fmt(desk.get("ar"), "ms")))
    print("%-34s %14s %14s" % ("frame time, VR test scene", fmt(web.get("vr"), "ms"), fmt(desk.get("vr"), "ms")))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The bench page's loopback server: the page (this folder) at /, the WebAssembly tracker at /tracker/, the
bench's pages and frames at /data/; the page POSTs its results to /result, written to DATA/wasm.json.
   serve.py PAGE_DIR TRACKER_DIR DATA_DIR PORT_FILE     (the chosen port is written to PORT_FILE)"""
import http.server
import os
import sys

page_dir, tracker_dir, data_dir, port_file = sys.argv[1:5]
mounts = [("/tracker/", tracker_dir), ("/data/", data_dir), ("/", page_dir)]
types = {".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html", ".json": "application/json"}


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.path.split("?")[0]
        for prefix, folder in mounts:
            if path.startswith(prefix):
                rel = os.path.normpath(path[len(prefix):]).lstrip("/")
                full = os.path.join(folder, rel)
                if rel.startswith("..") or not os.path.isfile(full):
                    break
                with open(full, "rb") as f:
                    body = f.read()
                self.send_response(200)
                self.send_header("Content-Type", types.get(os.path.splitext(full)[1], "application/octet-stream"))
                self.send_header("Content-Length", str(len(body)))
                # Cross-origin isolation, as the app's server gives it: frames can then be SharedArrayBuffers.
                self.send_header("Cross-Origin-Opener-Policy", "same-origin")
                self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
                self.end_headers()
                self.wfile.write(body)
                return
        self.send_error(404)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.path == "/result":
            tmp = os.path.join(data_dir, "wasm.json.tmp")
            with open(tmp, "wb") as f:
                f.write(body)
            os.replace(tmp, os.path.join(data_dir, "wasm.json"))
        self.send_response(204)
        self.end_headers()


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.replace(port_file + ".tmp", port_file)
server.serve_forever()

#!/usr/bin/env python3
"""What hostile and large web answers cost `pickora-cli gif`: wall time and peak memory.

Usage: gif_answer_memory.py [PICKORA_CLI]        (default: build/bundle/pickora-cli)

A local server on 127.0.0.1 answers every Tenor request with one of the cases below and every
Giphy request with an empty page; each case runs `pickora-cli gif --json cat` once and prints the
program's wall time, its peak resident memory (the kernel's maxrss of the child) and, for the
valid answer, that peak as a multiple of the answer's size.
"""

import http.server
import json
import os
import resource
import subprocess
import sys
import threading
import time


def tenor_page(size):
    """A valid Tenor page of about `size` bytes: results padded with long descriptions."""
    gif = {"id": "1", "title": "t", "url": "https://tenor.com/x.gif", "itemurl": "https://tenor.com/view/x",
           "content_description": "", "created": 1.5, "tags": ["cat"], "flags": [], "hasaudio": False,
           "media_formats": {"tinygif": {"url": "https://media.tenor.com/a/tiny.gif", "duration": 1.0,
                                         "preview": "", "dims": [220, 124], "size": 1234}}}
    results, used = [], len('{"results": [], "next": ""}')
    while True:
        entry = dict(gif, id=str(len(results)), content_description="cat " * 50)
        length = len(json.dumps(entry)) + 2  # and the ", " before it
        if used + length > size:
            return json.dumps({"results": results, "next": ""}).encode()
        results.append(entry)
        used += length


EMPTY_GIPHY_PAGE = json.dumps({"data": [], "pagination": {"total_count": 0, "count": 0, "offset": 0},
                               "meta": {"status": 200, "msg": "OK", "response_id": "r"}}).encode()

# The small ones first: the kernel keeps the children's largest peak.
CASES = [
    ("nested arrays, 120 KB", b'{"results":' + b"[" * 60000 + b"]" * 60000 + b',"next":""}'),
    ("only opening brackets, 8 MB", b"[" * (8 * 1024 * 1024 - 1)),
    ("valid page, 8 MB", tenor_page(8 * 1024 * 1024 - 4096)),
]


class Handler(http.server.BaseHTTPRequestHandler):
    body = b""

    def do_GET(self):
        body = Handler.body if self.path.startswith("/v2/") else EMPTY_GIPHY_PAGE
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    cli = sys.argv[1] if len(sys.argv) > 1 else "build/bundle/pickora-cli"
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}"
    env = dict(os.environ, PICKORA_TENOR_KEY="k", PICKORA_GIPHY_KEY="k", PICKORA_TENOR_BASE_URL=base + "/v2",
               PICKORA_GIPHY_BASE_URL=base, QT_LOGGING_RULES="pickora.*=false")
    print(f"{'case':32} {'status':>6} {'seconds':>8} {'peak MB':>8} {'x size':>7}")
    for name, body in CASES:
        Handler.body = body
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        start = time.monotonic()
        # One child at a time, so that the children's maxrss is this one's (unless an earlier one
        # was larger, which the column then says as "<=").
        try:
            status = subprocess.run([cli, "gif", "--json", "cat"], env=env, capture_output=True,
                                    timeout=120).returncode
        except subprocess.TimeoutExpired:
            status = "killed"
        seconds = time.monotonic() - start
        peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        shown = f"{peak / 1024:8.1f}" if peak > before else f"<={peak / 1024:6.1f}"
        ratio = f"{peak * 1024 / len(body):7.1f}" if name.startswith("valid") else ""
        print(f"{name:32} {status:>6} {seconds:8.2f} {shown} {ratio}")
    server.shutdown()


if __name__ == "__main__":
    main()

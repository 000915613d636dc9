#!/usr/bin/env python3
"""A stand-in for Tenor and Giphy on 127.0.0.1, for the end-to-end tests of the GIF tab.

Usage: gif_server.py [PORT] [--count N] [--log FILE]

With PORT 0 (the default) the system picks a free port. The first line on standard output is
the port. The server makes N small animated GIFs (64x64, three frames of distinct colours) with
ImageMagick's `convert` and answers, ten results a page:

  GET /v2/featured?key=&limit=&pos=            Tenor's featured GIFs
  GET /v2/search?key=&q=&limit=&pos=           Tenor's search
  GET /v1/gifs/trending?api_key=&offset=...    Giphy's trending GIFs
  GET /v1/gifs/search?api_key=&q=&offset=...   Giphy's search
  GET /media/N.gif                             the pictures (image/gif)

A search for "nothing" finds nothing. Each request line is appended to the --log file.
The app reaches it through PICKORA_TENOR_BASE_URL=http://127.0.0.1:PORT/v2 and
PICKORA_GIPHY_BASE_URL=http://127.0.0.1:PORT (and any PICKORA_TENOR_KEY / PICKORA_GIPHY_KEY).
"""

import argparse
import colorsys
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

PAGE = 10


def colour(index, count, frame):
    # Each GIF its own hue, each frame a lighter or darker shade of it.
    hue = index / max(count, 1)
    r, g, b = colorsys.hsv_to_rgb(hue, 0.8, (0.5, 0.75, 1.0)[frame])
    return "#%02x%02x%02x" % (int(r * 255), int(g * 255), int(b * 255))


def make_gifs(folder, count):
    for i in range(count):
        frames = ["xc:" + colour(i, count, f) for f in range(3)]
        # Plain colours need no dithering; with it, ImageMagick's quantizer takes over a second a
        # frame.
        subprocess.run(["convert", "-size", "64x64", "-delay", "20", *frames, "+dither", "-colors", "4",
                        "-loop", "0", os.path.join(folder, "%d.gif" % i)], check=True)


def tenor_result(base, i, query):
    url = "%s/media/%d.gif" % (base, i)
    fmt = {"url": url, "duration": 0.6, "preview": "", "dims": [64, 64], "size": 1000}
    return {
        "id": "tenor%d" % i,
        "title": "",
        "created": 1641234567.0 + i,
        "content_description": "%s GIF number %d" % (query or "Featured", i),
        "itemurl": "https://tenor.com/view/gif-%d" % i,
        "url": "https://tenor.com/gif%d.gif" % i,
        "tags": [query] if query else [],
        "flags": [],
        "hasaudio": False,
        "media_formats": {"gif": fmt, "tinygif": fmt},
    }


def giphy_result(base, i, query):
    url = "%s/media/%d.gif" % (base, i)
    image = {"url": url, "width": "64", "height": "64", "size": "1000"}
    return {
        "type": "gif",
        "id": "giphy%d" % i,
        "url": "https://giphy.com/gifs/gif-%d" % i,
        "slug": "gif-%d" % i,
        "title": "%s GIF by Giphy %d" % (query or "Trending", i),
        "rating": "g",
        "images": {"original": image, "fixed_width": image},
        "alt_text": "",
    }


class Handler(BaseHTTPRequestHandler):
    server_version = "GifServer/1"
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):  # the --log file is the record, standard error stays quiet
        pass

    def send(self, status, body, content_type="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def send_json(self, value):
        self.send(200, json.dumps(value).encode())

    def do_GET(self):
        self.server.record(self.requestline)
        parts = urlsplit(self.path)
        query = {k: v[0] for k, v in parse_qs(parts.query, keep_blank_values=True).items()}
        path = parts.path
        base = "http://127.0.0.1:%d" % self.server.server_address[1]
        count = self.server.count
        text = query.get("q", "")
        found = [] if text == "nothing" else list(range(count))

        media = re.fullmatch(r"/media/(\d+)\.gif", path)
        if media:
            file = os.path.join(self.server.folder, "%d.gif" % int(media.group(1)))
            if not os.path.isfile(file):
                return self.send(404, b"no such picture", "text/plain")
            with open(file, "rb") as f:
                return self.send(200, f.read(), "image/gif")

        if path in ("/v2/featured", "/v2/search"):
            if not query.get("key"):
                return self.send(401, b'{"error":{"code":401,"message":"no key"}}')
            pos = query.get("pos", "")
            start = int(pos[1:]) if re.fullmatch(r"p\d+", pos) else 0
            page = found[start:start + PAGE]
            more = start + PAGE < len(found)
            return self.send_json({
                "results": [tenor_result(base, i, text) for i in page],
                "next": "p%d" % (start + PAGE) if more else "",
            })

        if path in ("/v1/gifs/trending", "/v1/gifs/search"):
            if not query.get("api_key"):
                return self.send(401, b'{"meta":{"msg":"No API key found in request.","status":401}}')
            offset = int(query["offset"]) if query.get("offset", "").isdigit() else 0
            page = found[offset:offset + PAGE]
            return self.send_json({
                "data": [giphy_result(base, i, text) for i in page],
                "pagination": {"total_count": len(found), "count": len(page), "offset": offset},
                "meta": {"status": 200, "msg": "OK", "response_id": "gifserver"},
            })

        self.send(404, b'{"error":"not found"}')


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, port, folder, count, log):
        super().__init__(("127.0.0.1", port), Handler)
        self.folder = folder
        self.count = count
        self.log = log
        self.lock = threading.Lock()

    def record(self, line):
        if not self.log:
            return
        with self.lock, open(self.log, "a", encoding="utf-8") as f:
            f.write(line + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("port", nargs="?", type=int, default=0)
    parser.add_argument("--count", type=int, default=30)
    parser.add_argument("--log")
    args = parser.parse_args()

    # A test ends the server with SIGTERM: leave through the finally below, removing the pictures.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    folder = tempfile.mkdtemp(prefix="gif_server.")
    try:
        make_gifs(folder, args.count)
        server = Server(args.port, folder, args.count, args.log)
        print(server.server_address[1], flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

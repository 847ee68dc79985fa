#!/usr/bin/env python3
"""Serves the browser build's page folder on 127.0.0.1 (./setup.sh web).

A file's precompressed form beside it (NAME.br, NAME.gz, written by the build)
is sent to a browser that accepts that encoding, with Content-Encoding and
Vary: Accept-Encoding; the plain file otherwise. Every answer has an ETag and
Last-Modified and Cache-Control: no-cache: the program's files keep their
names from one build to the next, so the browser keeps them but asks each
time whether they changed (304 when not) and never runs a new vantorel.js with
an old vantorel.wasm. Only the page's kinds of files inside the folder are
served (it is also a build folder).

    python3 tools/page_server/serve_page.py FOLDER [--port PORT]
"""
import argparse
import email.utils
import http.server
import os
import posixpath
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".vses": "application/octet-stream",
    ".png": "image/png",
}

# Preferred first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted_encodings(header):
    """The content codings an Accept-Encoding header allows (q > 0)."""
    accepted = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        quality = 1.0
        params = params.strip()
        if params.startswith("q="):
            try:
                quality = float(params[2:])
            except ValueError:
                quality = 0.0
        if name and quality > 0:
            accepted.add(name.strip().lower())
    return accepted


class PageHandler(http.server.BaseHTTPRequestHandler):
    server_version = "VantorelPage"
    sys_version = ""
    folder = "."

    def do_GET(self):
        self.answer(send_body=True)

    def do_HEAD(self):
        self.answer(send_body=False)

    def file_for(self, url_path):
        """The regular file inside the folder that url_path names, or None."""
        path = posixpath.normpath(urllib.parse.unquote(url_path))
        if path in ("/", "."):
            path = "/index.html"
        parts = [p for p in path.split("/") if p]
        if any(p in ("..", ".") or p.startswith(".") for p in parts):
            return None
        file = os.path.join(self.folder, *parts)
        root = os.path.realpath(self.folder)
        real = os.path.realpath(file)
        if os.path.commonpath([root, real]) != root or not os.path.isfile(real):
            return None
        extension = os.path.splitext(real)[1]
        if extension not in TYPES or (extension == ".json" and parts != ["page_files.json"]):
            return None  # the build's own files (CMakeCache.txt, compile_commands.json ...)
        return real

    def answer(self, send_body):
        url_path = urllib.parse.urlsplit(self.path).path
        file = self.file_for(url_path)
        if file is None:
            self.send_error(404, "Not Found")
            return
        accepted = accepted_encodings(self.headers.get("Accept-Encoding"))
        sent, encoding = file, None
        for name, suffix in ENCODINGS:
            if name in accepted and os.path.isfile(file + suffix):
                sent, encoding = file + suffix, name
                break
        stat = os.stat(sent)
        etag = '"%x-%x%s"' % (stat.st_size, stat.st_mtime_ns, "-" + encoding if encoding else "")
        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.send_caching_headers(etag, stat)
            self.end_headers()
            return
        self.send_response(200)
        extension = os.path.splitext(file)[1]
        self.send_header("Content-Type", TYPES.get(extension, "application/octet-stream"))
        self.send_header("Content-Length", str(stat.st_size))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_caching_headers(etag, stat)
        self.end_headers()
        if send_body:
            with open(sent, "rb") as body:
                while chunk := body.read(1 << 16):
                    self.wfile.write(chunk)

    def send_caching_headers(self, etag, stat):
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("X-Content-Type-Options", "nosniff")

    def log_message(self, format, *args):
        sys.stderr.write("%s %s\n" % (self.log_date_time_string(), format % args))


def main():
    parser = argparse.ArgumentParser(description="Serves the page folder on 127.0.0.1.")
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8080)
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.folder, "index.html")):
        sys.exit("serve_page.py: %s holds no index.html" % options.folder)
    PageHandler.folder = os.path.realpath(options.folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", options.port), PageHandler)
    print("serving %s on http://127.0.0.1:%d/ (Ctrl+C ends it)" % (options.folder, server.server_port),
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

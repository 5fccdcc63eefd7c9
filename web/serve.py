#!/usr/bin/env python3
"""Serves the deploy folder on 127.0.0.1 with the headers a host should send:

- a file's .br or .gz form when the browser takes it (Content-Encoding, Vary: Accept-Encoding);
- Content-Type application/wasm for the program (browsers compile it while it arrives);
- Cache-Control: no-cache (the page checks every file against its build's hashes and the
  service worker keeps them; a revalidation of an unchanged file is a 304);
- the content security policy the page plays under.

   serve.py FOLDER PORT
"""
import http.server
import os
import sys

CSP = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; connect-src *; " \
      "img-src 'self' data: blob:; style-src 'self'; media-src 'self' blob: data:; " \
      "worker-src 'self'; object-src 'none'; base-uri 'self'"


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript',
                      '.webmanifest': 'application/manifest+json', '.data': 'application/octet-stream',
                      '.json': 'application/json'}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        self.encoding = None
        accepts = self.headers.get('Accept-Encoding', '')
        for enc, ext in (('br', '.br'), ('gzip', '.gz')):
            if enc in accepts and os.path.isfile(path + ext):
                self.encoding, self.encoded = enc, path + ext
                break
        if self.encoding:
            self.original = path
            self.path_override = self.encoded
        return super().send_head()

    def translate_path(self, path):
        override = getattr(self, 'path_override', None)
        if override:
            self.path_override = None
            return override
        return super().translate_path(path)

    def guess_type(self, path):
        if getattr(self, 'encoding', None) and path == self.encoded:
            path = self.original
        return super().guess_type(path)

    def end_headers(self):
        if getattr(self, 'encoding', None):
            self.send_header('Content-Encoding', self.encoding)
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Cache-Control', 'no-cache')
        self.send_header('Content-Security-Policy', CSP)
        super().end_headers()


if __name__ == '__main__':
    folder, port = sys.argv[1], int(sys.argv[2])
    handler = lambda *a, **k: Handler(*a, directory=folder, **k)  # noqa: E731
    http.server.ThreadingHTTPServer(('127.0.0.1', port), handler).serve_forever()

#!/usr/bin/env python3
"""A stand-in update server on 127.0.0.1, on a free port it picks itself.

    update_server.py <fixture folder> <port file>

Serves the fixture folder as python3 -m http.server does, and three
answers of its own under their prefixes, whatever follows them:
  /status404/...  a "404 Not Found" page, status 404
  /huge/...       1 MiB of digits, status 200
  /redirect/<n>/...  a redirect to /redirect/<n-1>/..., then the fixture file
The chosen port is written to the port file once the server listens.
"""
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        parts = self.path.split("/")
        if self.path.startswith("/status404/"):
            return self.answer(404, b"404 Not Found\n")
        if self.path.startswith("/huge/"):
            return self.answer(200, b"9" * (1 << 20))
        if self.path.startswith("/redirect/") and len(parts) > 3:
            hops = int(parts[2])
            rest = "/".join(parts[3:])
            target = "/redirect/%d/%s" % (hops - 1, rest) if hops > 1 else "/" + rest
            return self.answer(302, b"", [("Location", target)])
        return super().do_GET()


def main():
    folder, port_file = sys.argv[1], sys.argv[2]
    handler = functools.partial(Handler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    temporary = port_file + ".part"
    with open(temporary, "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(temporary, port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()

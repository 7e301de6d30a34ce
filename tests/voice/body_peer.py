#!/usr/bin/python3
"""body_peer.py FILE TYPE [HELD]: answers every GET on 127.0.0.1 with the
bytes of FILE (read once, at start) under the Content-Type TYPE and a
Content-Length. Prints "PORT n" once listening, then the path of every GET on
a line of its own. For the sound tests, whose bodies are too large for a
query to carry.

With HELD, a GET whose path begins with HELD is read and never answered: its
line is held open until a GET of /release, which closes every held line and,
from then on, each new one as soon as its path is printed.
"""
import http.server
import sys
import threading

with open(sys.argv[1], "rb") as f:
    BODY = f.read()
TYPE = sys.argv[2]
HELD = sys.argv[3] if len(sys.argv) > 3 else None
released = threading.Event()
printing = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        # One write a line: answers run side by side.
        with printing:
            sys.stdout.write(self.path + "\n")
            sys.stdout.flush()
        if self.path == "/release":
            released.set()
        elif HELD is not None and self.path.startswith(HELD):
            released.wait()
            self.close_connection = True
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPE)
        self.send_header("Content-Length", str(len(BODY)))
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            self.wfile.write(BODY)
        except OSError:
            pass

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()

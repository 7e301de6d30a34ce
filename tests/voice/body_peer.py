#!/usr/bin/python3
"""body_peer.py FILE TYPE: answers every GET on 127.0.0.1 with the bytes of
FILE (read once, at start) under the Content-Type TYPE and a Content-Length.
Prints "PORT n" once listening, then the path of every GET on a line of its
own. For the sound tests, whose bodies are too large for a query to carry.
"""
import http.server
import sys

with open(sys.argv[1], "rb") as f:
    BODY = f.read()
TYPE = sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        print(self.path, flush=True)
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

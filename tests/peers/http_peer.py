#!/usr/bin/python3
"""http_peer.py [--tls CERT KEY]: a scriptable HTTP/1.1 server on loopback for
the HTTP client's tests. Prints "PORT n" (plain, 127.0.0.1), "TLSPORT n" (TLS,
127.0.0.1, with --tls), "PORT6 n" (plain, ::1, when the machine has it), then
"READY". Every answer ends by closing the connection. What it answers is
chosen by the path and its query:

  /echo                      200 (206 when asked for a range), the request
                             head as the body
  /file?size=N[&chunked=1][&norange=1][&type=T]
                             N bytes (byte i is i % 251); a Range header is
                             answered with 206 unless norange is given
  /redirect?n=K[&abs=1]      302 to n=K-1 (a path, or a whole http address
                             with abs) until n=0, which answers "arrived"
  /status?code=C[&loc=L]     status C, empty body, Location L when given
  /length?promise=P&send=S   Content-Length P, then S bytes, then close
  /unknown?send=S[&stall=T]  no length; S bytes, waits T seconds, closes
  /chunked?sizes=a,b,..[&ext=1][&split=1][&cut=1][&length=L]
                             chunked body of those sizes (hexadecimal size
                             lines, extensions with ext, each piece sent on
                             its own after a pause with split, the last chunk
                             left out with cut, a wrong Content-Length L too)
  /headless?send=S           S bytes that never end a head
  /headlines?kib=K[&end=1]   a 200 head of K header lines of 1 KiB each;
                             with end, the blank line and the body "ok",
                             without it, more lines until the client leaves
  /silent                    nothing at all until the client leaves
  /trickle?promise=P[&every=S]
                             Content-Length P, then one byte every S seconds
                             (0.02 unless told) until the client leaves
  /trickle_head?every=S      its status line, then one byte of header every
                             S seconds until the client leaves
  /hold?group=G&promise=P    Content-Length P and the first 1024 bytes, then
                             one byte every half second, so the client never
                             stalls, until /release?group=G; then close
  /release?group=G           lets every held answer of group G close;
                             answers "released"
  /endless?mib=M             no length; M MiB of zero bytes, then close
  /raw?hex=H                 exactly the bytes H (hexadecimal), then close
"""
import os, socket, ssl, sys, threading, time, urllib.parse

PATTERN = bytes(range(251))
_pattern_cache = {}
_groups = {}
_groups_lock = threading.Lock()


def group(name):
    with _groups_lock:
        return _groups.setdefault(name, threading.Event())


def wait_until_gone(conn):
    """Returns once the client has closed its end."""
    try:
        while conn.recv(65536):
            pass
    except (OSError, ssl.SSLError):
        pass


def pattern(size):
    data = _pattern_cache.get(size)
    if data is None:
        data = (PATTERN * (size // 251 + 1))[:size]
        _pattern_cache[size] = data
    return data


def read_head(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        part = conn.recv(65536)
        if not part:
            return None
        data += part
        if len(data) > 65536:
            return None
    return data.split(b"\r\n\r\n", 1)[0] + b"\r\n\r\n"


def answer(conn, status, headers, body=b"", over=0):
    """The head, spread evenly over `over` seconds when given, then body."""
    lines = ["HTTP/1.1 %d X" % status] + ["%s: %s" % h for h in headers] + ["Connection: close", "", ""]
    head = "\r\n".join(lines).encode()
    if over > 0:
        for i in range(len(head)):
            conn.sendall(head[i:i + 1])
            time.sleep(over / len(head))
        head = b""
    conn.sendall(head + body)


def send_pieces(conn, pieces, split):
    for piece in pieces:
        if split:
            cuts = sorted({0, 1, len(piece) // 2, max(len(piece) - 1, 0), len(piece)})
            for a, b in zip(cuts, cuts[1:]):
                conn.sendall(piece[a:b])
                time.sleep(0.002)
        else:
            conn.sendall(piece)


def serve(conn, head, own_port):
    line = head.split(b"\r\n", 1)[0].decode("latin-1")
    target = line.split(" ")[1] if line.count(" ") >= 2 else "/"
    url = urllib.parse.urlsplit(target)
    q = {k: v[-1] for k, v in urllib.parse.parse_qs(url.query).items()}
    headers = {}
    for raw in head.decode("latin-1").split("\r\n")[1:]:
        if ":" in raw:
            k, v = raw.split(":", 1)
            headers[k.strip().lower()] = v.strip()
    path = url.path
    if path == "/echo":
        answer(conn, 206 if "range" in headers else 200, [("Content-Length", len(head)), ("Content-Type", "text/plain")], head)
    elif path == "/file":
        size = int(q.get("size", "0"))
        data = pattern(size)
        kind = q.get("type", "application/octet-stream")
        rng = headers.get("range")
        if rng and "norange" not in q and rng.startswith("bytes="):
            first, last = rng[6:].split("-")
            first, last = int(first), min(int(last), size - 1)
            part = memoryview(data)[first:last + 1]
            answer(conn, 206, [("Content-Length", len(part)), ("Content-Type", kind),
                               ("Content-Range", "bytes %d-%d/%d" % (first, last, size))])
            conn.sendall(part)
        elif "chunked" in q:
            answer(conn, 200, [("Transfer-Encoding", "chunked"), ("Content-Type", kind)])
            view = memoryview(data)
            for i in range(0, size, 100000):
                piece = view[i:i + 100000]
                conn.sendall(b"%x\r\n" % len(piece))
                conn.sendall(piece)
                conn.sendall(b"\r\n")
            conn.sendall(b"0\r\n\r\n")
        else:
            answer(conn, 200, [("Content-Length", size), ("Content-Type", kind)])
            conn.sendall(memoryview(data))
    elif path == "/redirect":
        n = int(q.get("n", "0"))
        if n <= 0:
            answer(conn, 200, [("Content-Length", 7), ("Content-Type", "text/plain")], b"arrived")
        else:
            nxt = "/redirect?n=%d" % (n - 1) + ("&abs=1" if "abs" in q else "")
            if "abs" in q:
                nxt = "http://127.0.0.1:%d%s" % (own_port, nxt)
            answer(conn, 302, [("Location", nxt), ("Content-Length", 0)])
    elif path == "/status":
        extra = [("Location", q["loc"])] if "loc" in q else []
        answer(conn, int(q.get("code", "200")), extra + [("Content-Length", 0)])
    elif path == "/length":
        answer(conn, 200, [("Content-Length", int(q["promise"]))], pattern(int(q["send"])))
    elif path == "/unknown":
        answer(conn, 200, [("Content-Type", "text/plain")], pattern(int(q.get("send", "0"))))
        time.sleep(float(q.get("stall", "0")))
    elif path == "/chunked":
        sizes = [int(s) for s in q.get("sizes", "").split(",") if s]
        extra = [("Content-Length", q["length"])] if "length" in q else []
        answer(conn, 200, [("Transfer-Encoding", "chunked")] + extra)
        pieces, offset = [], 0
        for n in sizes:
            pieces.append(b"%x%s\r\n" % (n, b";name=value" if "ext" in q else b""))
            pieces.append(pattern(offset + n)[offset:])
            pieces.append(b"\r\n")
            offset += n
        if "cut" not in q:
            pieces.append(b"0%s\r\n\r\n" % (b";last" if "ext" in q else b""))
        send_pieces(conn, pieces, "split" in q)
    elif path == "/endless":
        answer(conn, 200, [])
        block = bytes(1 << 20)
        for _ in range(int(q.get("mib", "0"))):
            conn.sendall(block)
    elif path == "/raw":
        conn.sendall(bytes.fromhex(q.get("hex", "")))
    elif path == "/headless":
        conn.sendall(b"HTTP/1.1 200 X\r\n" + b"a" * int(q.get("send", "0")))
    elif path == "/headlines":
        conn.sendall(b"HTTP/1.1 200 X\r\nContent-Length: 2\r\n")
        line = b"X-Line: " + b"h" * 1014 + b"\r\n"
        for _ in range(int(q.get("kib", "0"))):
            conn.sendall(line)
        if "end" in q:
            conn.sendall(b"\r\nok")
        else:
            while True:
                conn.sendall(line)
    elif path == "/silent":
        wait_until_gone(conn)
    elif path == "/trickle":
        answer(conn, 200, [("Content-Length", int(q["promise"]))])
        every = float(q.get("every", "0.02"))
        while True:
            conn.sendall(b"t")
            time.sleep(every)
    elif path == "/trickle_head":
        conn.sendall(b"HTTP/1.1 200 X\r\n")
        every = float(q.get("every", "1"))
        while True:
            time.sleep(every)
            conn.sendall(b"X")
    elif path == "/hold":
        answer(conn, 200, [("Content-Length", int(q["promise"]))], pattern(1024))
        released = group(q.get("group", ""))
        while not released.wait(0.5):
            conn.sendall(b"h")
    elif path == "/release":
        group(q.get("group", "")).set()
        answer(conn, 200, [("Content-Length", 8)], b"released")
    else:
        answer(conn, 404, [("Content-Length", 0)])


def handle(conn, context, own_port):
    try:
        if context:
            conn = context.wrap_socket(conn, server_side=True)
        head = read_head(conn)
        if head is not None:
            serve(conn, head, own_port)
    except (OSError, ssl.SSLError, ValueError):
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def listen(family, host, context):
    sock = socket.socket(family, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind((host, 0))
    sock.listen(64)
    port = sock.getsockname()[1]

    def loop():
        while True:
            conn, _ = sock.accept()
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=handle, args=(conn, context, port), daemon=True).start()

    threading.Thread(target=loop, daemon=True).start()
    return port


def main():
    args = sys.argv[1:]
    context = None
    if args[:1] == ["--tls"]:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args[1], args[2])
    print("PORT", listen(socket.AF_INET, "127.0.0.1", None), flush=True)
    if context:
        print("TLSPORT", listen(socket.AF_INET, "127.0.0.1", context), flush=True)
    try:
        print("PORT6", listen(socket.AF_INET6, "::1", None), flush=True)
    except OSError:
        pass
    print("READY", flush=True)
    # Ends when the test closes its end of the pipe or kills it.
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()

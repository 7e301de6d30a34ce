#!/usr/bin/python3
"""maker_site.py --root DIR --cert CERT --key KEY [--rules FILE] [--log FILE]

A stand-in for the maker's site: HTTPS on 127.0.0.1 (a port of the kernel's
choosing, printed as "PORT n"), serving the files under DIR by their URL
path, percent-decoded; a path that climbs out of DIR is 404. Trust the
certificate's CA (tests/peers/make_certs.sh) through SSL_CERT_FILE.

A request with one "Range: bytes=A-B" (or "bytes=A-") gets 206 with those
bytes and Content-Range; a range that starts past the end gets 416; anything
else gets the whole file with 200. Every answer closes its connection.

Each request is logged, flushed at once, as one line "GET <target> <range>",
with the target as it arrived (before decoding) and the Range header's value
or "-", to FILE (standard error without --log).

The rules FILE, read afresh for every request, is a JSON object from a
decoded path (such as "/releases/manifest.json") to what that path does
instead of being served plainly; members may be combined:
  {"status": 404}          that status, with an empty body
  {"redirect": "URL"}      302 to URL
  {"corrupt": true}        the right length, every byte inverted
  {"close_after": N}       the connection closes after N bytes of body
  {"rate": B}              at most B bytes of body a second
  {"pause_at": N}          after N bytes of body, logs "PAUSE <path>" and
                           sends nothing more until the site is ended
  {"no_length": true}      no Content-Length: the body ends as the
                           connection closes
  {"endless": true}        no Content-Length, and the file's bytes again
                           and again until the client goes away
  {"trickle": S}           its status line, then one byte of header every S
                           seconds until the client goes away
  {"redirects": N}         302 to the same path with "?hop=K" for hops 1 to
                           N, counted by that query; hop N is served
  {"head_over": S}         every head of the path, 302s included, spread
                           evenly over S seconds
  {"body_over": S}         the body spread evenly over S seconds
The member "*" holds rules for every path, under a path's own. Its
{"handshake_after": S} waits S seconds after each connection is accepted
before the TLS handshake, which comes before any path is known.
"""
import argparse, json, os, re, socket, ssl, sys, threading, time, urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from http_peer import answer, read_head

BLOCK = 1 << 20
INVERTED = bytes(255 - b for b in range(256))
log_lock = threading.Lock()


def log(args, line):
    with log_lock:
        if args.log:
            with open(args.log, "a") as f:
                f.write(line + "\n")
        else:
            sys.stderr.write(line + "\n")
            sys.stderr.flush()


def rules_for(args, path):
    if not args.rules:
        return {}
    try:
        with open(args.rules) as f:
            rules = json.load(f)
    except (OSError, ValueError):
        return {}
    every, own = rules.get("*", {}), rules.get(path, {})
    rule = dict(every) if isinstance(every, dict) else {}
    if isinstance(own, dict):
        rule.update(own)
    return rule


def send_body(conn, args, path, f, length, rule):
    rate = rule.get("rate")
    if not rate and rule.get("body_over") and length > 0:
        rate = length / float(rule["body_over"])
    close_after = rule.get("close_after")
    pause_at = rule.get("pause_at")
    sent, started = 0, time.monotonic()
    while sent < length:
        want = min(BLOCK, length - sent)
        if rate:
            want = min(want, max(1, int(rate // 20)))
        for limit in (close_after, pause_at):
            if limit is not None and sent < limit:
                want = min(want, limit - sent)
        if close_after is not None and sent >= close_after:
            return
        if pause_at is not None and sent >= pause_at:
            log(args, "PAUSE %s" % path)
            threading.Event().wait()
        block = f.read(want)
        if not block:
            return
        if rule.get("corrupt"):
            block = block.translate(INVERTED)
        conn.sendall(block)
        sent += len(block)
        if rate:
            ahead = sent / rate - (time.monotonic() - started)
            if ahead > 0:
                time.sleep(ahead)


def serve(conn, args):
    head = read_head(conn)
    if head is None:
        return
    head = head.decode("latin-1")
    request = head.split("\r\n", 1)[0].split(" ")
    target = request[1] if len(request) >= 3 else "/"
    headers = {}
    for raw in head.split("\r\n")[1:]:
        if ":" in raw:
            k, v = raw.split(":", 1)
            headers[k.strip().lower()] = v.strip()
    wanted = headers.get("range")
    log(args, "GET %s %s" % (target, wanted or "-"))
    split = urllib.parse.urlsplit(target)
    path = urllib.parse.unquote(split.path)
    rule = rules_for(args, path)
    over = float(rule.get("head_over", 0))
    if "trickle" in rule:
        conn.sendall(b"HTTP/1.1 200 X\r\n")
        while True:
            time.sleep(float(rule["trickle"]))
            conn.sendall(b"X")
    hop = int(urllib.parse.parse_qs(split.query).get("hop", ["0"])[-1])
    if hop < int(rule.get("redirects", 0)):
        answer(conn, 302, [("Location", "%s?hop=%d" % (split.path, hop + 1)), ("Content-Length", 0)], over=over)
        return
    if "status" in rule:
        answer(conn, int(rule["status"]), [("Content-Length", 0)], over=over)
        return
    if "redirect" in rule:
        answer(conn, 302, [("Location", rule["redirect"]), ("Content-Length", 0)], over=over)
        return
    root = os.path.realpath(args.root)
    full = os.path.realpath(os.path.join(root, path.lstrip("/")))
    if not full.startswith(root + os.sep) or not os.path.isfile(full):
        answer(conn, 404, [("Content-Length", 0)], over=over)
        return
    with open(full, "rb") as f:
        size = os.fstat(f.fileno()).st_size
        first, last, status = 0, size - 1, 200
        m = re.fullmatch(r"bytes=(\d+)-(\d*)", wanted or "")
        if m:
            first = int(m.group(1))
            last = min(int(m.group(2)), size - 1) if m.group(2) else size - 1
            if first >= size or first > last:
                answer(conn, 416, [("Content-Range", "bytes */%d" % size), ("Content-Length", 0)], over=over)
                return
            status = 206
        length = last - first + 1
        headers = [("Content-Type", "application/octet-stream")]
        if status == 206:
            headers.append(("Content-Range", "bytes %d-%d/%d" % (first, last, size)))
        if not rule.get("no_length") and not rule.get("endless"):
            headers.insert(0, ("Content-Length", length))
        answer(conn, status, headers, over=over)
        while True:
            f.seek(first)
            send_body(conn, args, path, f, length, rule)
            # An empty file would never send a byte: a client that stops
            # taking could not end it.
            if not rule.get("endless") or length == 0:
                break


def handle(conn, context, args):
    try:
        late = float(rules_for(args, "*").get("handshake_after", 0))
        if late > 0:
            time.sleep(late)
        conn = context.wrap_socket(conn, server_side=True)
        serve(conn, args)
    except (OSError, ssl.SSLError, ValueError):
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--rules")
    parser.add_argument("--log")
    args = parser.parse_args()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", 0))
    sock.listen(64)
    print("PORT", sock.getsockname()[1], flush=True)
    while True:
        conn, _ = sock.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        threading.Thread(target=handle, args=(conn, context, args), daemon=True).start()


main()

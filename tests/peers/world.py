#!/usr/bin/python3
"""A loopback world for the line tests, on 127.0.0.1 (or the loopback address
given by --host) with a kernel-chosen port.

world.py [--host ADDRESS] [--tls CERT KEY] standard
    A WebSocket world made with the websockets package. What it does depends
    on the request path:
      /echo             sends "welcome", then echoes every message
      /close/CODE       sends "bye", then closes with CODE
      /ping/TEXT        pings with TEXT, waits for the matching pong, sends "pong TEXT"
      /fragments        sends "Hello world" as three fragments
      /binary/N         sends N bytes (i % 251), then "done"
      /text/N           sends a text of N letters "a".."z" repeating
      /large/N/K        sends N texts of K KiB ("L", the index in 6 digits,
                        dots), then closes with 1000
      /many/N           sends N texts of 100 bytes ("m", the index in 6 digits,
                        dots), then closes with 1000
      /http200          answers HTTP 200 with a web page instead of upgrading

world.py [--host ADDRESS] [--tls CERT KEY] raw 'JSON'
    Plays a script of steps on every connection, byte by byte as told. Bytes
    the steps make are gathered and written by the next "flush" (and before
    any step that waits). Steps are objects with "op":
      read_request               reads the request head; logs {"request": head}
      answer [status] [header]   a 101 answer; header is the accept line, with
                                 {accept} replaced by the right value
      send text|hex              raw bytes
      frame [fin] [opcode] [text|hex|size] [mask] [len64 [declared]] [rsv] [repeat]
      flush [drip]               writes gathered bytes; drip: one byte at a time
      read_frames count          logs each client frame as {"frame": {...}}
      read_until_close           logs frames until a close frame or the end
      batches count per size    count times: per text frames of size bytes, then
                                 waits for one client frame (the go-ahead)
      sleep seconds
      wait_for_file path text [seconds]
                                 waits (at most seconds, 240 unless told) until
                                 the file holds text; with seconds given, logs
                                 {"file_held": true|false}
      close_tcp                  drops the connection without a close frame
      stall                      says nothing until the peer goes away

Prints "PORT n" once listening, then one JSON object per line for what it saw.
"""
import asyncio
import base64
import hashlib
import http
import json
import os
import ssl
import struct
import sys
import time

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def log(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def accept_for(key):
    return base64.b64encode(hashlib.sha1((key + GUID).encode()).digest()).decode()


def payload_of(step):
    if "text" in step:
        return step["text"].encode()
    if "hex" in step:
        return bytes.fromhex(step["hex"])
    if "size" in step:
        n = step["size"]
        return (bytes(range(251)) * (n // 251 + 1))[:n]
    return b""


def encode_frame(step):
    payload = payload_of(step)
    fin = 0x80 if step.get("fin", 1) else 0
    first = fin | (step.get("opcode", 1) & 0x0F) | (step.get("rsv", 0) << 4)
    mask = 0x80 if step.get("mask") else 0
    n = len(payload)
    if step.get("len64"):
        head = bytes([first, mask | 127]) + struct.pack(">Q", step.get("declared", n))
    elif n <= 125:
        head = bytes([first, mask | n])
    elif n <= 65535:
        head = bytes([first, mask | 126]) + struct.pack(">H", n)
    else:
        head = bytes([first, mask | 127]) + struct.pack(">Q", n)
    if mask:
        key = os.urandom(4)
        payload = bytes(b ^ key[i % 4] for i, b in enumerate(payload))
        head += key
    return head + payload


async def read_frame(reader):
    b0, b1 = await reader.readexactly(2)
    n = b1 & 0x7F
    if n == 126:
        n = struct.unpack(">H", await reader.readexactly(2))[0]
    elif n == 127:
        n = struct.unpack(">Q", await reader.readexactly(8))[0]
    masked = bool(b1 & 0x80)
    key = await reader.readexactly(4) if masked else b"\0\0\0\0"
    data = await reader.readexactly(n)
    data = bytes(b ^ key[i % 4] for i, b in enumerate(data))
    frame = {"fin": bool(b0 & 0x80), "rsv": (b0 >> 4) & 7, "opcode": b0 & 0x0F,
             "masked": masked, "hex": data.hex()}
    log({"frame": frame})
    return frame


async def play(script, reader, writer):
    pending = bytearray()
    key = ""

    async def flush(drip=False):
        nonlocal pending
        if drip:
            for b in pending:
                writer.write(bytes([b]))
                await writer.drain()
                await asyncio.sleep(0.001)
        elif pending:
            writer.write(bytes(pending))
            await writer.drain()
        pending = bytearray()

    try:
        for step in script:
            op = step["op"]
            if op == "read_request":
                head = (await reader.readuntil(b"\r\n\r\n")).decode("latin-1")
                log({"request": head})
                for line in head.split("\r\n"):
                    if line.lower().startswith("sec-websocket-key:"):
                        key = line.split(":", 1)[1].strip()
            elif op == "answer":
                header = step.get("header", "Sec-WebSocket-Accept: {accept}").replace("{accept}", accept_for(key))
                status = step.get("status", "101 Switching Protocols")
                pending += ("HTTP/1.1 %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n%s\r\n\r\n"
                            % (status, header)).encode("latin-1")
            elif op == "send":
                pending += payload_of(step)
            elif op == "frame":
                pending += encode_frame(step) * step.get("repeat", 1)
            elif op == "flush":
                await flush(step.get("drip", False))
            elif op == "read_frames":
                await flush()
                for _ in range(step["count"]):
                    await read_frame(reader)
            elif op == "read_until_close":
                await flush()
                while (await read_frame(reader))["opcode"] != 8:
                    pass
            elif op == "sleep":
                await flush()
                await asyncio.sleep(step["seconds"])
            elif op == "batches":
                await flush()
                batch = encode_frame({"size": step["size"]}) * step["per"]
                for _ in range(step["count"]):
                    writer.write(batch)
                    await writer.drain()
                    b0, b1 = await reader.readexactly(2)
                    await reader.readexactly((b1 & 0x7F) + (4 if b1 & 0x80 else 0))
            elif op == "wait_for_file":
                await flush()
                held = False
                end = time.monotonic() + step.get("seconds", 240)
                while not held and time.monotonic() < end:
                    try:
                        with open(step["path"], encoding="utf-8", errors="replace") as f:
                            held = step["text"] in f.read()
                    except OSError:
                        pass
                    if not held:
                        await asyncio.sleep(0.1)
                if "seconds" in step:
                    log({"file_held": held})
            elif op == "close_tcp":
                await flush()
                break
            elif op == "stall":
                await flush()
                await reader.read()
        await flush()
    except (asyncio.IncompleteReadError, ConnectionError) as e:
        log({"eof": type(e).__name__})
    except asyncio.LimitOverrunError:
        log({"eof": "request too long"})
    finally:
        writer.close()


async def standard(ws, path):
    parts = path.strip("/").split("/")
    what, arg = parts[0], (parts[1] if len(parts) > 1 else "")
    if what == "echo":
        await ws.send("welcome")
        async for message in ws:
            log({"echo": len(message)})
            await ws.send(message)
    elif what == "close":
        await ws.send("bye")
        await ws.close(int(arg), "")
    elif what == "ping":
        waiter = await ws.ping(arg.encode())
        await asyncio.wait_for(waiter, 5)
        await ws.send("pong " + arg)
        await ws.wait_closed()
    elif what == "fragments":
        await ws.send(iter(["Hel", "lo ", "world"]))
        await ws.wait_closed()
    elif what == "binary":
        await ws.send(payload_of({"size": int(arg)}))
        await ws.send("done")
        await ws.wait_closed()
    elif what == "text":
        await ws.send("".join(chr(97 + i % 26) for i in range(int(arg))))
        await ws.wait_closed()
    elif what == "large":
        size = int(parts[2]) * 1024
        for i in range(int(arg)):
            await ws.send(("L%06d" % i).ljust(size, "."))
        await ws.close(1000, "")
    elif what == "many":
        for i in range(int(arg)):
            await ws.send(("m%06d" % i).ljust(100, "."))
        await ws.close(1000, "")


async def refuse_http(path, headers):
    if path == "/http200":
        body = b"<html><body>Hello</body></html>"
        return http.HTTPStatus.OK, [("Content-Type", "text/html"), ("Content-Length", str(len(body)))], body
    return None


async def main():
    args = sys.argv[1:]
    host = "127.0.0.1"
    if args and args[0] == "--host":
        host = args[1]
        args = args[2:]
    context = None
    if args and args[0] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args[1], args[2])
        args = args[3:]
    mode = args[0]
    if mode == "standard":
        import websockets
        async with websockets.serve(standard, host, 0, ssl=context, process_request=refuse_http,
                                    max_size=None, ping_interval=None) as server:
            log_port(server.sockets[0].getsockname()[1])
            await asyncio.Future()
    else:
        script = json.loads(args[1])
        server = await asyncio.start_server(lambda r, w: play(script, r, w), host, 0, ssl=context,
                                            limit=1 << 16)
        log_port(server.sockets[0].getsockname()[1])
        async with server:
            await server.serve_forever()


def log_port(port):
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()


try:
    asyncio.run(main())
except KeyboardInterrupt:
    pass

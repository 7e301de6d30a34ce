"""GIF search for the scripted world: "api/gifs" pages and "api/img" stills
under any folder of the world's address (the program asks beside its line's
path, e.g. /play/api/gifs for /play/ws). No GIF service is reached: the
replies are made here.

    api/gifs?q=Q&offset=N   a page of results chosen by the words of Q:
        (empty) or other    trending: 24, 24, then 10 results (58 in all)
        nothing             {"results": []}
        nokey | slow | odd  {"error": "nokey"}, "slow", or "teapot"
        broken              a body that is not JSON
        fail                503 Service Unavailable
        later_nokey         24 results, then {"error": "nokey"}
        sizes               results with "w"/"h" missing, negative, zero,
                            a text, 1e300 and 1e-300, one without "url", one
                            without "still"
        slowstills          30 results whose stills each take 0.4 s
        screens             stills of screens 1024 x 1024, 1025 x 8,
                            2000 x 2000, one the world has not (404) and
                            one that is no GIF
        heavy               stills of a 1024 x 1024 screen padded with a
                            comment to 3 MiB and to 5 MiB
    api/img?u=STILL         the still as a GIF file: a small picture in the
                            proportions the result gave, or the screen the
                            still's address names (.../screen/W/H.gif)
    api/gifs/stats          {"requests": n, "in_flight": n, "max_in_flight": n,
                            "searches": [query strings in order],
                            "stills": [addresses asked, in order]};
                            ?reset=1 starts the counts again (the stills in
                            flight stay counted)

Every result's "url" is https://gifs.example/g/Q/N and its "still"
https://gifs.example/s/Q/N.gif?w=W&h=H (or as above).
"""
import asyncio
import json
import urllib.parse

STATS = {"requests": 0, "in_flight": 0, "max_in_flight": 0, "searches": [], "stills": []}
PALETTE = [(0x6F, 0xCF, 0x9C), (0xD4, 0xAA, 0x55), (0x0B, 0x1F, 0x15), (0xE9, 0xE5, 0xD8)]


def gif_bytes(screen_w, screen_h, w, h, pixel, padding=0):
    """A GIF89a whose one image of w x h at 0, 0 takes its colour indices
    from pixel(x, y), after a comment of padding bytes. Codes stay 3 bits: a
    clear code every two pixels keeps the LZW table from growing."""
    out = bytearray(b"GIF89a")
    out += screen_w.to_bytes(2, "little") + screen_h.to_bytes(2, "little") + bytes([0x81, 0, 0])
    for r, g, b in PALETTE:
        out += bytes([r, g, b])
    if padding:
        out += b"\x21\xfe" + (b"\xff" + b"c" * 255) * (padding // 256) + b"\x00"
    out += b"\x2c" + bytes(4) + w.to_bytes(2, "little") + h.to_bytes(2, "little") + b"\x00\x02"
    codes = []
    pixels = [pixel(x, y) for y in range(h) for x in range(w)]
    for i in range(0, len(pixels), 2):
        codes.append(4)
        codes.extend(pixels[i:i + 2])
    codes.append(5)
    data, bits, nbits = bytearray(), 0, 0
    for code in codes:
        bits |= code << nbits
        nbits += 3
        while nbits >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        data.append(bits & 0xFF)
    for i in range(0, len(data), 255):
        block = data[i:i + 255]
        out += bytes([len(block)]) + block
    out += b"\x00\x3b"
    return bytes(out)


def result(query, n, w=200, h=200, still=None):
    q = urllib.parse.quote(query or "trending")
    return {"title": "GIF %d" % n, "url": "https://gifs.example/g/%s/%d" % (q, n),
            "still": still if still is not None else "https://gifs.example/s/%s/%d.gif?%s" % (
                q, n, urllib.parse.urlencode({"w": w, "h": h})),
            "w": w, "h": h}


def page(query, offset):
    words = query.split()
    word = words[0] if words else ""
    if word == "nothing":
        return {"results": []}
    if word in ("nokey", "slow"):
        return {"error": word}
    if word == "odd":
        return {"error": "teapot"}
    if word == "later_nokey":
        return {"results": [result(query, i) for i in range(24)]} if offset == 0 else {"error": "nokey"}
    if word == "sizes":
        bare = result(query, 0)
        del bare["w"], bare["h"]
        text = dict(result(query, 3), w="wide")
        no_url = result(query, 5)
        del no_url["url"]
        no_still = result(query, 6)
        del no_still["still"]
        return {"results": [bare, result(query, 1, -5, 0), result(query, 2, 0, 300), text,
                            result(query, 4, 1e300, 1e300), no_url, no_still, result(query, 7, 1e-300, 1e300)]}
    if word == "slowstills":
        return {"results": [result(query, offset + i, 200, 100 + 10 * i) for i in range(min(24, 30 - offset))]}
    if word == "heavy":
        return {"results": [result(query, 0, still="https://gifs.example/heavy/3.gif"),
                            result(query, 1, still="https://gifs.example/heavy/5.gif")]}
    if word == "screens":
        base = "https://gifs.example/screen/"
        return {"results": [result(query, 0, still=base + "1024/1024.gif"), result(query, 1, still=base + "1025/8.gif"),
                            result(query, 2, still=base + "2000/2000.gif"),
                            result(query, 3, still="https://gifs.example/gone.gif"),
                            result(query, 4, still="https://gifs.example/text.gif")]}
    count = 24 if offset < 48 else 10 if offset == 48 else 0
    heights = [200, 400, 100, 260, 150, 320]
    return {"results": [result(query, offset + i, 200, heights[(offset + i) % 6]) for i in range(count)]}


def answer(status, body, kind="application/json"):
    data = body if isinstance(body, bytes) else json.dumps(body).encode()
    return status, [("Content-Type", kind), ("Cache-Control", "no-store")], data


def still(address):
    split = urllib.parse.urlsplit(address)
    parts = split.path.strip("/").split("/")
    if split.netloc != "gifs.example":
        return None
    if parts[0] == "screen" and len(parts) == 3:
        return gif_bytes(int(parts[1]), int(parts[2].split(".")[0]), 1, 1, lambda x, y: 1)
    if parts[0] == "heavy" and len(parts) == 2:
        return gif_bytes(1024, 1024, 1, 1, lambda x, y: 1, int(parts[1].split(".")[0]) << 20)
    if parts[0] == "text.gif":
        return b"<html>not a picture</html>"
    if parts[0] != "s":
        return None
    size = {k: v[-1] for k, v in urllib.parse.parse_qs(split.query).items()}
    def side(name):
        try:
            v = float(size.get(name, 200))
        except ValueError:
            return 200.0
        return v if 1e-6 < v < 1e6 else 200.0
    w, h = side("w"), side("h")
    sw = 40
    sh = max(1, min(120, int(round(sw * h / w))))
    n = int(parts[-1].split(".")[0]) if parts[-1].split(".")[0].isdigit() else 0
    return gif_bytes(sw, sh, sw, sh, lambda x, y: (x // 8 + y // 8 + n) % 4)


async def on_http(path, query):
    if path.endswith("/api/gifs/stats"):
        if query.get("reset"):
            # Stills still on their way stay counted in flight.
            STATS.update(requests=0, max_in_flight=STATS["in_flight"], searches=[], stills=[])
        return answer(200, STATS)
    if path.endswith("/api/gifs"):
        q = query.get("q", "")
        STATS["searches"].append("q=%s&offset=%s" % (q, query.get("offset", "")))
        if q.split()[:1] == ["broken"]:
            return answer(200, b"{\"results\": [ not json")
        if q.split()[:1] == ["fail"]:
            return answer(503, b"Restarting\n", "text/plain")
        try:
            offset = int(query.get("offset", "0"))
        except ValueError:
            return answer(400, {"error": "down"})
        return answer(200, page(q, offset))
    if not path.endswith("/api/img"):
        return None
    address = query.get("u", "")
    STATS["requests"] += 1
    STATS["stills"].append(address)
    STATS["in_flight"] += 1
    STATS["max_in_flight"] = max(STATS["max_in_flight"], STATS["in_flight"])
    try:
        await asyncio.sleep(0.4 if "/slowstills/" in address else 0.02)
        body = still(address)
    finally:
        STATS["in_flight"] -= 1
    if body is None:
        return answer(404, b"No such still\n", "text/plain")
    return answer(200, body, "image/gif")

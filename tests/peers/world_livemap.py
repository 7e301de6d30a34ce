"""The live map's HTTP paths, under any folder of this world's address (the
program asks beside its line's path, e.g. /play/api/map for /play/ws):

    api/map          the world description: two zones, a grassland with
                     heights, places, a lake and a block tile, and a "dg_"
                     cave of two levels with depth rows (livemap/map.json)
    api/map/live     players, creatures (the grey wolf walks one unit east
                     with every reply, so each reply can be told apart), a
                     world monster, an event, sky and weather (livemap/live.json)
    bestiary.json    the bestiary (livemap/bestiary.json)
    api/map/area     ?zone=ID&z=0&x=X&y=Y&h=1: a 4 by 3 piece of a known zone
                     with a height per cell at origin X, Y; 404 for others

Failures are scripted with a GET of <folder>/livemap/script, whose query
queues answers for the next requests of each path, in order:
    map=..., live=..., bestiary=..., area=...   comma-separated answers:
        503         a 503 Service Unavailable
        bad         a 200 whose body is not JSON
        stall:S     S seconds (default 3) of silence, then the usual answer
        pending     (map) the description with "blocks_pending": true
        bare        (live) an empty object
        odd         (live) players as an object, creatures as a text, a sky
                    without "sun_up", weather as a list, no "online"
        nohx        (area) the piece without heights
        many:N      (map) N small zones more, each placed in the world;
                    (live) N creatures more, wolves walking east
        pad:B       the usual answer with a text member "pad" of B bytes
        ok          the usual answer
Paths without queued answers get the usual one. The core records every
request with its path, query and time.
"""
import asyncio
import json
import os

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "livemap")
QUEUES = {"map": [], "live": [], "bestiary": [], "area": []}
LIVE_REPLIES = 0


def fixture(name):
    with open(os.path.join(FOLDER, name), encoding="utf-8") as f:
        return json.load(f)


def answer(body, status=200):
    data = body if isinstance(body, bytes) else json.dumps(body).encode()
    return status, [("Content-Type", "application/json"), ("Cache-Control", "no-store")], data


def many(kind, body, n):
    if kind == "map":
        for i in range(n):
            body["zones"].append({"id": "z%d" % i, "w": 8, "h": 8, "rows": [["gggg", "gggg"]]})
            body["world"]["places"].append({"id": "z%d" % i, "x": 40 + i % 300 * 10, "y": i // 300 * 10, "z": 0})
    elif kind == "live":
        for i in range(n):
            body["creatures"].append({"zone": "meadow", "z": 0, "x": 30 + i % 50, "y": i // 50 % 50,
                                      "name": "Wolf %d" % i, "id": "wolf", "way": "e", "level": 4, "hp": "18/18"})
    return body


def usual(kind, query, scripted):
    global LIVE_REPLIES
    if scripted.startswith("many:") or scripted.startswith("pad:"):
        word, number = scripted.split(":")
        plain = json.loads(usual(kind, query, "ok")[2])
        body = many(kind, plain, int(number)) if word == "many" else dict(plain, pad="x" * int(number))
        return answer(json.dumps(body, separators=(",", ":")).encode())
    if kind == "map":
        description = fixture("map.json")
        description["blocks_pending"] = scripted == "pending"
        return answer(description)
    if kind == "live" and scripted == "bare":
        return answer({})
    if kind == "live" and scripted == "odd":
        wren = fixture("live.json")["players"][0]
        return answer({"players": {"first": wren, "second": dict(wren, name="Ash", level="12")},
                       "creatures": "none", "sky": {"hour": 6, "moons": {"only": {"name": "Vell", "colour": "#abc"}}},
                       "weather": [{"k": "snow"}]})
    if kind == "live":
        LIVE_REPLIES += 1
        live = fixture("live.json")
        live["creatures"][0]["x"] += LIVE_REPLIES
        return answer(live)
    if kind == "bestiary":
        return answer(fixture("bestiary.json"))
    zones = [z["id"] for z in fixture("map.json")["zones"]]
    if query.get("zone") not in zones:
        return answer({"error": "no such zone"}, 404)
    try:
        x, y = int(query.get("x", "0")), int(query.get("y", "0"))
    except ValueError:
        return answer({"error": "bad origin"}, 400)
    piece = {"rows": ["gggg", "goog", "gg g"], "x": x, "y": y}
    if scripted != "nohx":
        piece["hx"] = [4, 4, 5, 6, 4, 1, 1, 6, 5, 5, 0, 7]
    return answer(piece)


def kind_of(path):
    for suffix, kind in (("/api/map/live", "live"), ("/api/map/area", "area"), ("/api/map", "map"),
                         ("/bestiary.json", "bestiary")):
        if path.endswith(suffix):
            return kind
    return None


async def on_http(path, query):
    if path.endswith("/livemap/script"):
        for kind, queue in QUEUES.items():
            if query.get(kind):
                queue.extend(query[kind].split(","))
        return answer({"queued": {k: list(v) for k, v in QUEUES.items()}})
    kind = kind_of(path)
    if not kind:
        return None
    scripted = QUEUES[kind].pop(0) if QUEUES[kind] else "ok"
    if scripted == "503":
        return 503, [("Content-Type", "text/plain"), ("Retry-After", "60")], b"Restarting\n"
    if scripted == "bad":
        return answer(b"{\"zones\": [ this is not JSON")
    if scripted.startswith("stall"):
        await asyncio.sleep(float(scripted.split(":")[1]) if ":" in scripted else 3.0)
    return usual(kind, query, scripted)

#!/usr/bin/python3
"""A scripted world on loopback: logs a character in from a small table of
accounts, answers "auth" the ways a world does, sends the player's sheet
family from fixtures and records every frame it receives. The fixtures are
written for one character (the stats fixture's "name"); the world sends them
naming the character it let in (the "name" of its auth reply) in that
character's place, on the stats, the party and every other message of theirs.

scripted_world.py [--port N] [--tls CERT KEY] [--accounts FILE] [--fixtures DIR]
                  [--record FILE] [--login] [--run PROGRAM ARGS...]

Prints "PORT n" once listening on 127.0.0.1 (port 0 lets the kernel choose),
then one JSON object per line for every frame received:
    {"time": seconds since start, "conn": n, "kind": "text"|"binary", "data": text or hex}
and {"time": .., "conn": n, "event": "open"|"closed", "path": ..} around each
connection, {"event": "entered"} once everything that follows a login was sent. --record also appends those lines to FILE.

Key bindings a player sends ({"t":"keys",...}) are kept for that character
and sent in place of the keys fixture at its next login while the world
runs; with --record they are also kept in the file beside the record named
as the record with ".keys.json" added, read again when a world starts with
that record, so they outlast the world too.

With --run, everything after it is a program to start once the world
listens, with "--world=" (this world) and "--name=Wren" added to its
arguments, so it opens on its login form with both filled in (the password
is "wren"); --login adds "--login=Wren:wren" as well, and the program logs in
at once. The world stops when the program ends and passes on its exit code.
That is how a new user sees a session without a real world. The environment
variable Y3D_WORLD_QUERY, when set, becomes the query of the address the
program is given (for example fight=3), so scripts/run reaches the same
behaviours as the tests. The address goes to standard error first, with the
folder its web paths (the live map's, for one) are served under.

A "cmd" message is echoed as a "text" line, except "burst N", which is
answered with N typical messages (text, stats, sheet, room, in turn). A
"fence" message is only written out like every other: tests send one to
know that all they sent before it has come.

How it behaves after a login is chosen by the request path's query:
    burst=N       after the fixtures, N "text" messages in one go
    after=drop    drop the TCP connection (no close frame) after the fixtures
    after=close   close with 1000 after the fixtures
    login=close   close with 1000 as soon as the login arrives, unanswered
    login=stall   never answer the login
    login=fence   answer the login only when a "fence" message follows it,
                  so that a test acts between the login and its answer
    keys=none     a "keys" message holding no bindings in place of the fixture
    view=binary   views are sent as binary view frames instead of "mini" texts
    view=stale    the first view asked for is a delta on a base the client
                  never had, so the client must ask again for a full view

    walk=none     no walk grid on entry: the client walks by commands
    walk=late     on entry only the first "me"; the "rooms" follow the first
                  empty "move"

A view request ({"t":"view"}) is answered with a full view of a small meadow
(ground letters and heights: grass, a sand path, a pond and a paved lane; a
stone hut of blocks, trees, a passer-by)
followed by a delta that re-grounds one cell and adds a block.

Walking: on entry the world sends "rooms", a walk grid of nine by nine cells
around the view's centre (floor, a slope, water, a ladder against a wall, a
drop of one level), and a "me" that places the body. Every "move" is answered
with a "me" acknowledging its last input; the world follows the body on flat
floor. The commands "push" and "push far" answer at once with a "me" whose body
lies a quarter cell or four cells further east (a correction), "hold" with a
"me" that stops the body ("still"), "zone" with the grid of another zone and a
new body, "others" with creature ("mobs_at") and player ("folk") positions.

Features beyond this core live in world_*.py modules beside this file, found
and loaded at start in name order. A module may define any of:
    async on_entry(ctx)                 after the entry fixtures of a login
    async on_message(ctx, kind, value)  a JSON message; True when it took it
    async on_command(ctx, said)         a "cmd" text; True when it took it
    on_http(path, query)                a plain HTTP GET on this port:
                                        (status, headers, body) or None
    dress_view(ctx, view)               changes a view (a full view or a
                                        delta, as a dict) before it is sent
ctx carries ws, conn, query (the path's query as a dict), walk, fixtures,
accounts, character (the name the world let in; the fixtures' before a
login), state (a dict for the modules' own per-connection state; "stats"
holds the last "stats" sent on the connection, as a dict),
send(obj), which sends a dict as JSON text and anything else as it is,
named(text), a fixture's text naming the character let in, and
enter(reply), which sends an ok auth reply and everything that follows an
entry (False when the query then ends the connection). HTTP requests no
module answers get 404; each is recorded as {"event": "http", "path": ..}.
"""
import base64
import glob
import http
import importlib
import inspect
import asyncio
import json
import os
import ssl
import sys
import time
import urllib.parse

import websockets

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "session", "fixtures")
START = time.monotonic()
RECORD = None
CONNECTIONS = 0
# The key bindings each character last sent: {name: "keys" message text}.
KEPT_KEYS = {}

# What a world sends on entry, in this order.
ENTRY_FIXTURES = ["stats", "sheet", "room", "clock", "party_view", "keys", "villager_chat", "text"]


def load_features():
    sys.path.insert(0, HERE)
    names = sorted(os.path.basename(p)[:-3] for p in glob.glob(os.path.join(HERE, "world_*.py")))
    return [importlib.import_module(name) for name in names]


FEATURES = load_features()


def fixture_character(fixtures):
    """The character the fixtures are written for: the stats fixture's name."""
    try:
        name = json.loads(fixtures.get("stats", "{}")).get("name")
    except (ValueError, AttributeError):
        return None
    return name if isinstance(name, str) and name else None


def renamed(value, old, new):
    """value with every string that is exactly old replaced by new."""
    if value == old:
        return new
    if isinstance(value, list):
        return [renamed(v, old, new) for v in value]
    if isinstance(value, dict):
        return {k: renamed(v, old, new) for k, v in value.items()}
    return value


class Context:
    def __init__(self, ws, conn, query, walk, fixtures, accounts):
        self.ws, self.conn, self.query, self.walk, self.fixtures = ws, conn, query, walk, fixtures
        self.accounts = accounts
        self.character = fixture_character(fixtures)
        self.state = {}
        self.enter = None
        self.entered = False  # a login let the character in

    async def send(self, message):
        text = json.dumps(message) if isinstance(message, dict) else message
        # What the player's sheet last said, for a module that changes a figure of it.
        if isinstance(text, str) and '"stats"' in text:
            try:
                value = json.loads(text)
            except ValueError:
                value = None
            if isinstance(value, dict) and value.get("t") == "stats":
                self.state["stats"] = value
        await self.ws.send(text)

    def named(self, text):
        """The fixture's text naming the character let in in place of the fixtures' own."""
        old = fixture_character(self.fixtures)
        if not old or not self.character or old == self.character or json.dumps(old) not in text:
            return text
        return json.dumps(renamed(json.loads(text), old, self.character), ensure_ascii=False, separators=(",", ":"))


async def run_all(hook, *args):
    for feature in FEATURES:
        fn = getattr(feature, hook, None)
        if fn:
            await fn(*args)


async def offer(hook, *args):
    """Hands args to each module's hook in turn; True once one took them."""
    for feature in FEATURES:
        fn = getattr(feature, hook, None)
        if fn and await fn(*args):
            return True
    return False


async def process_request(path, headers):
    if headers.get("Upgrade", "").lower() == "websocket":
        return None
    split = urllib.parse.urlsplit(path)
    query = {k: v[-1] for k, v in urllib.parse.parse_qs(split.query).items()}
    emit({"event": "http", "path": path})
    for feature in FEATURES:
        fn = getattr(feature, "on_http", None)
        answer = fn(split.path, query) if fn else None
        if inspect.isawaitable(answer):
            answer = await answer
        if answer:
            status, headers, body = answer
            return http.HTTPStatus(status), headers, body
    return http.HTTPStatus.NOT_FOUND, [("Content-Type", "text/plain")], b"Not found\n"


def emit(entry):
    entry = dict(entry, time=round(time.monotonic() - START, 6))
    line = json.dumps(entry, ensure_ascii=False)
    print(line, flush=True)
    if RECORD:
        with open(RECORD, "a", encoding="utf-8") as f:
            f.write(line + "\n")


def kept_keys_file():
    return RECORD + ".keys.json" if RECORD else None


def load_kept_keys():
    path = kept_keys_file()
    try:
        with open(path, encoding="utf-8") as f:
            kept = json.load(f)
    except (TypeError, OSError, ValueError):
        return
    if isinstance(kept, dict):
        KEPT_KEYS.update({k: v for k, v in kept.items() if isinstance(k, str) and isinstance(v, str)})


def keep_keys(character, value):
    """Keeps a "keys" message a player sent, when it holds bindings."""
    if not character or not isinstance(value.get("keys"), dict) and not isinstance(value.get("buttons"), dict):
        return
    KEPT_KEYS[character] = json.dumps(value, ensure_ascii=False, separators=(",", ":"))
    path = kept_keys_file()
    if path:
        with open(path + ".new", "w", encoding="utf-8") as f:
            json.dump(KEPT_KEYS, f, ensure_ascii=False)
        os.replace(path + ".new", path)


def load_fixtures(folder):
    texts = {}
    for name in os.listdir(folder):
        if name.endswith(".json") and name != "accounts.json":
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                texts[name[:-5]] = f.read().strip()
    return texts


def auth_answer(accounts, name, password):
    for account in accounts:
        if account["name"] != name:
            continue
        if account["password"] != password:
            break
        answer = account.get("answer", "ok")
        if answer == "ok":
            return {"t": "auth", "ok": True, "name": account.get("as", name)}, True
        if answer == "need_terms":
            return {"t": "auth", "ok": False, "need_terms": True}, False
        reply = {"t": "auth", "ok": False}
        if "error" in account:
            reply["error"] = account["error"]
        return reply, False
    return {"t": "auth", "ok": False, "error": "That name and password do not match."}, False


async def send_typical(ws, fixtures, count):
    """count messages of the kinds a world sends most: lines, stats, sheets, rooms."""
    for i in range(count):
        pick = i % 4
        if pick == 0:
            await ws.send(json.dumps({"t": "text", "kind": "say", "text": "Tobin says: line %d of the burst." % i}))
        elif pick == 1:
            await ws.send(json.dumps({"t": "stats", "hp": 60 + i % 20, "mp": 22, "sp": 35}))
        elif pick == 2:
            await ws.send(fixtures["sheet"])
        else:
            await ws.send(fixtures["room"])


HEIGHTS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!#$%&()*+,-./:;<=>?@[]^_{|}~"
VIEW_AT = [40, -20, 3]
VIEW_RADIUS = 12


def meadow_view(vseq):
    """A full view around VIEW_AT: the JSON members of a "mini" message."""
    r = VIEW_RADIUS
    rows, heights = [], []
    for i in range(2 * r + 1):
        row, height = "", ""
        for j in range(2 * r + 1):
            dx, dy = j - r, r - i
            if (dx - 4) ** 2 + (dy + 3) ** 2 <= 10:
                row += "w"
                height += HEIGHTS[43 - 1]
            elif dy in (2, 3):
                row += "l"
                height += HEIGHTS[43 + (1 if dx + dy > 12 else 0)]
            elif dx == -2:
                row += "s"
                height += HEIGHTS[43]
            else:
                row += "g"
                height += HEIGHTS[43 + (1 if dx + dy > 12 else 0)]
        rows.append(row)
        heights.append(height)
    blocks = []
    for x in range(-8, -4):
        for y in range(4, 8):
            for z in range(0, 3):
                if x in (-8, -5) or y in (4, 7) or z == 2:
                    blocks.append([x, y, z, 0 if z < 2 else 1])
    return {
        "t": "mini", "vseq": vseq, "blockview": True, "at": VIEW_AT, "zone_id": "meadow",
        "zone": "The Meadow", "level": "1", "radius": r, "rows": rows, "heights": heights,
        "kinds": ["stone:full", "wood:slab"], "blocks": blocks, "sharp": [[3, 3]], "solid": [[-8, 4]],
        "props": [{"k": "tree_oak", "dx": 6, "dy": 6, "dh": 0}, {"k": "tree_oak", "dx": -6, "dy": -7, "dh": 0}],
        "others": [{"name": "Tobin", "people": "human", "dx": 2, "dy": 1, "dh": 0, "f": "west",
                    "app": {"gender": "male", "hair": "#804020"}}],
        "me": {"name": "Wren", "people": "human", "app": {"gender": "female"}},
    }


def meadow_delta(vseq, base):
    """A delta that re-grounds one cell (a stone letter, one step up) and adds a block."""
    return {
        "t": "mini", "vseq": vseq, "blockview": True, "at": VIEW_AT, "zone_id": "meadow",
        "zone": "The Meadow", "level": "1", "radius": VIEW_RADIUS, "kinds": ["stone:full"],
        "vd": {"base": base, "ground": [[0, 0, ord("r"), 44]], "set": [[1, -1, 0, 0]]},
    }


# The walk grid: local cell (4, 4, 0) is the view's centre.
WALK_CORNER = [VIEW_AT[0] - 4, VIEW_AT[1] - 4, VIEW_AT[2]]
SOLID, WATER, LADDER, SLOPE = 1, 2, 3, 4
WALK_KINDS = [[SOLID, 1, 256, 0], [WATER, 2, 0, 0], [LADDER, 4, 0, 0], [SLOPE, 0x10, 256, 2]]
START_BODY = [4 * 256 + 128, 4 * 256 + 128, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0]


def walk_cells():
    cells = {}
    for x in range(9):
        for y in range(9):
            for z in range(-3, 6):
                cells[(x, y, z)] = SOLID if z < 0 else 0
    cells[(1, 1, 0)] = SLOPE
    for x, y in ((1, 6), (2, 6), (1, 7), (2, 7)):
        cells[(x, y, 0)] = WATER
    for z in range(3):
        cells[(7, 1, z)] = LADDER
    for z in range(4):
        cells[(8, 1, z)] = SOLID
    cells[(6, 7, -1)] = 0  # a drop of one level
    return cells


CELLS = walk_cells()


def rooms_message(key):
    rooms = []
    for cx in range(3):
        for cy in range(3):
            for cz in (-1, 0, 1):
                ids = [CELLS[(3 * cx + i, 3 * cy + j, 3 * cz + k)]
                       for k in range(3) for j in range(3) for i in range(3)]
                if any(ids):
                    data = b"".join(i.to_bytes(2, "little") for i in ids)
                    rooms.append([cx, cy, cz, base64.b64encode(data).decode()])
                else:
                    rooms.append([cx, cy, cz])
    return {"t": "rooms", "ow": key, "corner": WALK_CORNER, "kinds": WALK_KINDS, "rooms": rooms, "drop": []}


def truncated(a, b):
    q = abs(a) // b
    return q if a >= 0 else -q


def walk_axis(body, axis, delta):
    """One axis of a step on flat floor: floor cells pass, anything else stops."""
    if delta == 0:
        return
    a, c = body[axis], body[1 - axis]
    edge = (a + delta + 64) // 256 if delta > 0 else (a + delta - 64) // 256
    own = (body[0] // 256, body[1] // 256)
    for across in range((c - 64) // 256, (c + 64) // 256 + 1):
        target = (edge, across) if axis == 0 else (across, edge)
        if target == own:
            continue
        if CELLS.get(target + (0,), SOLID) == SOLID or CELLS.get(target + (-1,)) != SOLID:
            body[axis] = max(a, 256 * edge - 65) if delta > 0 else min(a, 256 * edge + 320)
            return
    body[axis] = a + delta


def world_step(body, dx, dy, flags):
    dx, dy = max(-127, min(127, dx)), max(-127, min(127, dy))
    m = int((dx * dx + dy * dy) ** 0.5)
    while m * m > dx * dx + dy * dy:
        m -= 1
    water = CELLS.get((body[0] // 256, body[1] // 256, 0)) == WATER
    if m:
        d = max(m, 127)
        speed = 9 if water else (30 if flags & 1 else 17)
        walk_axis(body, 0, truncated(speed * dx, d))
        walk_axis(body, 1, truncated(speed * dy, d))
    water = CELLS.get((body[0] // 256, body[1] // 256, 0)) == WATER
    body[6] = 2 if water else 1
    body[10] = 0 if water else 6
    body[9] = flags


def apply_moves(walk, inputs):
    for item in inputs if isinstance(inputs, list) else []:
        if not isinstance(item, list) or len(item) < 5 or not all(isinstance(n, int) for n in item[:5]):
            continue
        seq, dx, dy, flags, count = item[:5]
        for i in range(min(count, 600)):
            if seq + i > walk["n"]:
                world_step(walk["body"], dx, dy, flags)
                walk["n"] = seq + i


def others_messages():
    at = VIEW_AT
    return [
        {"t": "mobs_at", "zone": "meadow", "l": [[11, (at[0] + 3) * 256 + 128, (at[1] + 1) * 256 + 128, 768],
                                                  [12, (at[0] - 2) * 256 + 128, at[1] * 256 + 128, 768]]},
        {"t": "folk", "zone_id": "meadow", "at": at,
         "others": [{"name": "Tobin", "people": "human", "dx": 2, "dy": 1, "dh": 0, "fine": [64, 192, 0]}]},
    ]


def view_frame(view):
    """The same view as a binary view frame: blocks, rows and heights as typed blocks."""
    head = {k: v for k, v in view.items() if k not in ("blocks", "rows", "heights")}
    head_bytes = json.dumps(head).encode()
    out = bytearray([1, 4, 3, 0]) + len(head_bytes).to_bytes(4, "little") + head_bytes
    out += b"\0" * (-len(out) % 4)

    def block(block_id, element_type, data, count):
        nonlocal out
        out += bytes([block_id, element_type, 0, 0]) + count.to_bytes(4, "little") + data
        out += b"\0" * (-len(data) % 4)

    numbers = [n for group in view["blocks"] for n in group]
    block(1, 2, b"".join((n & 0xFFFF).to_bytes(2, "little") for n in numbers), len(numbers))
    block(11, 1, "".join(view["rows"]).encode("latin-1"), len("".join(view["rows"])))
    block(12, 1, "".join(view["heights"]).encode(), len("".join(view["heights"])))
    return bytes(out)


def dressed(ctx, view):
    for feature in FEATURES:
        fn = getattr(feature, "dress_view", None)
        if fn:
            fn(ctx, view)
    return view


async def send_views(ctx, full, state):
    ws, query = ctx.ws, ctx.query
    if query.get("view") == "stale" and not state.get("staled") and not full:
        state["staled"] = True
        await ws.send(json.dumps(dressed(ctx, meadow_delta(77, 76))))
        return
    full_view = dressed(ctx, meadow_view(1))
    if query.get("view") == "binary":
        await ws.send(view_frame(full_view))
    else:
        await ws.send(json.dumps(full_view))
    await ws.send(json.dumps(dressed(ctx, meadow_delta(2, 1))))


def make_handler(accounts, fixtures):
    async def handler(ws, path):
        global CONNECTIONS
        CONNECTIONS += 1
        conn = CONNECTIONS
        query = {k: v[-1] for k, v in urllib.parse.parse_qs(urllib.parse.urlsplit(path).query).items()}
        emit({"conn": conn, "event": "open", "path": path})
        view_state = {}
        walk = {"n": 0, "body": list(START_BODY), "zone": 1, "rooms_sent": False}

        ctx = Context(ws, conn, query, walk, fixtures, accounts)

        async def send_me(**extra):
            await ws.send(json.dumps(dict({"t": "me", "n": walk["n"], "b": walk["body"]}, **extra)))

        async def enter(reply):
            """Sends the ok auth reply and everything that follows an entry;
            False when the query then ends the connection."""
            await ws.send(json.dumps(reply))
            ctx.character = reply.get("name") or ctx.character
            ctx.entered = True
            for name in ENTRY_FIXTURES:
                text = fixtures.get(name)
                if name == "keys" and query.get("keys") == "none":
                    text = '{"t":"keys"}'
                elif name == "keys" and ctx.character in KEPT_KEYS:
                    text = KEPT_KEYS[ctx.character]
                if text:
                    await ctx.send(ctx.named(text))
            for i in range(int(query.get("burst", "0"))):
                await ws.send(json.dumps({"t": "text", "kind": "say", "text": "Burst line %d" % i}))
            if query.get("walk") != "none":
                if query.get("walk") != "late":
                    await ws.send(json.dumps(rooms_message("meadow")))
                    walk["rooms_sent"] = True
                await send_me()
            await run_all("on_entry", ctx)
            emit({"conn": conn, "event": "entered"})
            if query.get("after") == "drop":
                ws.transport.abort()
                return False
            if query.get("after") == "close":
                await ws.close(1000, "")
                return False
            return True

        ctx.enter = enter
        try:
            async for message in ws:
                if isinstance(message, bytes):
                    emit({"conn": conn, "kind": "binary", "data": message.hex()})
                    continue
                emit({"conn": conn, "kind": "text", "data": message})
                try:
                    value = json.loads(message)
                except ValueError:
                    continue
                if not isinstance(value, dict):
                    continue
                kind = value.get("t")
                if kind == "fence" and "held_login" in ctx.state:
                    kind, value = "login", ctx.state.pop("held_login")
                elif kind == "login" and query.get("login") == "fence":
                    ctx.state["held_login"] = value
                    continue
                if kind != "cmd" and await offer("on_message", ctx, kind, value):
                    continue
                if kind == "keys":
                    keep_keys(ctx.character if ctx.entered else None, value)
                elif kind == "login":
                    if query.get("login") == "close":
                        await ws.close(1000, "")
                        break
                    if query.get("login") == "stall":
                        continue
                    reply, entered = auth_answer(accounts, value.get("name"), value.get("password"))
                    if not entered:
                        await ws.send(json.dumps(reply))
                        continue
                    if not await enter(reply):
                        break
                elif kind == "move":
                    if query.get("walk") == "none":
                        continue
                    if not walk["rooms_sent"]:
                        walk["rooms_sent"] = True
                        await ws.send(json.dumps(rooms_message("meadow")))
                    if value.get("l"):
                        apply_moves(walk, value.get("l"))
                        await ws.send(json.dumps({"t": "me", "n": walk["n"]}))
                elif kind == "view":
                    await send_views(ctx, bool(value.get("full")), view_state)
                elif kind == "cmd":
                    said = str(value.get("text", ""))[:400]
                    words = said.split()
                    if await offer("on_command", ctx, said):
                        continue
                    if said in ("push", "push far"):
                        body = list(walk["body"])
                        body[0] += 64 if said == "push" else 1024
                        walk["body"] = body
                        await send_me()
                        continue
                    if said == "hold":
                        await send_me(still=True)
                        continue
                    if said == "zone":
                        walk["zone"] += 1
                        walk["n"], walk["body"] = 0, list(START_BODY)
                        await ws.send(json.dumps(rooms_message("meadow%d" % walk["zone"])))
                        await send_me()
                        continue
                    if said == "others":
                        for message in others_messages():
                            await ws.send(json.dumps(message))
                        continue
                    if len(words) == 2 and words[0] == "burst" and words[1].isdigit():
                        await send_typical(ws, fixtures, min(int(words[1]), 100000))
                        continue
                    await ws.send(json.dumps({"t": "text", "kind": "echo", "text": "You: " + said}))
        except websockets.exceptions.ConnectionClosed:
            pass
        emit({"conn": conn, "event": "closed", "path": path})

    return handler


async def run_program(command, port, tls, login):
    scheme = "wss" if tls else "ws"
    host = "localhost" if tls else "127.0.0.1"
    query = os.environ.get("Y3D_WORLD_QUERY", "")
    address = "%s://%s:%d/play/ws%s" % (scheme, host, port, "?" + query if query else "")
    command = command + ["--world=" + address, "--name=Wren"] + (["--login=Wren:wren"] if login else [])
    # Its web paths (the live map's, for one) are for curl too.
    web = "%s://%s:%d/play/" % ("https" if tls else "http", host, port)
    print("The world: %s (web: %s)" % (address, web), file=sys.stderr, flush=True)
    process = await asyncio.create_subprocess_exec(*command, stdout=sys.stderr)
    return await process.wait()


async def main():
    global RECORD
    args = sys.argv[1:]
    port, tls, accounts_file, folder, command, login = 0, None, None, FIXTURES, None, False
    while args:
        a = args.pop(0)
        if a == "--run":
            command, args = args, []
        elif a == "--port":
            port = int(args.pop(0))
        elif a == "--tls":
            tls = (args.pop(0), args.pop(0))
        elif a == "--accounts":
            accounts_file = args.pop(0)
        elif a == "--fixtures":
            folder = args.pop(0)
        elif a == "--record":
            RECORD = args.pop(0)
        elif a == "--login":
            login = True
    with open(accounts_file or os.path.join(folder, "accounts.json"), encoding="utf-8") as f:
        accounts = json.load(f)
    fixtures = load_fixtures(folder)
    load_kept_keys()
    context = None
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*tls)
    async with websockets.serve(make_handler(accounts, fixtures), "127.0.0.1", port, ssl=context,
                                max_size=1 << 20, process_request=process_request) as server:
        port = server.sockets[0].getsockname()[1]
        if command:
            # What the world records would drown the program's own output.
            sys.stdout = open(os.devnull, "w")
            return await run_program(command, port, tls, login)
        print("PORT", port, flush=True)
        await asyncio.Future()


if __name__ == "__main__":
    try:
        sys.exit(asyncio.run(main()) or 0)
    except KeyboardInterrupt:
        pass

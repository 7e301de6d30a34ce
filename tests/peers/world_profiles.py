"""Profiles, avatars, message boards and the near list for the scripted world.

On entry the world sends a near list with an entry of every kind (a place, a
thing, a player, a creature, a person of the world, a kind it does not
class, a far thing and a place with no way to it).

{"t":"profile_get","name":N} is answered with a "profile":
    ""     or the character's name (any capitals; the one let in): the
           player's own, with "own" true, the edits' "hide" list and a board
           that a visitor wrote
    Mirelle  a player with an uploaded picture (av 2), a look, a board of
           three messages (one by the player) and every line filled in
    Tobin  a player of the human people without a picture: the drawn face
    Ash    a player whose people has no figure sheet, and a closed board
    any other name: no answer (the world says so in the log)
"profile_set" keeps the own profile's lines, hide list and board switch and
answers with the own profile; "avatar_clear" sets its picture version to 0
and does the same. "board_post" adds the character's message to the named
board (at most 140 characters kept) and "board_del" removes a message by id
from it; both answer with that board's profile.

The command "profiles N" floods: N profiles of Mirelle, Tobin and Ash in
turn, as fast as the line takes them.

HTTP: /.../api/avatar?n=NAME&v=V serves a 64 x 64 PNG of one colour for a
player with a picture (Mirelle's is 0x3366CC), 404 for others; each request
is counted by name and version, read (and reset with ?reset=1) from
/.../api/avatar/stats. Names no profile has, for profiles sent unasked:
Roomy's picture carries 15 MiB of padding in a chunk of its own, Heavy's
17 MiB, and Slow's comes a second late.
"""

import asyncio
import json
import struct
import time
import zlib

NEAR = [
    {"name": "Fountain Court", "kind": "place", "where": "30 steps north", "dist": 30},
    {"name": "Street lamp", "kind": "object", "where": "here", "verbs": ["look", "light"]},
    {"name": "Mirelle", "kind": "player", "where": "2 steps east"},
    {"name": "Tobin", "kind": "player", "where": "here"},
    {"name": "Sewer rat", "kind": "creature", "where": "3 steps south", "hostile": True, "dist": 3,
     "verbs": ["fight", "look"]},
    {"name": "Old Tamsin", "kind": "npc", "where": "here", "verbs": ["talk", "look"]},
    {"name": "Something", "kind": "ghost", "where": "above"},
    {"name": "Pile of gold", "kind": "object", "where": "4 steps west", "dist": 4, "verbs": ["take", "walkto"]},
    {"name": "Cave mouth", "kind": "place", "where": "west", "no_way": True},
]

AVATAR_COLOUR = {"Mirelle": (0x33, 0x66, 0xCC), "Roomy": (0x20, 0x80, 0x40), "Heavy": (0x80, 0x20, 0x40),
                 "Slow": (0x40, 0x40, 0x80)}
AVATAR_PADDING = {"Roomy": 15 << 20, "Heavy": 17 << 20}
COUNTS = {}
NEXT_ID = {"n": 100}


def now_ms():
    return time.time() * 1000


def me(ctx):
    """The character's name, as the world let it in."""
    return ctx.character or "Wren"


def others(ctx):
    t = now_ms()
    return {
        "Mirelle": {
            "name": "Mirelle", "god": "Follower of the Tide", "worn": "the Wayfarer", "title": "Brewer of the Coast",
            "pronouns": "she/her", "people": "Human", "status": "Brewing something new", "about": "I brew.",
            "interests": "Brewing, fishing", "contact": "mirelle#1", "online": False,
            "last_seen": "2026-12-01T10:00:00Z", "achievements": 12, "ach_points": 1250.7,
            "board_on": True, "board_hidden": False, "av": 2, "people_id": "human",
            "look": {"gender": "female", "hair": "#202020", "features": ["freckles"]},
            "board": [
                {"id": "m1", "from": "Tobin", "text": "Lovely ale!", "at": t - 3 * 86400000},
                {"id": "m2", "from": me(ctx), "text": "See you at the fair.", "at": t - 2 * 3600000 - 60000},
                {"id": "m3", "from": "Ash", "text": "Hello there", "at": t - 30000},
            ]},
        "Tobin": {
            "name": "Tobin", "people": "Human", "online": True, "board_on": True, "av": 0, "people_id": "human",
            "look": {"gender": "male", "hair": "#804020"}, "board": []},
        "Ash": {
            "name": "Ash", "people": "Moss folk", "people_id": "moss folk", "board_on": False, "av": 0,
            "look": {"gender": "neutral"}},
    }


def boards(ctx):
    """The boards of this connection, so posts and removals show on the next answer."""
    if "boards" not in ctx.state:
        ctx.state["boards"] = {name: p.get("board", []) for name, p in others(ctx).items()}
        ctx.state["boards"][me(ctx)] = [
            {"id": "w1", "from": "Mirelle", "text": "Welcome to the lane!", "at": now_ms() - 61000}]
    return ctx.state["boards"]


def own(ctx):
    if "own" not in ctx.state:
        ctx.state["own"] = {
            "name": me(ctx), "own": True, "about": "A wanderer.", "title": "", "pronouns": "they/them",
            "status": "", "interests": "", "contact": "", "hide": ["contact"], "board_on": True, "av": 3,
            "people": "Human", "people_id": "human", "look": {"gender": "female"}}
    return ctx.state["own"]


def profile_of(ctx, name):
    if name == "" or name.lower() == me(ctx).lower():
        p = dict(own(ctx))
    elif name in others(ctx):
        p = others(ctx)[name]
    else:
        return None
    p = dict(p, t="profile")
    p["board"] = list(boards(ctx).get(p["name"], []))
    return p


async def on_entry(ctx):
    await ctx.send({"t": "near", "near": NEAR})


async def on_message(ctx, kind, value):
    if kind == "profile_get":
        p = profile_of(ctx, str(value.get("name", "")))
        if p is None:
            await ctx.send({"t": "text", "kind": "system", "text": "No one goes by that name."})
        else:
            await ctx.send(p)
        return True
    if kind == "profile_set":
        o = own(ctx)
        for key in ("about", "title", "pronouns", "status", "interests", "contact"):
            o[key] = str(value.get(key, ""))
        o["hide"] = [str(k) for k in value.get("hide", [])]
        o["board_on"] = bool(value.get("board_on"))
        await ctx.send(profile_of(ctx, ""))
        return True
    if kind == "avatar_clear":
        own(ctx)["av"] = 0
        await ctx.send(profile_of(ctx, ""))
        return True
    if kind in ("board_post", "board_del"):
        name = str(value.get("to" if kind == "board_post" else "on", ""))
        board = boards(ctx).setdefault(name, [])
        if kind == "board_post":
            NEXT_ID["n"] += 1
            board.append({"id": "p%d" % NEXT_ID["n"], "from": me(ctx), "text": str(value.get("text", ""))[:140],
                          "at": now_ms()})
        else:
            board[:] = [m for m in board if m["id"] != value.get("id")]
        p = profile_of(ctx, name)
        if p is not None:
            await ctx.send(p)
        return True
    return False


async def on_command(ctx, said):
    words = said.split()
    if len(words) != 2 or words[0] != "profiles" or not words[1].isdigit():
        return False
    names = ["Mirelle", "Tobin", "Ash"]
    for i in range(min(int(words[1]), 100000)):
        await ctx.send(profile_of(ctx, names[i % 3]))
    return True


def png(width, height, rgb, padding=0):
    """With padding, a private ancillary chunk of that many bytes after the
    header, which readers skip."""
    row = b"\x00" + bytes(rgb) * width
    raw = row * height

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            (chunk(b"paDd", bytes(padding)) if padding else b"") +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def on_http(path, query):
    if path.endswith("/api/avatar/stats"):
        body = json.dumps(COUNTS).encode()
        if query.get("reset"):
            COUNTS.clear()
        return 200, [("Content-Type", "application/json")], body
    if not path.endswith("/api/avatar"):
        return None
    name, version = query.get("n", ""), query.get("v", "")
    key = "%s@%s" % (name, version)
    COUNTS[key] = COUNTS.get(key, 0) + 1
    if name not in AVATAR_COLOUR:
        return 404, [("Content-Type", "text/plain")], b"No picture\n"
    answer = 200, [("Content-Type", "image/png")], png(64, 64, AVATAR_COLOUR[name], AVATAR_PADDING.get(name, 0))
    if name == "Slow":
        async def late():
            await asyncio.sleep(1)
            return answer
        return late()
    return answer

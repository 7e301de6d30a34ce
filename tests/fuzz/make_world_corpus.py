#!/usr/bin/python3
"""Makes the world fuzz target's seeds (corpus/world) from the scripted world
of tests/peers: for each scenario a client logs in as Wren, asks for the
view, sends the scenario's steps and records every message the world sends
back, in order, with a frame after each step's answers; the live map's and
avatars' HTTP answers come from the same world.

    make_world_corpus.py [OUT_DIR]
"""
import asyncio
import json
import os
import subprocess
import sys
import urllib.request

import websockets

HERE = os.path.dirname(os.path.abspath(__file__))
WORLD = os.path.join(HERE, "..", "peers", "scripted_world.py")
MARK = b"\xf5\xf5"
QUIET = 0.6
FIXTURES = os.path.join(HERE, "..", "session", "fixtures")


def fixture_texts():
    """What every login brings as it is: only the entry seed keeps it, so that
    the other seeds are short and a mutation lands on what each is about."""
    texts = set()
    for name in os.listdir(FIXTURES):
        if name.endswith(".json") and name != "accounts.json":
            with open(os.path.join(FIXTURES, name), encoding="utf-8") as f:
                texts.add(f.read().strip())
    return texts

LIVE_MAP = ["api/map", "api/map/live", "bestiary.json", "api/map/area?zone=meadow&z=0&x=40&y=-20&h=1"]

# name, query, steps (a text is a command, a dict a message), HTTP paths
# (one that starts with "!" is asked for but not kept), and the login when
# it is not Wren's
SCENARIOS = [
    ("entry", "", ["look", "others"], []),
    ("binary_view", "view=binary", ["others", "push far", "zone"], []),
    ("stale_view", "view=stale", [{"t": "view", "radius": 48, "deltas": 2, "full": 1}], []),
    ("creatures", "mobs=on", ["others", "attack wolf", "cast heal"], []),
    ("hud", "hud=on", ["skill Firebolt"], []),
    ("fight", "fight=0", [{"t": "preview", "act": "attack", "target": "wolf#1"}, "attack wolf#1",
                          "stride 1 0", "face north", "skill Firebolt wolf#2", "use Healing Draught"], []),
    ("fight_end", "fight=0", ["attack wolf#1", "attack wolf#1", "attack wolf#2", "attack wolf#2", "flee"], []),
    ("skirmish", "", ["tunes", "chime", "dusk", "dungeon", "skirmish"], []),
    ("looks", "looks=skins", ["others"], []),
    ("far_land", "far=rough", [{"t": "far_land", "step": 4, "chunks": [2, -2, 3, -2, 2, -1]},
                               {"t": "far_land", "step": 16, "chunks": [0, 0, 1, 0, 0, -1]}], []),
    ("profiles", "", [{"t": "profile_get", "name": "Mirelle"}, {"t": "profile_get", "name": "Tobin"},
                      {"t": "profile_get", "name": ""}], ["api/avatar?n=Mirelle&v=2"]),
    ("sheet", "", [{"t": "sheet"}, "hires", "equip Sword", "eat Bread"], []),
    ("sheet_many", "sheet=many", [{"t": "sheet"}], []),
    ("speech", "", [{"t": "tts_info"}, {"t": "tts", "text": "Hello there."}, "ask", "abilities", "turn"], []),
    ("text_rooms", "rooms=on", ["go north", "look well", "say hello", "chat hi all", "whisper Tobin psst",
                                "banner"], []),
    ("report", "bug=huge", [{"t": "bug", "kind": "bug", "text": "A tree floats."}], []),
    ("minimap", "clock=night", [{"t": "goto", "walk": 1, "x": 43, "y": -18, "z": 3}, "clock 6 dawn"], []),
    ("rebirth", "cost=3", ["rebirth", {"t": "creator_info"}], []),
    ("burst", "burst=40", ["burst 30"], []),
    ("live_map", "mobs=on", ["others"], LIVE_MAP),
    ("live_atlas", "stand=cave", [], ["!livemap/atlas"] + LIVE_MAP),
    ("walk_late", "walk=late", [{"t": "move", "l": [[1, 127, 0, 0, 3]]}, "push", "hold"], []),
    ("terms", "", [{"t": "creator_info"}, {"t": "reset_ask", "name": "Wren"},
                   {"t": "reset_do", "code": "1", "password": "x"}], [], ("Newcomer", "fresh")),
    ("reborn", "", [{"t": "creator_info"}, {"t": "reincarnate", "people": "humans", "appearance": {}}], [],
     ("Reborn", "again")),
    ("refused", "", [], [], ("Resting", "sleep")),
]


def mark(kind):
    return MARK + kind.encode()


async def collect(ws, out, quiet=QUIET, most=6.0, leave=()):
    loop = asyncio.get_running_loop()
    end = loop.time() + most
    while loop.time() < end:
        try:
            message = await asyncio.wait_for(ws.recv(), quiet)
        except asyncio.TimeoutError:
            return
        if isinstance(message, bytes):
            out.append(mark("b") + message)
        elif message not in leave:
            out.append(mark("t") + message.encode())


async def scenario(port, name, query, steps, paths, login=("Wren", "wren")):
    address = "ws://127.0.0.1:%d/play/ws%s" % (port, "?" + query if query else "")
    out = []
    async with websockets.connect(address, max_size=None) as ws:
        await ws.send(json.dumps({"t": "login", "name": login[0], "password": login[1]}))
        await collect(ws, out, leave=() if name == "entry" else fixture_texts())
        out.append(mark("f"))
        await ws.send(json.dumps({"t": "view", "radius": 48, "deltas": 2}))
        await collect(ws, out)
        out.append(mark("f"))
        for step in steps:
            await ws.send(json.dumps(step if isinstance(step, dict) else {"t": "cmd", "text": step}))
            await collect(ws, out)
            out.append(mark("f"))
    for path in paths:
        with urllib.request.urlopen("http://127.0.0.1:%d/play/%s" % (port, path.lstrip("!"))) as reply:
            body = reply.read()
        if not path.startswith("!"):
            out.append(mark("h") + path.split("?")[0].encode() + b"\n" + body)
    return b"".join(out)


async def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "corpus", "world")
    os.makedirs(folder, exist_ok=True)
    world = subprocess.Popen(["/usr/bin/python3", WORLD], stdout=subprocess.PIPE, text=True)
    try:
        port = int(world.stdout.readline().split()[1])
        for name, *how in SCENARIOS:
            seed = await scenario(port, name, *how)
            with open(os.path.join(folder, name), "wb") as f:
                f.write(seed)
            print("%s: %d bytes" % (name, len(seed)))
    finally:
        world.terminate()
        world.wait()


if __name__ == "__main__":
    asyncio.run(main())

"""Texts the world sends for one line, each as long as the query asks:

    line_texts=BYTES   after the entry fixtures, and again for every
                       {"t":"party_view"} the program asks for:
        party_view     three members whose roles are long (the player's
                       own, kind "you"; Ash, whose kind is long too; Birch)
        stats          a long name and title
        room           a long name, zone and phase (outdoors), and a thing
                       and a being whose names are as long as a name is
                       kept, 64 bytes at most
        clock          a long sky kind and label (the phase is "night")
        near           one entry whose kind, where and quest are long; sent
                       again with the first message the program sends
                       after its entry, as the world_profiles module's
                       near list follows this one's

Each long text is a word of W's after a word naming it ("Role W...W"), a
text that takes the most room a line can give it. A message holds at most
three of them, so that 5 MiB each stays under the line's 16 MiB.

Under the folder /line_texts/ (a line opened at /line_texts/ws), api/map is
the live map's description of world_livemap.py with the world's name, each
zone's name and each level's name as long as the last such line asked. This
module loads before world_livemap.py, which answers every other live map
path.
"""
import json
import os

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "livemap")
# The length the last line that asked for long texts asked for.
LAST = {"bytes": 0}


def long_text(word, n):
    head = word + " "
    return head + "W" * max(n - len(head), 1)


def party(ctx, n):
    me = ctx.character or "Wren"
    return {"t": "party_view", "rows": [
        {"name": me, "kind": "you", "role": long_text("Role", n), "level": 7, "hp": 0.7, "mp": 0.5, "sp": 0.6,
         "here": True, "online": True},
        {"name": "Ash", "kind": long_text("Kind", 64), "role": long_text("Guard", n), "level": 5, "hp": 1,
         "here": True, "online": True},
        {"name": "Birch", "kind": "player", "role": long_text("Scout", n), "level": 9, "hp": 0.2,
         "here": False, "online": True},
    ]}


async def on_entry(ctx):
    n = ctx.query.get("line_texts")
    if n is None:
        return
    n = int(n)
    LAST["bytes"] = n
    stats = dict(ctx.state.get("stats") or {"t": "stats", "level": 7, "gold": 1523.5})
    stats["title"] = long_text("Title", n)
    stats["name"] = long_text("Name", n)
    await ctx.send(stats)
    await ctx.send({"t": "room", "name": long_text("Place", n), "desc": "A clearing.",
                    "zone": long_text("Zone", n), "phase": long_text("Phase", n), "outdoors": True,
                    "exits": ["north"], "near": [], "things": [{"name": long_text("Thing", min(n, 64))}],
                    "people": [long_text("Being", min(n, 64))]})
    await ctx.send({"t": "clock", "phase": "night", "hour": 3, "minute": 7,
                    "sky": {"kind": long_text("Sky", n), "label": long_text("Label", n), "temp": 4}})
    await ctx.send(near(n))
    await ctx.send(party(ctx, n))


def near(n):
    return {"t": "near", "near": [{"name": "Tobin", "kind": long_text("Kind", n), "where": long_text("Where", n),
                                   "quest": long_text("Quest", n), "dist": 2}]}


async def on_message(ctx, kind, value):
    n = ctx.query.get("line_texts")
    if n is None or not ctx.entered:
        return False
    if not ctx.state.get("line_texts_near"):
        ctx.state["line_texts_near"] = True
        await ctx.send(near(int(n)))
    if kind != "party_view":
        return False
    await ctx.send(party(ctx, int(n)))
    return True


def on_http(path, query):
    if not path.startswith("/line_texts/") or not path.endswith("/api/map"):
        return None
    n = LAST["bytes"]
    with open(os.path.join(FOLDER, "map.json"), encoding="utf-8") as f:
        description = json.load(f)
    description["world"]["name"] = long_text("World", n)
    for zone in description["zones"]:
        zone["name"] = long_text("Zone", n)
        zone["levels"] = [long_text("Level", n) for _ in zone.get("levels", [])]
    body = json.dumps(description, separators=(",", ":")).encode()
    return 200, [("Content-Type", "application/json"), ("Cache-Control", "no-store")], body

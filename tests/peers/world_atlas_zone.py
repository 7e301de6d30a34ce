"""What the zone views need of the atlas world (world_live_atlas.py), served
in its place while the atlas is selected; loaded before it by name:

    api/map        the atlas with the meadow's first cell grass (so a zone
                   view of it stands on grassland) and "Mill House" a few
                   steps north-east of where the player stands
    api/map/live   the atlas's, and, once a player has stood in the cave,
                   the Old Drake there (a world monster, 900 health) close
                   to the player's spot
    bestiary.json  the small world's bestiary (livemap/bestiary.json) with
                   the drake's page (nine drops, of which a card shows seven),
                   after twelve seconds, as a large file may come; with
                   Y3D_BESTIARY_GATE set to a file's path, once that file is
                   there (a test has read the card waiting) or after
                   fourteen seconds, inside the program's fifteen for an
                   answer to begin

The query stand=cave puts the player in the cave: every view then names the
zone "dg_barrow". The player's spot is the view's centre, (40, -20).
"""
import asyncio
import json
import os

import world_live_atlas as atlas

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "livemap")
CAVE = {"entered": False}

DRAKE = {"zone": "dg_barrow", "z": -1, "x": 44, "y": -18, "name": "Old Drake", "id": "drake", "world": True,
         "level": 40, "hp": 900}

DRAKE_PAGE = {
    "id": "drake", "level": 40, "category": "dragon", "boss": True, "tag": "ANCIENT", "region": "The Barrow",
    "long": "It sleeps on the gold of three kingdoms and wakes for the fourth.", "hp": 900, "xp": 5000,
    "gold": "300-400", "skills": ["Fire Breath", "Tail Sweep"], "places": ["The Barrow"],
    "loot": [{"name": name, "chance": chance} for name, chance in (
        ("Drake Scale", 60), ("Drake Fang", 25), ("Ember Heart", 5), ("Old Crown", 2), ("Gold Ring", 10),
        ("Charred Bone", 40), ("Smoke Glass", 12), ("Cinder Key", 1), ("Ash Pearl", 0.5))],
}


def answer(body):
    return 200, [("Content-Type", "application/json"), ("Cache-Control", "no-store")], json.dumps(body).encode()


def description():
    d = atlas.description()
    meadow = d["zones"][0]
    rows = meadow["rows"][0]
    rows[0] = "g" + rows[0][1:]
    meadow["places"] = meadow["places"] + [{"name": "Mill House", "x": 48, "y": -12}]
    return d


def live():
    reply = atlas.live()
    if CAVE["entered"]:
        reply["creatures"] = reply["creatures"] + [dict(DRAKE)]
    return reply


def bestiary():
    with open(os.path.join(FOLDER, "bestiary.json"), encoding="utf-8") as f:
        return json.load(f) + [DRAKE_PAGE]


async def on_entry(ctx):
    if ctx.query.get("stand") == "cave":
        CAVE["entered"] = True


def dress_view(ctx, view):
    if ctx.query.get("stand") == "cave":
        view["zone_id"] = "dg_barrow"


def on_http(path, query):
    if not atlas.SELECTED["atlas"]:
        return None
    if path.endswith("/api/map/live"):
        return answer(live())
    if path.endswith("/api/map"):
        return answer(description())
    if path.endswith("/bestiary.json"):
        return slow_bestiary()
    return None


async def slow_bestiary():
    gate = os.environ.get("Y3D_BESTIARY_GATE")
    if not gate:
        await asyncio.sleep(12)
    for _ in range(140 if gate else 0):
        if os.path.exists(gate):
            break
        await asyncio.sleep(0.1)
    return answer(bestiary())

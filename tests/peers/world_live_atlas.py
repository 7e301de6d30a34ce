"""A larger world for the live map window, served in place of the small one
of world_livemap.py when this world runs with Y3D_LIVE_WORLD=atlas in its
environment (scripts/run sets it), or after a GET of <folder>/livemap/atlas:

    api/map        five zones at two levels: the meadow the player stands in
                   (heights, a plunge pool, a block tile under a city, a
                   dungeon entrance), the Grey Mire beside it over a bridge,
                   Highcrag one level up with a fall into the meadow's pool,
                   a cave and a pantheon zone with a sky layer and a lift
    api/map/live   one player, three creatures and a world monster, no
                   events, weather on every zone and a night sky with two
                   moons
    api/map/area   a small piece with heights for a cell of the meadow or
                   Highcrag; 404 for every other zone

Area requests are recorded by the core like every other request.
"""
import json
import os

SELECTED = {"atlas": os.environ.get("Y3D_LIVE_WORLD", "") == "atlas"}


def plan(cols, rows, ground, edge=" "):
    """A plan of ground cells with a ragged edge of space, so the zone is
    not a plain rectangle on the canvas."""
    out = []
    for r in range(rows):
        inset = 1 if r in (0, rows - 1) else 0
        out.append(edge * inset + ground * (cols - 2 * inset) + edge * inset)
    return out


def heights(cols, rows, base):
    digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    return ["".join(digits[min(base + (c // 8) + (r // 10), len(digits) - 1)] for c in range(cols))
            for r in range(rows)]


def block_tile(x, y, n):
    # Stone ground with a wooden hall of two heights in its middle.
    cells = []
    for r in range(n):
        for c in range(n):
            middle = n // 4 <= r < 3 * n // 4 and n // 4 <= c < 3 * n // 4
            cells.append(3 if middle and (r + c) % 5 == 0 else 2 if middle else 1)
    runs = []
    for v in cells:
        if runs and runs[-1][1] == v:
            runs[-1][0] += 1
        else:
            runs.append([1, v])
    return {"x": x, "y": y, "w": n, "h": n, "u": [[1, 0, 0], [2, 1, 0], [2, 2, 1]],
            "c": [v for run in runs for v in run]}


def description():
    meadow = {
        "id": "meadow", "name": "Amber Meadow", "group": "continent", "w": 600, "h": 480, "step": 8,
        "levels": ["Ground"], "zs": [0], "rows": [plan(75, 60, "g")], "hts": heights(75, 60, 2),
        "places": [{"name": "Amber Plunge Pool", "x": 200, "y": 240}, {"name": "Meadow Town", "x": 120, "y": 100}],
        "blocks": {"mats": ["stone", "wood"], "tiles": [block_tile(128, 64, 64)]},
        "city": {"name": "Ambergate", "x": 160, "y": 96, "r": 8},
        "entrances": [{"name": "Barrow Gate", "kind": "dungeon", "x": 320, "y": 60}],
    }
    mire = {
        "id": "mire", "name": "The Grey Mire", "group": "continent", "w": 320, "h": 256, "step": 8,
        "levels": ["Ground"], "zs": [0], "rows": [plan(40, 32, "m")], "hts": heights(40, 32, 1),
    }
    highcrag = {
        "id": "highcrag", "name": "Highcrag", "group": "firstlight", "w": 320, "h": 256, "step": 8,
        "levels": ["Ground"], "zs": [0], "rows": [plan(40, 32, "s")], "hts": heights(40, 32, 6),
        "places": [{"name": "The Falls of Amber", "x": 60, "y": 10}],
    }
    barrow = {
        "id": "dg_barrow", "name": "The Barrow", "group": "underground", "w": 16, "h": 8, "step": 1,
        "levels": ["Upper Hall", "Deep Hall"], "zs": [-1, -2],
        "rows": [["vvvv55vvvvvv55vv", "v5555555555555 v"] * 4, ["  vvvv    vvvv  ", " v5555v  v5555v "] * 4],
    }
    sanctum = {
        "id": "pantheon_aurel", "name": "The Aurel Sanctum", "group": "pantheon", "w": 240, "h": 192, "step": 8,
        "levels": ["Hall"], "zs": [0], "rows": [plan(30, 24, "6")], "hts": heights(30, 24, 3),
        "sky": [{"name": "The Aurel Spire", "z": 20, "x0": 80, "y0": 60, "step": 8,
                 "rows": ["  66  ", " 6666 ", "666666", " 6666 "]}],
        "sky_lifts": [{"x": 40, "y": 40, "z0": 0, "z1": 20}],
    }
    return {
        "blocks_pending": False,
        "zones": [meadow, mire, highcrag, barrow, sanctum],
        "world": {
            "name": "Yorvane", "w": 6000, "h": 4800,
            "places": [
                {"id": "meadow", "x": 2600, "y": 2200, "z": 0},
                {"id": "mire", "x": 3260, "y": 2240, "z": 0},
                {"id": "highcrag", "x": 2700, "y": 2700, "z": 0.01},
                {"id": "pantheon_aurel", "x": 2700, "y": 1700, "z": 0},
            ],
            "bridges": [{"z": 0, "pts": [3200, 2400, 3260, 2400]}],
            "clouds": [{"zone": "mire", "x": 100, "y": 100, "size": 40, "kind": "rain"}],
        },
    }


def live():
    return {
        "players": [{"zone": "meadow", "z": 0, "x": 200, "y": 160, "name": "Wren", "id": "p1", "level": 7}],
        "creatures": [
            {"zone": "meadow", "z": 0, "x": 150, "y": 90, "name": "Grey Wolf", "id": "wolf", "level": 4},
            {"zone": "meadow", "z": 0, "x": 170, "y": 120, "name": "Grey Wolf", "id": "wolf", "level": 4},
            {"zone": "mire", "z": 0, "x": 40, "y": 40, "name": "Bog Lurker", "id": "lurker", "level": 9},
            {"zone": "highcrag", "z": 0, "x": 100, "y": 100, "name": "Stone Titan", "id": "titan", "world": True,
             "level": 60, "hp": 9000},
        ],
        "events": [],
        "ships": [],
        "sky": {"sun_up": False, "sun_height": -0.2, "threefold": False, "hour": 22, "tide": 0.3,
                "moons": [{"name": "the Pale Moon", "phase": 0.3, "colour": "#c0d0ff", "up": True, "light": 0.8},
                          {"name": "Orn", "phase": 0.9, "colour": "#ffd0a0", "up": False}]},
        "weather": {"meadow": {"k": "rain", "s": 0.6, "w": 0.3}, "mire": {"k": "fog", "s": 0.5, "w": 0.1},
                    "highcrag": {"k": "snow", "s": 0.4, "w": 0.2}},
        "online": 1,
    }


def area_piece(x, y):
    """A 64 by 64 piece: grass with copses and a pond, heights rolling."""
    rows, hx = [], []
    for r in range(64):
        row = ""
        for c in range(64):
            h = ((x + c) * 73856093 ^ (y + r) * 19349663) & 1023
            row += "o" if (c - 40) ** 2 + (r - 20) ** 2 < 30 else "y" if h < 90 else "f" if h < 200 else "g"
            hx.append(4 + ((c + r) // 16) % 4)
        rows.append(row)
    return {"rows": rows, "x": x, "y": y, "hx": hx}


def answer(body, status=200):
    return status, [("Content-Type", "application/json"), ("Cache-Control", "no-store")], json.dumps(body).encode()


def on_http(path, query):
    if path.endswith("/livemap/atlas"):
        SELECTED["atlas"] = True
        return answer({"world": "atlas"})
    if not SELECTED["atlas"]:
        return None
    if path.endswith("/api/map/live"):
        return answer(live())
    if path.endswith("/api/map/area"):
        if query.get("zone") not in ("meadow", "highcrag"):
            return answer({"error": "no such piece"}, 404)
        try:
            x, y = int(query.get("x", "0")), int(query.get("y", "0"))
        except ValueError:
            return answer({"error": "bad origin"}, 400)
        return answer(area_piece(x, y))
    if path.endswith("/api/map"):
        return answer(description())
    return None

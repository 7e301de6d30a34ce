"""The meadow's zone record for the minimaps: the hut's walls of several
materials with a door, a window and an arch, two fences drawn as diagonals,
map marks, and quest givers in each state (one offering, one pending, one
done, one with nothing to give). Every view carries them, full or delta.

A walk request ({"t":"goto","walk":1,"x":..,"y":..,"z":..}, recorded like
every frame) is answered with a line naming the cell the player sets off to.
"""

# (dx, dy, side, piece, material): the hut of blocks spans dx -8..-5,
# dy 4..7; "n" is a cell's top edge, "e" its right edge.
EDGES = (
    [(dx, 7, "n", "window" if dx == -6 else "wall", "stone") for dx in range(-8, -4)]
    + [(-5, dy, "e", "door" if dy == 5 else "wall", "wood") for dy in range(4, 8)]
    + [(dx, 3, "n", "arch" if dx == -7 else "wall", "brick") for dx in range(-8, -4)]
    + [(-9, dy, "e", "wall", "iron") for dy in range(4, 8)]
    + [(3, -6, "/", "wall", "glass"), (4, -6, "\\", "wall", "cloth"), (5, -6, "n", "gate", "wood")]
)

MARKS = [("Old Well", -3, -5), ("Camp", 6, -8)]

# (name, quest state, dx, dy)
GIVERS = [("Mara", "offer", -4, -2), ("Old Bram", "pending", 5, 4), ("Ilsa", "done", -7, -4), ("Pell", "", 1, -9)]


def dress_view(ctx, view):
    view["edges"] = [{"dx": dx, "dy": dy, "s": s, "p": p, "m": m} for dx, dy, s, p, m in EDGES]
    view["marks"] = [{"name": n, "dx": dx, "dy": dy} for n, dx, dy in MARKS]
    view["givers"] = [{"name": n, "quest": q, "dx": dx, "dy": dy} for n, q, dx, dy in GIVERS]


async def on_message(ctx, kind, value):
    if kind != "goto" or value.get("walk") != 1:
        return False
    await ctx.send({"t": "text", "kind": "echo",
                    "text": "You set off toward %s, %s." % (value.get("x"), value.get("y"))})
    return True

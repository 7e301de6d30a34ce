"""Creatures on the meadow, with the query mobs=on: on entry a "mobs" list
around the view's centre (a wolf that walks its eight ways, the warden, an
npc; an old wolf hurt and far off; a titan, a boss) and "text" lines that
name them (an arrival, a say, a chat line in a channel, fight lines with
fx). Their positions follow in the zone's "mobs_at", so that later
reports move them. The core's "others" command reports the wolf and the warden one cell
on; the list sent here first puts them on those cells for good."""

AT = [40, -20, 3]


def creatures(moved):
    x, y = AT[0], AT[1]
    wolf = [x + 3, y + 1] if moved else [x + 2, y - 1]
    warden = [x - 2, y] if moved else [x - 3, y - 1]
    return {"t": "mobs", "z": AT[2], "list": [
        {"id": "wolf", "u": 11, "x": wolf[0], "y": wolf[1], "z": 0, "ways": True, "ms": 400,
         "name": "Grey Wolf", "level": 2, "hp": 20, "mhp": 20, "hostile": True, "cm": 120},
        {"id": "warden", "u": 12, "x": warden[0], "y": warden[1], "z": 0, "name": "Warden Elm",
         "level": 5, "hp": 40, "npc": True},
        {"id": "wolf", "u": 13, "x": x + 11, "y": y + 5, "z": 0, "name": "Old Wolf", "level": 3,
         "hp": 4, "mhp": 20, "hostile": True, "cm": 110},
        {"id": "titan", "u": 14, "x": x - 9, "y": y - 8, "z": 0, "name": "Stone Titan", "level": 12,
         "hp": 300, "boss": True, "hostile": True, "cm": 340},
    ]}


def positions(mobs):
    """Where the listed creatures stand, as the core's "others" reports them."""
    return {"t": "mobs_at", "zone": "meadow",
            "l": [[m["u"], m["x"] * 256 + 128, m["y"] * 256 + 128, 256 * AT[2]] for m in mobs["list"]]}


LINES = [
    {"t": "text", "kind": "move", "text": "Grey Wolf arrives from the east."},
    {"t": "text", "kind": "say", "text": "Warden Elm says: Mind the wolves, traveller."},
    {"t": "text", "kind": "chat", "text": "[Trade] Tobin: selling hides by the pond"},
    {"t": "text", "kind": "battle", "text": "The Grey Wolf snaps at Wren for 3.",
     "fx": {"k": "hit", "d": "phys", "who": "Grey Wolf", "mob": True, "tgt": "Wren", "tmob": False}},
    {"t": "text", "kind": "battle", "text": "Wren swings at the Grey Wolf and misses.",
     "fx": {"k": "miss", "d": "phys", "who": "Wren", "mob": False, "tgt": "Grey Wolf", "tmob": True}},
]


def wanted(ctx):
    return ctx.query.get("mobs") == "on"


async def on_entry(ctx):
    if not wanted(ctx):
        return
    mobs = creatures(False)
    await ctx.send(mobs)
    await ctx.send(positions(mobs))
    for line in LINES:
        await ctx.send(line)


async def on_command(ctx, said):
    # The core goes on to send the positions themselves.
    if wanted(ctx) and said == "others":
        await ctx.send(creatures(True))
    return False

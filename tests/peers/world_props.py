"""Zone props for the scripted world's meadow: a prop for every way one is
drawn (a lamp always lit, a lamp staggered by the clock, a signpost with
eight-direction pictures and a facing, a red lantern that lights, a barrel
and a tree lantern of fixed size, a bench and a wall torch, a fountain from
the old pictures), ground letters the decor rules grow on (woods with a
pool, a patch of bushes), and the game clock on command:

    clock H PHASE   sends the clock at hour H (0 to 23) in that phase
                    ("day", "dusk", "night", ...), as a world's clock turns

How the clock goes is chosen by the request path's query:
    clock=noon    after the entry fixtures the clock stands at 12:00, day
    clock=night   after the entry fixtures the clock stands at 23:00, night
    clock=blink   night, its hour switching between 23:00 and 10:00 every
                  four seconds: the staggered lamp burns only in the first
"""
import asyncio

# (kind, dx, dy, facing): the staggered lamp and the open grass mirrored
# across the player stay clear of other lights and props.
PROPS = [
    ("lamp@0", -3, 6, None),
    ("lamp", 11, 6, None),
    ("signpost_e", -1, 8, None),
    ("red_lantern", 8, -1, "w"),
    ("barrel", 0, -3, None),
    ("tree_lantern", 10, 3, None),
    ("furn:bench:e", 7, 1, None),
    ("furn:wall_torch", -6, 3, None),
    ("fountain", -9, -1, None),
]


def dress_view(ctx, view):
    if "rows" not in view:
        return
    props = view.setdefault("props", [])
    for kind, dx, dy, facing in PROPS:
        prop = {"k": kind, "dx": dx, "dy": dy, "dh": 0}
        if facing:
            prop["f"] = facing
        props.append(prop)
    rows = [list(row) for row in view["rows"]]
    r = view["radius"]

    def put(dx, dy, letter):
        rows[r - dy][dx + r] = letter

    # Woods in the north-east around a pool, and bushes in the south-east.
    for dx in range(5, 11):
        for dy in range(7, 12):
            put(dx, dy, "o" if 7 <= dx <= 8 and 8 <= dy <= 9 else "f")
    for dx in (7, 8):
        put(dx, -6, "j")
    view["rows"] = ["".join(row) for row in rows]


async def send_clock(ctx, hour, phase):
    await ctx.send({"t": "clock", "phase": phase, "hour": hour, "minute": 0})


async def blink(ctx):
    hour = 23
    try:
        while True:
            await send_clock(ctx, hour, "night")
            await asyncio.sleep(4)
            hour = 10 if hour == 23 else 23
    except Exception:  # the connection closed
        pass


async def on_entry(ctx):
    mode = ctx.query.get("clock")
    if mode == "noon":
        await send_clock(ctx, 12, "day")
    elif mode == "night":
        await send_clock(ctx, 23, "night")
    elif mode == "blink":
        ctx.state["blink"] = asyncio.ensure_future(blink(ctx))


async def on_command(ctx, said):
    words = said.split()
    if len(words) != 3 or words[0] != "clock" or not words[1].isdigit() or int(words[1]) > 23:
        return False
    await send_clock(ctx, int(words[1]), words[2])
    return True

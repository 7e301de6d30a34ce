"""One message that names very many things, as a hostile or a very busy
world would send it: a full "mini" view with N "others", a "battle" with N
fighters, a "folk" with N people or a "mobs" list with N creatures, all
standing around the view's centre (41 by 41 cells, so most of them are on
the minimaps and on screen, many on one cell); or a "near" list with N
people and creatures within range.

The command "many KIND N" sends one such message at once (KIND is mini,
battle, folk, mobs or near). With the query many=KIND (count=N, 100000 unless
told; many_in=S, 10 seconds unless told) it is sent S seconds after entry,
so a run can time the program's frames before and after it; the moment it
leaves goes to standard error as "many: sent KIND N at T" (T on the
monotonic clock)."""
import asyncio
import importlib
import json
import sys
import time

KINDS = ("mini", "battle", "folk", "mobs", "near")
SPREAD = 20  # cells from the centre on each axis


def core():
    main = sys.modules.get("__main__")
    return main if hasattr(main, "meadow_view") else importlib.import_module("scripted_world")


def spot(i):
    """A cell offset for the i-th thing: every cell of the square once, in a
    scattered order, then again."""
    side = 2 * SPREAD + 1
    cell = i * 7919 % (side * side)
    return cell % side - SPREAD, cell // side - SPREAD


def mini(ctx, n):
    world = core()
    ctx.state["many_vseq"] = ctx.state.get("many_vseq", 1000) + 1
    view = world.dressed(ctx, world.meadow_view(ctx.state["many_vseq"]))
    others = []
    for i in range(n):
        dx, dy = spot(i)
        others.append({"name": "Guest%d" % i, "people": "human", "dx": dx, "dy": dy, "dh": 0, "f": "south"})
    view["others"] = others
    return view


def folk(n):
    at = core().VIEW_AT
    others = []
    for i in range(n):
        dx, dy = spot(i)
        others.append({"name": "Guest%d" % i, "people": "human", "dx": dx, "dy": dy, "dh": 0,
                       "fine": [128, 128, 0]})
    return {"t": "folk", "zone_id": "meadow", "at": at, "others": others}


def mobs(n):
    at = core().VIEW_AT
    listed = []
    for i in range(n):
        dx, dy = spot(i)
        # Every other one is hurt, so distance alone does not spare it a plate.
        listed.append({"id": "wolf", "u": 1000 + i, "x": at[0] + dx, "y": at[1] + dy, "z": 0,
                       "name": "Wolf %d" % i, "level": 2, "hp": 10 + 10 * (i % 2), "mhp": 20, "hostile": True})
    return {"t": "mobs", "z": at[2], "list": listed}


def battle(n):
    at = core().VIEW_AT
    fighters = [{"id": "p1", "name": "Wren", "side": 1, "alive": True, "hp": 60, "max_hp": 60,
                 "at": [at[0], at[1]], "face": "e"}]
    for i in range(n):
        dx, dy = spot(i)
        # Within the meadow's view, beside the player.
        dx, dy = dx % 11 - 5, dy % 11 - 5
        fighters.append({"id": "wolf#%d" % i, "name": "Wolf %d" % i, "side": 2, "alive": True, "mob": True,
                         "hp": 20, "max_hp": 20, "level": 2, "at": [at[0] + dx, at[1] + dy], "face": "w"})
    return {"t": "battle", "fighters": fighters, "objects": [],
            "you": {"id": "p1", "my_turn": False, "row": "front"}, "round": 1, "left": 30,
            "turn_seconds": 30, "current": "wolf#0",
            "queue": [{"id": f["id"], "name": f["name"], "side": f["side"]} for f in fighters[:8]]}


def near(n):
    kinds = ("player", "creature", "npc")
    return {"t": "near", "near": [{"name": "Guest%d" % i, "kind": kinds[i % 3], "where": "north", "dist": i % 3,
                                   "verbs": ["look"]} for i in range(n)]}


def message(ctx, kind, n):
    if kind == "mini":
        return mini(ctx, n)
    if kind == "folk":
        return folk(n)
    if kind == "mobs":
        return mobs(n)
    if kind == "near":
        return near(n)
    return battle(n)


async def send(ctx, kind, n):
    text = json.dumps(message(ctx, kind, n), separators=(",", ":"))
    await ctx.send(text)
    return len(text)


async def later(ctx, kind, n, seconds):
    await asyncio.sleep(seconds)
    try:
        size = await send(ctx, kind, n)
    except Exception:  # the program may have gone
        return
    print("many: sent %s %d (%d bytes) at %.6f" % (kind, n, size, time.monotonic()), file=sys.stderr, flush=True)


async def on_entry(ctx):
    kind = ctx.query.get("many")
    if kind not in KINDS:
        return
    n = int(ctx.query.get("count", "100000"))
    asyncio.ensure_future(later(ctx, kind, n, float(ctx.query.get("many_in", "10"))))


async def on_command(ctx, said):
    words = said.split()
    if len(words) != 3 or words[0] != "many" or words[1] not in KINDS or not words[2].isdigit():
        return False
    await send(ctx, words[1], min(int(words[2]), 1000000))
    return True

"""A storm of fights, as a hostile or a very busy world would send them.

With the path query storm=N, N fights a second (20 unless told) begin and
end, from storm_in=S seconds after entry (3 unless told) for storm_for=T
seconds (40 unless told): each is the scripted fight's "battle" snapshot, a
critical blow in a "text" line with its fx, the "battle_end" and the
"fight_end" page with the spoils. Its fights ask for their music (a
"music_list" naming a world file for the fight is sent first), and while the
storm lasts the sounds the program asks of this world are never answered:
each request is held open until the storm is over. The storm's start and end go
to standard error as "storm: began at T" and "storm: ended at T, F fights"
(T on the monotonic clock)."""
import asyncio
import importlib
import sys
import time

import websockets

HOLD_SOUNDS = False
OVER = None  # an asyncio.Event set when the storm is over, made on the world's loop


def fight_module():
    return sys.modules.get("world_fight") or importlib.import_module("world_fight")


def number(query, name, fallback):
    try:
        return max(0.0, float(query.get(name, fallback)))
    except ValueError:
        return fallback


async def storm(ctx, per_second, wait, seconds):
    try:
        await fights_for(ctx, per_second, wait, seconds)
    except websockets.exceptions.ConnectionClosed:
        pass
    finally:
        storm_over().set()


def storm_over():
    global OVER
    if OVER is None:
        OVER = asyncio.Event()
    return OVER


async def fights_for(ctx, per_second, wait, seconds):
    global HOLD_SOUNDS
    fights = fight_module()
    await asyncio.sleep(wait)
    await ctx.send({"t": "music_list", "zone_times": {"greenwood": {"day": "meadow song"}},
                    "battle": {"greenwood": "storm drums"}, "sfx": {"crit": "storm thud"}})
    HOLD_SOUNDS = True
    began = time.monotonic()
    print("storm: began at %.3f" % began, file=sys.stderr, flush=True)
    fight = {"on": False, "previews": 0, "task": None, "timer": None}
    count = 0
    gap = 1.0 / per_second if per_second > 0 else 1.0
    while time.monotonic() - began < seconds:
        fights.new_fight(fight)
        fight["mine"] = True
        await ctx.send(fights.snapshot(fight, "p1"))
        await ctx.send(fights.line("Wren strikes the Grey Wolf: a critical blow of 7.", k="crit", d="phys",
                                   who="Wren", to="wolf#1", n=7))
        await ctx.send({"t": "battle_end", "winner": 1})
        await ctx.send(fights.SPOILS)
        count += 1
        # Fights keep their pace whatever each took to send.
        await asyncio.sleep(max(0.0, began + count * gap - time.monotonic()))
    print("storm: ended at %.3f, %d fights" % (time.monotonic(), count), file=sys.stderr, flush=True)
    HOLD_SOUNDS = False
    storm_over().set()


async def on_entry(ctx):
    if "storm" not in ctx.query:
        return
    per_second = number(ctx.query, "storm", 20) or 20
    wait, seconds = number(ctx.query, "storm_in", 3), number(ctx.query, "storm_for", 40)
    ctx.state["storm"] = asyncio.get_running_loop().create_task(storm(ctx, per_second, wait, seconds))


async def on_http(path, query):
    if not HOLD_SOUNDS or not path.startswith("/sounds/"):
        return None
    await storm_over().wait()
    return 503, [("Content-Type", "text/plain")], b"The storm is over.\n"

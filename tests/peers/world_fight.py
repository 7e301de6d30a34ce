"""A fight on squares near the view's centre, for the scripted world.

Started by the command "fight", or by the path query fight=S: S seconds after
entry (0 at once). Wren and Tobin (side 1) face two wolves and a boss, the
Grave Warden (side 2), on squares of the meadow.

The fight is a list of beats (BEATS). The first beat opens the fight on my
turn; every answer of mine (a fight command, see ANSWERS) or a turn that runs
out (TURN_SECONDS) plays the next beat: "text" lines with an "fx" object,
"battle" snapshots, and last "battle_end" and the "fight_end" page. "flee"
ends the fight at once. A snapshot is the full picture of the fight, built
from FIGHTERS with the beat's changes laid over it.

A "preview" request is answered from PREVIEWS; the first one of a connection
first gets a late reply meant for another target, as a world answers an
older request.
"""
import asyncio
import copy
import json

import websockets

# The view's centre of the core's meadow: the fight stands around it.
CENTRE = (40, -20)
HEIGHT_STEP = 3
TURN_SECONDS = 30
BEAT_GAP = 0.2  # seconds between the messages of a beat

# Squares as offsets from the centre.
FIGHTERS = [
    {"id": "p1", "name": "Wren", "side": 1, "alive": True, "hp": 64, "max_hp": 80, "mp": 30, "max_mp": 40,
     "sp": 20, "max_sp": 25, "known": True, "level": 5, "at": [0, 0], "face": "ne",
     "status": ["blessed"], "reach": {"hit": True, "near": True, "shot": True}},
    {"id": "p2", "name": "Tobin", "side": 1, "alive": True, "hp": 40, "max_hp": 70, "known": True, "level": 4,
     "at": [-1, 1], "face": "e", "status": ["shielded", 7]},
    {"id": "wolf#1", "name": "Grey Wolf", "side": 2, "alive": True, "mob": True, "hp": 30, "max_hp": 30,
     "known": True, "level": 3, "at": [3, 2], "face": "sw", "cm": 90, "reach": {"hit": True, "near": True}},
    {"id": "wolf#2", "name": "Lean Wolf", "side": 2, "alive": True, "mob": True, "hp": 26, "max_hp": 30,
     "level": 3, "at": [4, 0], "face": "w", "cm": 85, "pct": 87, "status": ["slowed"]},
    {"id": "warden", "name": "Grave Warden", "side": 2, "alive": True, "mob": True, "hp": 180, "max_hp": 200,
     "level": 9, "at": [4, 3], "face": "sw", "tier": "boss", "cast": {"skill": "Grave Chill", "target": "p1"},
     "parts": [{"name": "lantern", "pct": 60, "near": True}, {"name": "shield", "pct": 0, "broken": True}],
     "reach": {"hit": False, "near": False, "shot": True}},
]

OBJECTS = [
    {"id": "o1", "name": "Mossy boulder", "look": "rock", "x": -2, "y": 3},
    {"id": "o2", "name": "Brazier", "look": "brazier", "x": 2, "y": -2, "pct": 40, "burning": True},
]

SKILLS = [
    {"name": "Firebolt", "id": "firebolt", "cls": "mage", "family": "bolt", "cost": {"mp": 5},
     "target": "enemy", "ok": True, "dtype": "fire"},
    {"name": "Cleave", "cost": {"sp": 6, "hp_pct": 0}, "target": "enemy", "melee": True, "ok": True},
    {"name": "Mend", "cost": {"mp": 8}, "target": "ally", "ok": True},
    {"name": "Frost Nova", "cost": {"mp": 12, "sp": 4}, "target": "enemies", "ok": False,
     "why": "Not enough spirit."},
]

ITEMS = [{"name": "Healing Draught", "count": 2}, {"name": "Smoke Pellet"}]

# My squares to step to: my own square comes too, as worlds send it.
REACH = [(0, 0), (1, 0), (0, -1), (1, -1), (-1, 0)]

ORDER = ["p1", "wolf#1", "p2", "warden", "wolf#2"]

PREVIEWS = {
    "wolf#1": {"name": "Attack", "target_name": "Grey Wolf", "hit": 82, "least": 6, "most": 11, "crit": 9,
               "hp": 30, "max_hp": 30, "left": [19, 24], "reasons": [{"what": "Flanked", "pct": 10}],
               "counter": {"least": 2, "most": 5, "hit": 40}},
    "wolf#2": {"name": "Attack", "target_name": "Lean Wolf", "hit": 75, "least": 6, "most": 11, "crit": 9,
               "hp": 26, "max_hp": 30, "left": [15, 20]},
    "warden": {"name": "Attack", "target_name": "Grave Warden", "hit": 41, "least": 3, "most": 7, "crit": 2,
               "hp": 180, "max_hp": 200, "left": [173, 177], "reasons": [{"what": "Shield", "pct": -25}]},
}

ANSWERS = {"attack", "skill", "cast", "use", "guard", "endturn", "wait", "stride", "north", "south", "east",
           "west", "face"}


def line(text, **fx):
    return ("text", {"t": "text", "kind": "battle", "text": text, "fx": fx})


def snapshot(current, mine, round_number, changes=None, **extra):
    return ("battle", {"current": current, "mine": mine, "round": round_number, "changes": changes or {},
                       "extra": extra})


BEATS = [
    # The opening: my turn.
    [snapshot("p1", True, 1)],
    # My first answer, the foes' turn, and my turn again.
    [
        line("Wren calls on the fire: Ignis!", k="act", who="Wren", tgt="Grey Wolf", words="Ignis!", d="fire",
             spell=True, sh="bolt", skill="Firebolt"),
        line("Wren's firebolt scorches the Grey Wolf for 7.", k="crit", n=7, who="Wren", tgt="Grey Wolf",
             d="fire", spell=True),
        snapshot("wolf#1", False, 1, {"wolf#1": {"hp": 23, "face": "w"}}, thinking={"cmd": "Attack"}),
        line("The Grey Wolf snaps at Tobin and misses.", k="miss", n=0, who="Grey Wolf", tgt="Tobin"),
        line("The Grave Warden mends itself for 90.", k="heal", n=90, who="Grave Warden", tgt="Grave Warden"),
        line("Wren is poisoned by the Warden's chill.", k="status", who="Grave Warden", tgt="Wren",
             d="poison"),
        line("Wren takes 4 from the poison.", k="dot", n=4, tgt="Wren", d="poison"),
        snapshot("p1", True, 2, {"wolf#1": {"hp": 23, "face": "w"}, "p1": {"hp": 60, "status": ["poisoned"]}},
                 facing=False),
    ],
    # My second answer ends it.
    [
        line("Wren swings: For the meadow!", k="act", who="Wren", tgt="Grey Wolf", words="For the meadow!",
             d="phys"),
        line("Wren smashes the Grey Wolf for 18.", k="hit", n=18, who="Wren", tgt="Grey Wolf", d="phys"),
        line("The Grey Wolf falls.", k="down", who="Grey Wolf"),
        ("battle_end", {"t": "battle_end", "winner": 1}),
        ("page", {"t": "page", "name": "fight_end", "you": "Wren",
                  "rows": [{"name": "Wren", "xp": 140, "gold": 35,
                            "loot": ["Wolf pelt", "Grave lantern shard", "Bone whistle", "Copper ring",
                                     "Warden's key"]},
                           {"name": "Tobin", "xp": 140, "gold": 35, "loot": ["Wolf fang"]}],
                  "notes": ["The Grave Warden flees into the mist.", 3, "Tobin is level 5 now."]}),
    ],
]


def square(at):
    return [CENTRE[0] + at[0], CENTRE[1] + at[1]]


def fight_snapshot(current, mine, round_number, changes, extra):
    fighters = []
    for f in FIGHTERS:
        f = copy.deepcopy(f)
        f.update(changes.get(f["id"], {}))
        f["at"] = square(f["at"])
        f["h"] = HEIGHT_STEP
        fighters.append(f)
    objects = [dict(o, x=CENTRE[0] + o["x"], y=CENTRE[1] + o["y"]) for o in OBJECTS]
    names = {f["id"]: f["name"] for f in FIGHTERS}
    sides = {f["id"]: f["side"] for f in FIGHTERS}
    first = ORDER.index(current)
    queue = [{"id": i, "name": names[i], "side": sides[i], "now": i == current, "next_round": n < first}
             for n, i in enumerate(ORDER)]
    queue = queue[first:] + queue[:first]
    you = {"id": "p1", "my_turn": mine, "facing": extra.get("facing", False), "moved": False, "move": 3,
           "row": "front", "reach": ["%d,%d" % tuple(square(r)) for r in REACH] + ["beside the well"],
           "skills": SKILLS, "items": ITEMS}
    message = {"t": "battle", "fighters": fighters, "objects": objects, "you": you, "round": round_number,
               "left": TURN_SECONDS, "turn_seconds": TURN_SECONDS, "paused": False, "current": current,
               "queue": queue}
    if "thinking" in extra:
        message["thinking"] = extra["thinking"]
    return message


def fight_of(ctx):
    return ctx.state.setdefault("fight", {"on": False, "beat": 0, "mine": False, "task": None, "timer": None,
                                          "previews": 0})


async def send_beat(ctx, fight, beat):
    for kind, body in beat:
        if kind == "battle":
            fight["mine"] = body["mine"]
            body = fight_snapshot(body["current"], body["mine"], body["round"], body["changes"], body["extra"])
        await ctx.send(body)
        if kind == "battle_end":
            fight["on"] = False
        await asyncio.sleep(BEAT_GAP)


async def play(ctx, fight):
    """The next beat, then the clock of my turn while it is mine."""
    try:
        beat = BEATS[fight["beat"]]
        fight["beat"] += 1
        fight["mine"] = False
        await send_beat(ctx, fight, beat)
        if fight["on"] and fight["mine"]:
            fight["timer"] = asyncio.get_running_loop().create_task(turn_runs_out(ctx, fight))
    except websockets.exceptions.ConnectionClosed:
        pass


async def turn_runs_out(ctx, fight):
    await asyncio.sleep(TURN_SECONDS)
    if fight["on"] and fight["mine"]:
        try:
            await ctx.send(line("Wren hesitates, and the moment passes.")[1])
        except websockets.exceptions.ConnectionClosed:
            return
        fight["task"] = asyncio.get_running_loop().create_task(play(ctx, fight))


def stop_timer(fight):
    if fight["timer"]:
        fight["timer"].cancel()
        fight["timer"] = None


async def start(ctx):
    fight = fight_of(ctx)
    if fight["on"]:
        await ctx.send({"t": "text", "kind": "system", "text": "You are already fighting."})
        return
    fight.update(on=True, beat=0, mine=False)
    fight["task"] = asyncio.get_running_loop().create_task(play(ctx, fight))


async def start_later(ctx, seconds):
    await asyncio.sleep(seconds)
    try:
        await start(ctx)
    except websockets.exceptions.ConnectionClosed:
        pass


async def on_entry(ctx):
    if "fight" in ctx.query:
        try:
            seconds = max(0.0, float(ctx.query["fight"]))
        except ValueError:
            return
        ctx.state["fight_start"] = asyncio.get_running_loop().create_task(start_later(ctx, seconds))


async def on_command(ctx, said):
    words = said.split()
    if said == "fight":
        await start(ctx)
        return True
    fight = fight_of(ctx)
    if not fight["on"] or not words or (words[0] not in ANSWERS and said != "flee"):
        return False
    if not fight["mine"]:
        await ctx.send({"t": "text", "kind": "system", "text": "It is not your turn."})
        return True
    stop_timer(fight)
    fight["mine"] = False
    if said == "flee":
        fight["on"] = False
        await ctx.send(line("Wren runs for the trees.", k="flee", who="Wren")[1])
        await ctx.send({"t": "battle_end", "winner": 2, "reason": "fled"})
        return True
    fight["task"] = asyncio.get_running_loop().create_task(play(ctx, fight))
    return True


async def on_message(ctx, kind, value):
    if kind != "preview":
        return False
    fight = fight_of(ctx)
    act, target = str(value.get("act", "")), str(value.get("target", ""))
    fight["previews"] += 1
    if fight["previews"] == 1:
        late = next(t for t in PREVIEWS if t != target)
        await ctx.send(dict(PREVIEWS[late], t="preview", act=act, target=late))
    if target in PREVIEWS:
        await ctx.send(dict(PREVIEWS[target], t="preview", act=act, target=target))
    else:
        await ctx.send({"t": "preview", "act": act, "target": target, "none": True})
    return True

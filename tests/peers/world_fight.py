"""A fight on squares near the view's centre, for the scripted world.

Started by the command "fight", or by the path query fight=S: S seconds after
entry (0 at once). Wren and Tobin (side 1) face two wolves and a boss, the
Grave Warden (side 2), on squares of the meadow, with a boulder, a
burning brazier, an oak, a bramble and a standing stone on squares of
their own.

The fight answers me turn by turn. Each answer of mine ("attack ID",
"skill NAME [ID]", "use ITEM [on ID]", "guard", "endturn" or "wait",
"stride DX DY", "north 1" and the other three ways, "face WORD", "flee") is
told in "text" lines with an "fx" object; then the foes' turn comes with
"thinking", their acts in lines of their own, and my turn again, each as a
"battle" snapshot: the full picture of the fight. A step or a stride is
followed by a facing question (my turn with "facing"), which "face WORD"
answers; when its time runs out the world settles it itself. A turn of mine
that runs out (TURN_SECONDS, or S seconds with the query turn=S, which
slow test machines use; a facing question then waits as long) passes to
the foes. When both wolves fall the
Warden flees: "battle_end" and the "fight_end" page with the spoils. "flee"
ends the fight at once. With the query long_skill=N the snapshots offer one
skill alone, foe-aimed, named "Blast" and x's to N bytes, as a careless
world might.

Damage is fixed, so tests know the lines: the first blow of a fight is a
critical 7, every later attack 24, a Firebolt 15, a Frost Nova 9 on every
living foe; the wolves fall in four blows. A skill costs what it says, taken
from my spirit, stamina or health, and each snapshot says which skills those
figures allow: Starfall asks more spirit than I ever have. A victory sends
the player's "stats" again with the spoils' gold and experience added. A "preview" request is answered from PREVIEWS; the first one of a
connection first gets a late reply meant for another target, as a world
answers an older request.

Each line of the fight is also recorded as {"event": "fight_line", "text":
...} as it is sent, so that a test knows every line a player should hear.
"""
import asyncio
import copy
import json
import sys

import websockets

# The view's centre of the core's meadow: the fight stands around it.
CENTRE = (40, -20)
HEIGHT_STEP = 3
TURN_SECONDS = 30
FACING_SECONDS = 8
BEAT_GAP = 0.2  # seconds between the messages of a turn

# Squares as offsets from the centre.
FIGHTERS = [
    {"id": "p1", "name": "Wren", "side": 1, "alive": True, "hp": 64, "max_hp": 80, "mp": 30, "max_mp": 40,
     "sp": 20, "max_sp": 25, "known": True, "level": 5, "at": [0, 0], "face": "ne",
     "status": ["haste"], "reach": {"hit": True, "near": True, "shot": True}},
    {"id": "p2", "name": "Tobin", "side": 1, "alive": True, "hp": 40, "max_hp": 70, "known": True, "level": 4,
     "at": [-1, 1], "face": "e", "status": ["ward", 7]},
    {"id": "wolf#1", "name": "Grey Wolf", "side": 2, "alive": True, "mob": True, "hp": 30, "max_hp": 30,
     "known": True, "level": 3, "at": [3, 2], "face": "sw", "cm": 90, "reach": {"hit": True, "near": True}},
    {"id": "wolf#2", "name": "Lean Wolf", "side": 2, "alive": True, "mob": True, "hp": 26, "max_hp": 30,
     "level": 3, "at": [4, 0], "face": "w", "cm": 85, "pct": 87, "status": ["slow"]},
    {"id": "warden", "name": "Grave Warden", "side": 2, "alive": True, "mob": True, "hp": 180, "max_hp": 200,
     "level": 9, "at": [4, 3], "face": "sw", "tier": "boss", "cast": {"skill": "Grave Chill", "target": "p1"},
     "parts": [{"name": "lantern", "pct": 60, "near": True}, {"name": "shield", "pct": 0, "broken": True}],
     "reach": {"hit": False, "near": False, "shot": True}},
]

OBJECTS = [
    {"id": "o1", "name": "Mossy boulder", "look": "rock", "x": -2, "y": 3},
    {"id": "o2", "name": "Brazier", "look": "brazier", "x": 2, "y": -2, "pct": 40, "burning": True},
    {"id": "o3", "name": "Old oak", "look": "tree", "x": -3, "y": -1},
    {"id": "o4", "name": "Bramble", "look": "bush", "x": 2, "y": 3},
    {"id": "o5", "name": "Standing stone", "look": "stone", "x": 1, "y": -3, "pct": 70},
]

# Whether each can be used now ("ok", and "why" not) is worked out from my
# figures for every snapshot (usable()).
SKILLS = [
    {"name": "Firebolt", "id": "firebolt", "cls": "mage", "family": "bolt", "cost": {"mp": 5},
     "target": "enemy", "dtype": "fire"},
    {"name": "Cleave", "cls": "warrior", "cost": {"sp": 6, "hp_pct": 0}, "target": "enemy", "melee": True},
    {"name": "Mend", "cls": "priest", "cost": {"mp": 8}, "target": "ally"},
    {"name": "Starfall", "cls": "mage", "cost": {"mp": 45}, "target": "enemies", "dtype": "holy"},
    {"name": "Frost Nova", "cls": "mage", "cost": {"mp": 12, "sp": 4}, "target": "enemies", "dtype": "frost"},
]

ITEMS = [{"name": "Healing Draught", "count": 2}, {"name": "Smoke Pellet"}]

# My squares to step to, around my own, which comes too, as worlds send it.
REACH = [(0, 0), (1, 0), (0, 1), (0, -1), (-1, 0)]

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

STEPS = {"north": (0, 1), "south": (0, -1), "east": (1, 0), "west": (-1, 0)}
FACINGS = {"east": "e", "northeast": "ne", "north": "n", "northwest": "nw", "west": "w", "southwest": "sw",
           "south": "s", "southeast": "se"}
ANSWERS = {"attack", "skill", "cast", "use", "guard", "endturn", "wait", "stride", "face", "flee"} | set(STEPS)

SPOILS = {"t": "page", "name": "fight_end", "you": "Wren",
          "rows": [{"name": "Wren", "xp": 140, "gold": 35,
                    "loot": ["Wolf pelt", "Grave lantern shard", "Bone whistle", "Copper ring", "Warden's key"]},
                   {"name": "Tobin", "xp": 140, "gold": 35, "loot": ["Wolf fang"]}],
          "notes": ["The Grave Warden flees into the mist.", 3, "Tobin is level 5 now."]}


def line(text, **fx):
    message = {"t": "text", "kind": "battle", "text": text}
    if fx:
        message["fx"] = fx
    return message


def winnings(ctx):
    """The player's "stats" as last sent, with the spoils' gold and experience added."""
    stats = ctx.state.get("stats")
    if not stats:
        stats = json.loads(ctx.named(ctx.fixtures.get("stats", '{"t":"stats"}')))
    stats = dict(stats)
    mine = next((r for r in SPOILS["rows"] if r["name"] == SPOILS["you"]), {})
    stats["gold"] = stats.get("gold", 0) + mine.get("gold", 0)
    stats["xp"] = stats.get("xp", 0) + mine.get("xp", 0)
    return stats


def fight_of(ctx):
    return ctx.state.setdefault("fight", {"on": False, "previews": 0, "task": None, "timer": None})


def turn_seconds(fight):
    return fight.get("turn") or TURN_SECONDS


def facing_seconds(fight):
    return fight.get("turn") or FACING_SECONDS


def new_fight(fight):
    fight.update(on=True, round=1, mine=False, facing=False, blows=0, moved=False,
                 fighters={f["id"]: copy.deepcopy(f) for f in FIGHTERS},
                 objects=[copy.deepcopy(o) for o in OBJECTS], items=copy.deepcopy(ITEMS))


def square(at):
    return [CENTRE[0] + at[0], CENTRE[1] + at[1]]


def refusal(me, skill):
    """Why my figures do not allow the skill now; None when they do."""
    cost = skill.get("cost", {})
    if me.get("mp", 0) < cost.get("mp", 0):
        return "Not enough spirit."
    if me.get("sp", 0) < cost.get("sp", 0):
        return "Not enough stamina."
    if cost.get("hp_pct", 0) and me["hp"] <= me["max_hp"] * cost["hp_pct"] / 100:
        return "Not enough health."
    return None


def usable(me):
    """The skills as a snapshot lists them: whether each can be used now, and why not."""
    out = []
    for skill in SKILLS:
        why = refusal(me, skill)
        out.append(dict(skill, ok=True) if why is None else dict(skill, ok=False, why=why))
    return out


def long_skill(fight):
    n = fight.get("long_skill", 0)
    return [{"name": "Blast" + "x" * (n - 5), "cls": "mage", "target": "enemy", "ok": True}] if n > 5 else []


def spend(me, skill):
    cost = skill.get("cost", {})
    me["mp"] = me.get("mp", 0) - cost.get("mp", 0)
    me["sp"] = me.get("sp", 0) - cost.get("sp", 0)
    me["hp"] -= me["max_hp"] * cost.get("hp_pct", 0) // 100


def snapshot(fight, current, thinking=None):
    fighters = []
    for f in fight["fighters"].values():
        f = copy.deepcopy(f)
        f["at"] = square(f["at"])
        f["h"] = HEIGHT_STEP
        fighters.append(f)
    objects = [dict(o, x=CENTRE[0] + o["x"], y=CENTRE[1] + o["y"]) for o in fight["objects"]]
    living = [i for i in ORDER if fight["fighters"][i]["alive"]]
    first = living.index(current) if current in living else 0
    queue = [{"id": i, "name": fight["fighters"][i]["name"], "side": fight["fighters"][i]["side"],
              "now": i == current, "next_round": n < first} for n, i in enumerate(living)]
    queue = queue[first:] + queue[:first]
    me = fight["fighters"]["p1"]["at"]
    reach = ["%d,%d" % tuple(square((me[0] + dx, me[1] + dy))) for dx, dy in REACH] if not fight["moved"] else []
    you = {"id": "p1", "my_turn": fight["mine"], "facing": fight["facing"], "moved": fight["moved"], "move": 3,
           "row": "front", "reach": reach + ["beside the well"], "skills": long_skill(fight) or usable(fight["fighters"]["p1"]),
           "items": [i for i in fight["items"] if i.get("count", 1) > 0]}
    left = facing_seconds(fight) if fight["facing"] else turn_seconds(fight)
    message = {"t": "battle", "fighters": fighters, "objects": objects, "you": you, "round": fight["round"],
               "left": left, "turn_seconds": left, "paused": False, "current": current, "queue": queue}
    if thinking:
        message["thinking"] = thinking
    return message


async def send(ctx, message):
    """Sends a message; a line of the fight goes to the record as well."""
    await ctx.send(message)
    emit = getattr(sys.modules.get("__main__"), "emit", None)
    if emit and message.get("t") == "text" and message.get("kind") == "battle":
        emit({"conn": ctx.conn, "event": "fight_line", "text": message["text"]})


async def send_all(ctx, messages):
    for m in messages:
        await send(ctx, m)
        await asyncio.sleep(BEAT_GAP)


def named(fight, target):
    f = fight["fighters"].get(target)
    return f if f and f["alive"] else None


def hurt(f, amount, out):
    f["hp"] = max(0, f["hp"] - amount)
    f.pop("pct", None)
    if f["hp"] == 0:
        f["alive"] = False
        out.append(line("The %s falls." % f["name"], k="down", who=f["name"]))


def strike_object(fight, target, out):
    for o in fight["objects"]:
        if o["id"] == target:
            o["pct"] = o.get("pct", 100) - 50
            out.append(line("Wren strikes the %s." % o["name"], k="hit", n=0, who="Wren", tgt=o["name"], d="phys"))
            if o["pct"] <= 0:
                fight["objects"].remove(o)
                out.append(line("The %s breaks apart." % o["name"]))
            return True
    return False


def attack(fight, target, out):
    f = named(fight, target)
    if not f:
        return strike_object(fight, target, out)
    fight["blows"] += 1
    if fight["blows"] == 1:
        out.append(line("Wren calls on the fire: Ignis!", k="act", who="Wren", tgt=f["name"], words="Ignis!",
                        d="fire", spell=True, sh="bolt", skill="Firebolt"))
        out.append(line("Wren's firebolt scorches the %s for 7." % f["name"], k="crit", n=7, who="Wren", tgt=f["name"],
                        d="fire", spell=True))
        hurt(f, 7, out)
    else:
        out.append(line("Wren swings: For the meadow!", k="act", who="Wren", tgt=f["name"],
                        words="For the meadow!", d="phys", sh="hit"))
        out.append(line("Wren smashes the %s for 24." % f["name"], k="hit", n=24, who="Wren", tgt=f["name"],
                        d="phys"))
        hurt(f, 24, out)
    return True


def heal(f, amount, out, who):
    f["hp"] = min(f["max_hp"], f["hp"] + amount)
    out.append(line("%s mends %s for %d." % (who, f["name"], amount), k="heal", n=amount, who=who, tgt=f["name"]))


def act(fight, words, out):
    """My answer as lines; False when it is no answer the fight takes."""
    me = fight["fighters"]["p1"]
    verb = words[0]
    if verb == "attack" and len(words) == 2:
        return attack(fight, words[1], out)
    if verb in ("skill", "cast") and len(words) >= 2:
        # A skill's name may hold blanks ("skill Frost Nova"); what follows it names the target.
        said = " ".join(words[1:])
        named_skills = [s for s in SKILLS if said == s["name"] or said.startswith(s["name"] + " ")]
        skill = max(named_skills, key=lambda s: len(s["name"]), default=None)
        if not skill or refusal(me, skill):
            return False
        aim = said[len(skill["name"]):].strip()
        target = named(fight, aim) if aim else None
        d = skill.get("dtype", "phys")
        if skill["target"] == "ally":
            spend(me, skill)
            out.append(line("Wren calls on the light.", k="act", who="Wren", tgt=(target or me)["name"],
                            d="holy", spell=True, sh="heal", skill=skill["name"]))
            heal(target or me, 20, out, "Wren")
            return True
        if skill["target"] == "enemies":
            spend(me, skill)
            out.append(line("Wren casts %s." % skill["name"], k="act", who="Wren", d=d, spell=True, sh="area",
                            skill=skill["name"]))
            for foe in [f for f in fight["fighters"].values() if f["alive"] and f["side"] != 1]:
                out.append(line("Wren's %s bites the %s for 9." % (skill["name"], foe["name"]), k="hit", n=9,
                                who="Wren", tgt=foe["name"], d=d, spell=True))
                hurt(foe, 9, out)
            return True
        if not target:
            if aim and strike_object(fight, aim, out):
                spend(me, skill)
                return True
            return False
        spend(me, skill)
        out.append(line("Wren casts %s." % skill["name"], k="act", who="Wren", tgt=target["name"],
                        d=d, spell=True, sh="bolt", skill=skill["name"]))
        out.append(line("Wren casts %s at the %s for 15." % (skill["name"], target["name"]), k="hit", n=15,
                        who="Wren", tgt=target["name"], d=d, spell=True))
        hurt(target, 15, out)
        return True
    if verb == "use" and len(words) >= 2:
        said = " ".join(words[1:])
        name, _, on = said.partition(" on ")
        item = next((i for i in fight["items"] if i["name"] == name and i.get("count", 1) > 0), None)
        target = named(fight, on) if on else me
        if not item or not target or target["side"] != 1:
            return False
        item["count"] = item.get("count", 1) - 1
        heal(target, 25, out, "The draught")
        return True
    if verb == "guard":
        me["status"] = me.get("status", []) + ["guard"]
        out.append(line("Wren raises a guard.", k="status", who="Wren", tgt="Wren", d="guard"))
        return True
    if verb in ("endturn", "wait"):
        out.append(line("Wren waits."))
        return True
    step = None
    if verb == "stride" and len(words) == 3:
        try:
            step = (int(words[1]), int(words[2]))
        except ValueError:
            return False
    elif verb in STEPS:
        step = STEPS[verb]
    if step is not None:
        if step not in REACH or fight["moved"]:
            return False
        me["at"] = [me["at"][0] + step[0], me["at"][1] + step[1]]
        fight["moved"] = True
        fight["facing"] = True
        out.append(line("Wren moves.", k="move", who="Wren"))
        return True
    return False


def foes_turn(fight):
    """The foes' acts: the wolves bite, the Warden mends or curses."""
    out = []
    mine = fight["fighters"]
    wolves = [w for w in ("wolf#1", "wolf#2") if mine[w]["alive"]]
    if wolves:
        first = wolves[0]
        out.append(snapshot(fight, first, {"cmd": "Attack"}))
        mine[first]["face"] = "w"
        out.append(line("The %s snaps at Tobin and misses." % mine[first]["name"], k="miss", n=0,
                        who=mine[first]["name"], tgt="Tobin"))
    warden = mine["warden"]
    if fight["round"] == 1:
        warden["hp"] = min(warden["max_hp"], warden["hp"] + 90)
        out.append(line("The Grave Warden draws on the grave.", k="act", who="Grave Warden", tgt="Grave Warden",
                        d="shadow", spell=True, sh="heal"))
        out.append(line("The Grave Warden mends itself for 90.", k="heal", n=90, who="Grave Warden",
                        tgt="Grave Warden"))
        mine["p1"]["status"] = ["poison"]
        out.append(line("The Grave Warden breathes: Grave Chill!", k="act", who="Grave Warden",
                        words="Grave Chill!", d="shadow", spell=True, sh="area", skill="Grave Chill"))
        out.append(line("Wren is poisoned by the Warden's chill.", k="status", who="Grave Warden", tgt="Wren",
                        d="poison"))
    if "poison" in mine["p1"]["status"]:
        mine["p1"]["hp"] = max(1, mine["p1"]["hp"] - 4)
        out.append(line("Wren takes 4 from the poison.", k="dot", n=4, tgt="Wren", d="poison"))
    return out


async def after_my_turn(ctx, fight, out):
    """My act's lines, then the end, a facing question, or the foes and my next turn."""
    wolves_down = not any(fight["fighters"][w]["alive"] for w in ("wolf#1", "wolf#2"))
    if wolves_down:
        fight["on"] = False
        # The last wolf is seen falling before the fight ends.
        await send_all(ctx, out + [snapshot(fight, "p1"), {"t": "battle_end", "winner": 1}, SPOILS, winnings(ctx)])
        return
    if fight["facing"]:
        fight["mine"] = True
        await send_all(ctx, out + [snapshot(fight, "p1")])
        start_timer(ctx, fight, facing_seconds(fight))
        return
    fight["mine"] = False
    out = out + foes_turn(fight)
    fight["round"] += 1
    fight["moved"] = False
    fight["mine"] = True
    out.append(snapshot(fight, "p1"))
    await send_all(ctx, out)
    start_timer(ctx, fight, turn_seconds(fight))


async def play(ctx, fight, out):
    try:
        await after_my_turn(ctx, fight, out)
    except websockets.exceptions.ConnectionClosed:
        pass


async def time_runs_out(ctx, fight, seconds):
    await asyncio.sleep(seconds)
    if not (fight["on"] and fight["mine"]):
        return
    fight["mine"] = False
    if fight["facing"]:
        out = [line("Wren keeps facing %s." % fight["fighters"]["p1"]["face"])]
        fight["facing"] = False
    else:
        out = [line("Wren hesitates, and the moment passes.")]
    fight["task"] = asyncio.get_running_loop().create_task(play(ctx, fight, out))


def start_timer(ctx, fight, seconds):
    stop_timer(fight)
    fight["timer"] = asyncio.get_running_loop().create_task(time_runs_out(ctx, fight, seconds))


def stop_timer(fight):
    if fight.get("timer"):
        fight["timer"].cancel()
        fight["timer"] = None


async def start(ctx):
    fight = fight_of(ctx)
    try:
        fight["turn"] = max(1, int(ctx.query.get("turn", 0))) if "turn" in ctx.query else None
    except ValueError:
        fight["turn"] = None
    fight["long_skill"] = int(ctx.query["long_skill"]) if ctx.query.get("long_skill", "").isdigit() else 0
    if fight["on"]:
        await ctx.send({"t": "text", "kind": "system", "text": "You are already fighting."})
        return
    new_fight(fight)
    fight["mine"] = True
    try:
        await ctx.send(snapshot(fight, "p1"))
    except websockets.exceptions.ConnectionClosed:
        return
    start_timer(ctx, fight, turn_seconds(fight))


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
    if not fight["on"] or not words or words[0] not in ANSWERS:
        return False
    if not fight["mine"]:
        await ctx.send({"t": "text", "kind": "system", "text": "It is not your turn."})
        return True
    if fight["facing"]:
        if words[0] != "face" or len(words) != 2 or words[1] not in FACINGS:
            await ctx.send({"t": "text", "kind": "system", "text": "Face which way?"})
            return True
        stop_timer(fight)
        fight["fighters"]["p1"]["face"] = FACINGS[words[1]]
        fight["facing"] = False
        fight["mine"] = False
        out = [line("Wren turns to face %s." % words[1])]
        fight["task"] = asyncio.get_running_loop().create_task(play(ctx, fight, out))
        return True
    if said == "flee":
        stop_timer(fight)
        fight["on"] = False
        await send(ctx, line("Wren runs for the trees.", k="flee", who="Wren"))
        await ctx.send({"t": "battle_end", "winner": 2, "reason": "fled"})
        return True
    out = []
    if not act(fight, words, out):
        await ctx.send({"t": "text", "kind": "system", "text": "You cannot do that now."})
        return True
    stop_timer(fight)
    fight["mine"] = False
    fight["task"] = asyncio.get_running_loop().create_task(play(ctx, fight, out))
    return True


async def on_message(ctx, kind, value):
    if kind != "preview":
        return False
    fight = fight_of(ctx)
    act_name, target = str(value.get("act", "")), str(value.get("target", ""))
    fight["previews"] += 1
    if fight["previews"] == 1:
        late = next(t for t in PREVIEWS if t != target)
        await ctx.send(dict(PREVIEWS[late], t="preview", act=act_name, target=late))
    if target in PREVIEWS:
        await ctx.send(dict(PREVIEWS[target], t="preview", act=act_name, target=target))
    else:
        await ctx.send({"t": "preview", "act": act_name, "target": target, "none": True})
    return True

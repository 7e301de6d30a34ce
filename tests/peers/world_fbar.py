"""Fight commands that name fighters the way players type them.

The fight of world_fight.py takes fighter ids ("attack wolf#1"). A player,
and the text-first fight bar, name a fighter by its name instead ("attack
grey wolf", any letter case), or, where living fighters of a side share a
name, by its place among that side's living fighters ("attack 2"). This
module turns such a command into the id form and hands it to that fight;
a command it cannot place goes on as it was. The recorded frame keeps the
command exactly as the client sent it.
"""
import world_fight

ALLY_SKILLS = {s["name"] for s in world_fight.SKILLS if s.get("target") == "ally"}


def living(fight, friends):
    return [f for f in fight["fighters"].values() if f["alive"] and (f["side"] == 1) == friends]


def fighter_id(fight, words, friends):
    """The id the words start with and how many words it took; (None, 0)."""
    if words and words[0].isdigit():
        side = living(fight, friends)
        n = int(words[0])
        return (side[n - 1]["id"], 1) if 1 <= n <= len(side) else (None, 0)
    said = [w.lower() for w in words]
    best = (None, 0)
    for f in living(fight, True) + living(fight, False):
        name = f["name"].lower().split()
        if said[:len(name)] == name and len(name) > best[1]:
            best = (f["id"], len(name))
    return best


def rewritten(fight, said):
    words = said.split()
    if not words:
        return None
    verb = words[0].lower()
    if verb in ("attack", "hit", "kill"):
        target, _ = fighter_id(fight, words[1:], False)
        return "attack " + target if target else None
    lowered = said.lower()
    join = max(lowered.rfind(" on "), lowered.rfind(" at "))
    if join < 0:
        return None
    head, tail = said[:join], said[join + 4:].split()
    if verb in ("skill", "cast"):
        name = head.split(" ", 1)[1] if " " in head else ""
        target, used = fighter_id(fight, tail, name in ALLY_SKILLS)
        return "%s %s %s" % (verb, name, target) if target and used == len(tail) else None
    if verb == "use":
        target, used = fighter_id(fight, tail, True)
        return "%s on %s" % (head, target) if target and used == len(tail) else None
    return None


async def on_command(ctx, said):
    fight = world_fight.fight_of(ctx)
    if not fight["on"]:
        return False
    command = rewritten(fight, said)
    if command is None or command == said:
        return False
    return await world_fight.on_command(ctx, command)

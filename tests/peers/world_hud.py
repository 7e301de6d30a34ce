"""The HUD's share of the local world. With mobs=on (as scripts/run has it)
or hud=on, on entry: a "stats" that adds to the player's own the status
chips ("ail" and "fx": one effect ending a minute ahead, one passive one
that shows nothing) and two party mates with chips of their own, and the
"abilities" the skill bar chooses from, of several kinds and ranks. With
hud=on alone, a "mobs" list of its own instead of the meadow's creatures:
creatures at several distances, a non-player character and a dead one.
"cast", "skill" and "attack" commands are answered with a line."""
import json
import time

AT = [40, -20, 3]


def wanted(ctx):
    return ctx.query.get("mobs") == "on" or ctx.query.get("hud") == "on"


def stats(ctx):
    message = json.loads(ctx.named(ctx.fixtures.get("stats", '{"t":"stats"}')))
    soon = int(time.time() * 1000) + 60000
    message["ail"] = ["slow"]
    message["fx"] = [
        {"id": "haste_1", "glyph": "help:haste", "good": True, "note": "Your steps are quick.", "until": soon},
        {"id": "might", "name": "Might", "boost": "str", "good": True, "note": "Stronger blows."},
        {"id": "passive_regen", "name": "Regeneration", "glyph": "help:regen", "good": True},
        {"id": "chill", "name": "Chilled", "glyph": "frost", "good": False, "note": "The cold bites."},
    ]
    message["party"] = [
        {"name": "Tobin", "hp": 0.8, "ail": ["poison"], "fx": [{"name": "Warded", "glyph": "help:ward", "good": True}]},
        {"name": "Mira", "hp": 0.3, "fx": [{"name": "Bleeding", "glyph": "help:bleed"}]},
    ]
    return message


ABILITIES = {"t": "abilities", "list": [
    {"name": "Fire Bolt", "type": "Attack", "dtype": "fire", "rank": 3},
    {"name": "Frost Lance", "type": "Attack", "dtype": "frost", "rank": 1},
    {"name": "Mend", "type": "Healing", "dtype": "holy", "rank": 9},
    {"name": "Stone Skin", "type": "Support", "rank": 14},
    {"name": "Whistle", "type": "", "rank": 0},
]}


def creatures():
    x, y = AT[0], AT[1]
    return {"t": "mobs", "z": AT[2], "list": [
        {"id": "wolf", "u": 21, "x": x + 3, "y": y + 4, "z": 0, "name": "Grey Wolf", "level": 2,
         "hp": 20, "mhp": 20, "hostile": True, "cm": 120},
        {"id": "wolf", "u": 22, "x": x - 1, "y": y + 2, "z": 0, "name": "Lean Wolf", "level": 1,
         "hp": 9, "mhp": 12, "hostile": True, "cm": 100},
        {"id": "warden", "u": 23, "x": x + 1, "y": y + 1, "z": 0, "name": "Warden Elm", "level": 5,
         "hp": 40, "npc": True},
        {"id": "wolf", "u": 24, "x": x + 2, "y": y + 1, "z": 0, "name": "Dead Wolf", "level": 2,
         "hp": 0, "mhp": 20, "hostile": True, "cm": 110},
        {"id": "wolf", "u": 25, "x": x - 4, "y": y + 9, "z": 0, "name": "Old Wolf", "level": 3,
         "hp": 4, "mhp": 20, "hostile": True, "cm": 110},
    ]}


def positions(mobs):
    return {"t": "mobs_at", "zone": "meadow",
            "l": [[m["u"], m["x"] * 256 + 128, m["y"] * 256 + 128, 256 * AT[2]] for m in mobs["list"]]}


async def on_entry(ctx):
    if not wanted(ctx):
        return
    await ctx.send(stats(ctx))
    await ctx.send(ABILITIES)
    if ctx.query.get("hud") == "on" and ctx.query.get("mobs") != "on":
        mobs = creatures()
        await ctx.send(mobs)
        await ctx.send(positions(mobs))


ANSWERS = {"cast": "You cast %s.", "skill": "You use %s.", "attack": "You attack %s."}


async def on_command(ctx, said):
    words = said.split(" ", 1)
    if not wanted(ctx) or words[0] not in ANSWERS:
        return False
    what = words[1] if len(words) > 1 else "nothing"
    await ctx.send({"t": "text", "kind": "battle" if words[0] != "cast" else "info", "text": ANSWERS[words[0]] % what})
    return True

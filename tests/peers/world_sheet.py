"""The character sheet for the scripted world: {"t":"sheet"} is answered with
a sheet that has a thing of every bag category and of every icon rule, every
slot of the doll, things worn, kept, junk, food and usable, gains up and
down, points to place and abilities had and to come; the command "hires"
with a hires page of companions waiting, with the player, and too high to
rehire. The sheet's commands (eat, use, equip, look, drop, drop all, junk,
unjunk, discard confirm, remove, equipat, recommend equip, assign) are
echoed like any command and answered with the sheet again; the hires
commands (stance, rehire, hires rename, hires dismiss) are echoed, and the
client asks for the page again itself. Every command is recorded by the
world's core, as every frame is.

How it behaves is chosen by the request path's query:
    sheet=many    200 things in nine categories instead, for measuring
    hires=none    a hires page without companions
    info=BYTES    the first thing in the bag (the Iron helm) has an info of
                  that many bytes, words of a few letters
"""

SLOTS = [
    ("head", "Head"), ("neck", "Neck"), ("shoulders", "Shoulders"), ("back", "Back"), ("chest", "Body"),
    ("belt", "Belt"), ("hands", "Hands"), ("legs", "Legs"), ("feet", "Feet"), ("trinket", "Trinket"),
    ("trinket2", "Second trinket"), ("trinket3", "Third trinket"), ("weapon", "Main hand"), ("offhand", "Off hand"),
] + [("ring" if i == 1 else "ring%d" % i, "Ring %d" % i) for i in range(1, 11)]

WORN = {"head": "Leather cap", "chest": "Linen shirt", "weapon": "Rusty dagger", "ring": "Copper ring",
        "ring7": "Bone ring"}


def thing(name, cat, **more):
    return dict({"name": name, "cat": cat, "info": "A %s." % name.lower()}, **more)


def inventory():
    things = [
        # Gear, worn and in the bag, with gains either way.
        thing("Leather cap", "gear", slot="head", slot_name="Head", worn=True),
        thing("Linen shirt", "gear", slot="chest", slot_name="Body", worn=True),
        thing("Rusty dagger", "gear", slot="weapon", slot_name="Main hand", worn=True),
        thing("Copper ring", "gear", slot="ring", slot_name="Ring", worn=True),
        thing("Bone ring", "gear", slot="ring", slot_name="Ring", worn=True),
        thing("Iron helm", "gear", slot="head", slot_name="Head", gain=3),
        thing("Padded vest", "gear", slot="chest", slot_name="Body", gain=1.5, kept=True),
        thing("Short sword", "gear", slot="weapon", slot_name="Main hand", gain=4),
        thing("Cracked buckler", "gear", slot="offhand", slot_name="Off hand", gain=-2),
        thing("Silver ring", "gear", slot="ring", slot_name="Ring", gain=1),
        thing("Jade ring", "gear", slot="ring", slot_name="Ring"),
        thing("Wool cloak", "gear", slot="back", slot_name="Back", gain=2),
        thing("Lucky charm", "gear", slot="trinket", slot_name="Trinket"),
        # Tools, food and potions, one of each icon rule among them.
        thing("Woodcutter's hatchet", "tools", slot="weapon", slot_name="Main hand", gain=-1),
        thing("Miner's pick", "tools"),
        thing("Red apple", "food", count=5, food=True),
        thing("Wild berries", "food", count=12, food=True),
        thing("Field mushroom", "food", count=3, food=True, use=True),
        thing("Smoked trout", "food", count=2, food=True),
        thing("Venison jerky", "food", food=True),
        thing("Barley loaf", "food", food=True, kept=True),
        thing("Healing draught", "potions", count=3, use=True),
        thing("Oak log", "materials", count=8),
        thing("Iron ore", "materials", count=20),
        thing("Silverleaf herb", "materials", count=6),
        thing("Wolf pelt", "materials", count=2),
        thing("Rough amber", "materials"),
        thing("Turtle shell", "materials"),
        thing("Rusted key", "quest", kept=True),
        thing("Sealed letter", "quest", use=True),
        thing("Tome of the stars", "books", use=True),
        thing("Old map", "other"),
        thing("Carved arrowhead", "weapons"),
        thing("Rat tail", "junk", count=7, junk=True),
        thing("Broken bottle", "junk", junk=True),
    ]
    return things


def many_things():
    cats = ["gear", "tools", "food", "potions", "materials", "quest", "books", "other", "junk"]
    names = ["apple", "trout", "oak log", "iron ore", "herb", "pelt", "gem", "key", "bone", "scroll", "book", "thing"]
    out = []
    for i in range(200):
        cat = cats[i % len(cats)]
        out.append(thing("%s %d" % (names[i % len(names)].capitalize(), i), cat, count=1 + i % 4,
                         gain=(i % 5) - 2, kept=i % 7 == 0, junk=cat == "junk", food=cat == "food",
                         use=i % 3 == 0))
    return out


def long_info(n):
    words = "Iron bands riveted over a padded cap, dented where it turned a blow. "
    return (words * (n // len(words) + 1))[:n].rstrip() or "A"


def sheet(query):
    things = many_things() if query.get("sheet") == "many" else inventory()
    if query.get("info") is not None:
        next(t for t in things if not t.get("worn"))["info"] = long_info(int(query["info"]))
    equipment = []
    for slot, label in SLOTS:
        entry = {"slot": slot, "label": label}
        worn = WORN.get(slot)
        if worn:
            entry["item"] = next(dict(t) for t in inventory() if t["name"] == worn)
        equipment.append(entry)
    return {
        "t": "sheet",
        "points": 2,
        "inventory": things,
        "equipment": equipment,
        "recommend": [
            {"slot_name": "Head", "item": "Iron helm", "current": "Leather cap", "gain": 3},
            {"slot_name": "Main hand", "item": "Short sword", "current": "Rusty dagger", "gain": 4},
            {"slot_name": "Back", "item": "Wool cloak", "current": "", "gain": 2},
        ],
        "attrs": [
            {"key": "str", "name": "Strength", "base": 10, "total": 12},
            {"key": "dex", "name": "Dexterity", "base": 14, "total": 14},
            {"key": "con", "name": "Constitution", "base": 11, "total": 10},
            {"key": "int", "name": "Intellect", "base": 10.5, "total": 10.5},
        ],
        "vitals": [["Health", "61/84"], ["Mana", "22/30"], ["Stamina", "40/40"]],
        "derived": [["Attack", "31", "+4"], ["Defence", "18"], ["Dodge", "7%"]],
        "known": [
            {"guild": "Rangers", "name": "Aimed shot", "kind": "skill", "text": "A careful shot.", "level": 1,
             "have": True},
            {"guild": "Rangers", "name": "Volley", "kind": "skill", "text": "Many arrows at once.", "level": 9},
            {"guild": "Rangers", "name": "Keen eye", "kind": "passive", "text": "You see further.", "level": 3,
             "have": True},
            {"guild": "Mages", "name": "Spark", "kind": "spell", "text": "A small flame.", "level": 2},
        ],
    }


def hires(query):
    companions = [] if query.get("hires") == "none" else [
        {"name": "Brann", "kind": "dwarf", "job": "guard", "stance": "defensive", "left": "2 hours", "level": 5,
         "health": 90, "per_hour": 12.5, "with_you": True},
        {"name": "Sela", "kind": "human", "job": "healer", "stance": "protect", "level": 11, "health": 100,
         "per_hour": 30, "waiting": True, "too_high": True},
        {"name": "Ode", "kind": "elf", "job": "", "stance": "guard", "left": "20 minutes", "level": 2,
         "health": 40.5, "per_hour": 9000},
    ]
    return {"t": "page", "name": "hires", "gold": 1523.5, "most": 3, "fighting": False, "at_tavern": False,
            "list": companions}


SHEET_VERBS = ("eat ", "use ", "equip ", "look ", "drop ", "drop all ", "junk ", "unjunk ", "discard confirm ",
               "remove ", "equipat ", "assign ")


async def on_message(ctx, kind, value):
    if kind != "sheet":
        return False
    await ctx.send(sheet(ctx.query))
    return True


async def on_command(ctx, said):
    if said == "hires":
        await ctx.send(hires(ctx.query))
        return True
    if said == "recommend equip" or said.startswith(SHEET_VERBS):
        await ctx.send({"t": "text", "kind": "echo", "text": "You: " + said})
        await ctx.send(sheet(ctx.query))
        return True
    return False

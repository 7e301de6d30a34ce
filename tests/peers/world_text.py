"""A few rooms to walk by words, and the chat's channels, for the text view.

"go X", or an exit's bare name, walks to the next room: a "room" message
and the lines a world lays out for it ("room_title", "room", "room_things",
"room_people", "room_exits"; one exit carries a note in parentheses).
"look X" and "walkto X" answer with one line each. "say", "pc", "whisper"
and "chat" come back as the lines the chat files under Say, World and
Whispers. "banner" sends a round header and a "Your turn" banner.
With the query rooms=on the first room's lines follow the entry too.
"""

ROOMS = {
    "clearing": {
        "name": "Mossy Clearing",
        "desc": "Old oaks ring a clearing carpeted with moss. A fallen log lies half sunk in the ferns, and by the "
                "old well a worn path runs north between the trunks toward the birches, while southward the ground "
                "dips to a reed-fringed pond.",
        "exits": ["gate", "south", "north", "up"], "notes": {"north": "a narrow path"},
        "things": ["Fallen log", "Old well"], "people": ["Mira", "Tobin"],
        "to": {"north": "grove", "south": "pond", "up": "oak", "gate": "gate"},
    },
    "grove": {
        "name": "Birch Grove", "desc": "White trunks stand close; the path bends back south.",
        "exits": ["south"], "notes": {}, "things": ["Birch bark"], "people": [],
        "to": {"south": "clearing"},
    },
    "pond": {
        "name": "Reed Pond", "desc": "Reeds whisper at the edge of still water.",
        "exits": ["north", "east"], "notes": {}, "things": ["Reeds", "Flat stone"], "people": ["Anwen"],
        "to": {"north": "clearing", "east": "clearing"},
    },
    "oak": {
        "name": "In the Old Oak", "desc": "A platform of planks in the branches.",
        "exits": ["down"], "notes": {}, "things": [], "people": [],
        "to": {"down": "clearing"},
    },
    "gate": {
        "name": "Old Gate", "desc": "A gate of weathered stone with no wall beside it.",
        "exits": ["out"], "notes": {}, "things": ["Gate"], "people": [],
        "to": {"out": "clearing"},
    },
}


def here(ctx):
    return ctx.state.setdefault("text_room", "clearing")


def lines_of(key):
    room = ROOMS[key]
    exits = [e + (" (%s)" % room["notes"][e] if e in room["notes"] else "") for e in room["exits"]]
    things = "; ".join(room["things"]) or "nothing"
    people = ", ".join(room["people"]) or "none"
    return [
        ("room_title", room["name"]),
        ("room", room["desc"]),
        ("room_things", "In sight: %s." % things),
        ("room_people", "Here: %s." % people),
        ("room_exits", "Exits: %s." % (", ".join(exits) or "none")),
    ]


async def show(ctx, key):
    room = ROOMS[key]
    await ctx.send({"t": "room", "name": room["name"], "desc": room["desc"], "zone": "greenwood",
                    "phase": "day", "outdoors": True, "exits": room["exits"],
                    "things": [{"name": t} for t in room["things"]], "people": room["people"]})
    for kind, text in lines_of(key):
        await ctx.send({"t": "text", "kind": kind, "text": text})


async def on_entry(ctx):
    if ctx.query.get("rooms") == "on":
        await show(ctx, here(ctx))


async def say(ctx, kind, text):
    await ctx.send({"t": "text", "kind": kind, "text": text})


async def on_command(ctx, said):
    words = said.split(" ", 1)
    verb, rest = words[0], (words[1].strip() if len(words) > 1 else "")
    room = ROOMS[here(ctx)]
    way = rest if verb == "go" else (said.strip() if said.strip() in room["exits"] else None)
    if way is not None:
        if way not in room["to"]:
            await say(ctx, "error", "You cannot go %s from here." % (way or "nowhere"))
            return True
        ctx.state["text_room"] = room["to"][way]
        await say(ctx, "move", "You go %s." % way)
        await show(ctx, ctx.state["text_room"])
        return True
    if verb == "look" and rest:
        await say(ctx, "look", "You look at %s. Nothing about it seems out of place." % rest)
        return True
    if verb == "walkto" and rest:
        await say(ctx, "move", "You walk over to %s." % rest)
        return True
    if verb == "say" and rest:
        await say(ctx, "say", "You say: %s" % rest)
        return True
    if verb == "pc" and rest:
        await say(ctx, "chat", "[Party] Wren: %s" % rest)
        return True
    if verb == "chat" and rest:
        await say(ctx, "chat", "[Global] Wren: %s" % rest)
        return True
    if verb == "whisper" and " " in rest:
        name, words_said = rest.split(" ", 1)
        await say(ctx, "say", "You whisper to %s: %s" % (name, words_said.strip()))
        await say(ctx, "say", "%s whispers: I hear you." % name)
        return True
    if said == "banner":
        await say(ctx, "battle", "Round 2.")
        await say(ctx, "battle_turn",
                  "Your turn (Wren): skill Strike, Fireball (3 spirit), Heal (not enough spirit).")
        return True
    return False

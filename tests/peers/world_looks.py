"""Person looks for the scripted world: the meadow's persons get appearances
that use the demo pack's look art (class outfits, hair styles with colours
and highlights, skin and eye colours, a sword and a shield), and the view's
delta keeps them in view (Tobin a step further east).

How it dresses the meadow is chosen by the request path's query:
    looks=skins   two bare persons either side of the player instead, one
                  cell north-west and south-east of it, mirrored across
                  the default camera's line of sight (it looks north-east):
                  Scarlet, whose skin is "#ff0000", and Ash, with no skin
                  colour at all (so grey)
"""

# Everyone's class outfit, worn pieces and held things in one place: the
# knight holds the demo sword and shield as icons, the barbarian a sword
# sheet of its own.
PERSONS = [
    {"name": "Tobin", "people": "human", "dx": 2, "dy": 1, "dh": 0, "f": "west",
     "app": {"gender": "male", "outfit": "Knight", "hair_style": "short", "hair": "#804020",
             "skin": "#e0b48c", "eyes": "#3060a0"},
     "eq": {"wi": "Sword", "oi": "Shield"}},
    {"name": "Mira", "people": "human", "dx": -4, "dy": 3, "dh": 0, "f": "south",
     "app": {"gender": "female", "outfit": "Rogue", "hair": "#202020", "skin": "#8d5a3b", "eyes": "#60402a"}},
    {"name": "Bryn", "people": "human", "dx": 5, "dy": 4, "dh": 0, "f": "south",
     "app": {"gender": "male", "outfit": "Barbarian", "hair_style": "long", "hair": "#c04818",
             "highlights": "#f0c060", "highlight_style": "tips", "skin": "#f0c8a8", "eyes": "#2a6a2a"},
     "eq": {"ly": {"w": "sword"}}},
]

ME = {"gender": "female", "outfit": "Mage", "hair_style": "long", "hair": "#d8b040", "highlights": "#fff0b0",
      "highlight_style": "streaks", "skin": "#f0c8a0", "eyes": "#40a040"}

SKINS = [
    {"name": "Scarlet", "people": "human", "dx": -1, "dy": 1, "dh": 0, "f": "south",
     "app": {"gender": "male", "hair_style": "bald", "skin": "#ff0000"}},
    {"name": "Ash", "people": "human", "dx": 1, "dy": -1, "dh": 0, "f": "south",
     "app": {"gender": "male", "hair_style": "bald"}},
]


def dress_view(ctx, view):
    others = [dict(p) for p in (SKINS if ctx.query.get("looks") == "skins" else PERSONS)]
    if "vd" in view and others[0]["name"] == "Tobin":
        others[0]["dx"] += 1  # a delta finds Tobin a step further east
    view["others"] = others
    if "me" in view:
        view["me"] = dict(view["me"], app=dict(view["me"].get("app", {}), **ME))

"""Far land for the scripted world: answers {"t":"far_land","step":S,"chunks":[x,y,...]}
with coarse samples of a generated height field at the step asked: rolling
hills that rise out of the meadow, stone on the heights and a lake to the
north-east, so terraces, cliffs and liquid samples all show. A sample takes
the kind and height of the cell at the middle of its square.

How it answers is chosen by the request path's query:
    far=rough   a chunk asked for the first time comes back rough (the whole
                chunk at one height); a request naming any chunk asked
                before is answered with the real land
    far=wait    the first request is answered {"t":"far_land","wait":5}, the
                rest normally (waits=N: the first N requests)
    far=some    only chunks with an even x are answered
    far=none    no request is ever answered

Every request is recorded like any other frame the world receives.
"""
import json
import math

# The meadow of the core lies around cell (40, -20) at height 3.
MEADOW = (40, -20)
LAKE = (112, 28)
LAKE_RADIUS = 26
LAKE_LEVEL = 2


def cell(x, y):
    """(kind letter, height) of the generated land at cell (x, y)."""
    d = math.hypot(x - MEADOW[0], y - MEADOW[1])
    rise = min(1.0, max(0.0, (d - 14) / 40))
    hills = 7 * math.sin(x / 19.0) * math.cos(y / 23.0) + 4 * math.sin((x + 2 * y) / 13.0) + 5
    height = 3 + rise * hills
    lake = math.hypot(x - LAKE[0], y - LAKE[1])
    if lake < LAKE_RADIUS:
        return "w", LAKE_LEVEL
    if lake < LAKE_RADIUS + 12:
        # The shore slopes down to the water.
        share = (lake - LAKE_RADIUS) / 12
        height = LAKE_LEVEL + 1 + (height - LAKE_LEVEL - 1) * share
    height = int(math.floor(height))
    return ("s" if height >= 12 else "g"), height


def chunk_samples(cx, cy, step, flat):
    """One element of a reply: samples row by row with growing y."""
    g = 16 // step
    letters, heights = [], []
    for r in range(g):
        for s in range(g):
            half = step // 2
            kind, height = cell(16 * cx + s * step + half, 16 * cy + r * step + half)
            letters.append(kind)
            heights.append(height)
    if flat:
        middle = sorted(heights)[len(heights) // 2]
        heights = [middle] * len(heights)
    base = min(heights)
    return {"x": cx, "y": cy, "l": "".join(letters), "b": base, "h": [h - base for h in heights]}


async def on_message(ctx, kind, value):
    if kind != "far_land":
        return False
    mode = ctx.query.get("far", "")
    state = ctx.state.setdefault("far_land", {"requests": 0, "asked": set()})
    state["requests"] += 1
    if mode == "none":
        return True
    waits = ctx.query.get("waits", "1")
    waits = int(waits) if waits.isdigit() else 1
    if mode == "wait" and state["requests"] <= waits:
        await ctx.send({"t": "far_land", "wait": 5})
        return True
    step = value.get("step")
    numbers = value.get("chunks")
    if step not in (1, 2, 4) or not isinstance(numbers, list):
        return True
    pairs = [(numbers[i], numbers[i + 1]) for i in range(0, len(numbers) - 1, 2)
             if isinstance(numbers[i], int) and isinstance(numbers[i + 1], int)]
    rough = mode == "rough" and not any(p in state["asked"] for p in pairs)
    state["asked"].update(pairs)
    if mode == "some":
        pairs = [p for p in pairs if p[0] % 2 == 0]
    chunks = [chunk_samples(x, y, step, rough) for x, y in pairs]
    await ctx.send(json.dumps({"t": "far_land", "step": step, "rough": 1 if rough else 0, "chunks": chunks},
                              separators=(",", ":")))
    return True

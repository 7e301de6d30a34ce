"""The entry doors' side of the scripted world.

"creator_info" is answered with the creator_info fixture (with the query
creator_info=second, the first ask of a connection goes unanswered).
"reset_ask" is answered {"t":"reset","ok":true,"sent":true} for any name and
a failure without an error for an empty one; "reset_do" with the code
RESET_CODE and a new password gets {"t":"reset","ok":true,"done":true}, any
other a failure with an error.

The command "rebirth" makes the world offer a rebirth ("reincarnate", from the
fixture), with "inworld" true once the connection has entered and the
query's cost= in place of the fixture's cost when given; "rebirth N" offers
it N seconds later, so that a player can open a window meanwhile. An account
whose answer is "rebirth" is offered one in place of its auth reply. The
player's choice before entering ("reincarnate") enters the world when the
people is one of the fixture's and is refused with an auth error otherwise;
"rebirth_done" and "rebirth_cancel" are answered by "rebirth_end".

A login with "terms" from an account whose answer is need_terms enters when
the terms are the fixture's version and is refused otherwise. "register"
enters a new name with the right terms and a known people, and is refused
with an auth error otherwise.
"""
import asyncio
import json

import websockets

RESET_CODE = "424242"


def creator_info(ctx):
    return json.loads(ctx.fixtures["creator_info"])


def known_people(ctx, people):
    return any(p.get("id") == people for p in creator_info(ctx)["peoples"]) if isinstance(people, str) else False


def terms_version(ctx):
    return creator_info(ctx)["terms"]["version"]


def account(ctx, name):
    return next((a for a in ctx.accounts if a["name"] == name), None)


def refusal(error):
    return {"t": "auth", "ok": False, "error": error}


def offer(ctx):
    message = json.loads(ctx.fixtures["reincarnate"])
    message["inworld"] = bool(ctx.state.get("entered"))
    if ctx.query.get("cost", "").isdigit():
        message["cost"] = int(ctx.query["cost"])
    return message


def text(value, name):
    v = value.get(name)
    return v if isinstance(v, str) else ""


async def on_entry(ctx):
    ctx.state["entered"] = True


async def on_login(ctx, value):
    name = value.get("name")
    ctx.state["login"] = name
    found = account(ctx, name)
    if not found or found.get("password") != value.get("password"):
        return False
    if found.get("answer") == "rebirth":
        await ctx.send(offer(ctx))
        return True
    if "terms" not in value or found.get("answer") != "need_terms":
        return False
    if value.get("terms") == terms_version(ctx):
        await ctx.enter({"t": "auth", "ok": True, "name": name})
    else:
        await ctx.send(refusal("Those are not the terms of today."))
    return True


async def on_register(ctx, value):
    name = text(value, "name").strip()
    if not name or account(ctx, name):
        await ctx.send(refusal("That name is taken."))
    elif not text(value, "password"):
        await ctx.send(refusal("Choose a password."))
    elif value.get("terms") != terms_version(ctx):
        await ctx.send(refusal("Those are not the terms of today."))
    elif not known_people(ctx, value.get("people")) or not isinstance(value.get("appearance"), dict):
        await ctx.send(refusal("That people cannot be chosen."))
    else:
        ctx.state["login"] = name
        await ctx.enter({"t": "auth", "ok": True, "name": name})


async def on_message(ctx, kind, value):
    if kind == "login":
        return await on_login(ctx, value)
    if kind == "creator_info":
        asks = ctx.state["info_asks"] = ctx.state.get("info_asks", 0) + 1
        if not (ctx.query.get("creator_info") == "second" and asks == 1):
            await ctx.send(ctx.fixtures["creator_info"])
        return True
    if kind == "reset_ask":
        if text(value, "name").strip():
            await ctx.send({"t": "reset", "ok": True, "sent": True})
        else:
            await ctx.send({"t": "reset", "ok": False})
        return True
    if kind == "reset_do":
        if text(value, "code").strip() == RESET_CODE and text(value, "password"):
            await ctx.send({"t": "reset", "ok": True, "done": True})
        else:
            await ctx.send({"t": "reset", "ok": False, "error": "That code is not right."})
        return True
    if kind == "reincarnate":
        if known_people(ctx, value.get("people")) and isinstance(value.get("appearance"), dict):
            await ctx.enter({"t": "auth", "ok": True, "name": ctx.state.get("login") or "Wren"})
        else:
            await ctx.send(refusal("That people cannot be chosen."))
        return True
    if kind in ("rebirth_done", "rebirth_cancel"):
        await ctx.send({"t": "rebirth_end"})
        return True
    if kind == "register":
        await on_register(ctx, value)
        return True
    return False


async def offer_later(ctx, seconds):
    await asyncio.sleep(seconds)
    try:
        await ctx.send(offer(ctx))
    except websockets.exceptions.ConnectionClosed:
        pass


async def on_command(ctx, said):
    words = said.split()
    if words == ["rebirth"]:
        await ctx.send(offer(ctx))
        return True
    if len(words) == 2 and words[0] == "rebirth" and words[1].replace(".", "", 1).isdigit():
        ctx.state["rebirth_later"] = asyncio.get_running_loop().create_task(offer_later(ctx, float(words[1])))
        return True
    return False

"""Bug and suggestion reports for the scripted world.

Each {"t":"bug",...} is answered with a "bug_ack" chosen by the query's
"bug" value (the core records the report's bytes like every frame):
    ok        (the default) {"ok":true,"id":N,"sent":true}, N counting up from 17
    saved     {"ok":true,"id":"A-17"}: kept on the server, not passed on
    huge      {"ok":true,"id":1e12,"sent":true}: a number past 32 bits
    refused   {"ok":false,"error":"Reports are closed for today."}
    bare      {"ok":false}
    silent    no answer at all
"""

REPORTS = {"n": 16}


async def on_message(ctx, kind, value):
    if kind != "bug":
        return False
    how = ctx.query.get("bug", "ok")
    if how == "silent":
        return True
    if how == "saved":
        ack = {"t": "bug_ack", "ok": True, "id": "A-17"}
    elif how == "huge":
        ack = {"t": "bug_ack", "ok": True, "id": 1e12, "sent": True}
    elif how == "refused":
        ack = {"t": "bug_ack", "ok": False, "error": "Reports are closed for today."}
    elif how == "bare":
        ack = {"t": "bug_ack", "ok": False}
    else:
        REPORTS["n"] += 1
        ack = {"t": "bug_ack", "ok": True, "id": REPORTS["n"], "sent": True}
    await ctx.send(ack)
    return True

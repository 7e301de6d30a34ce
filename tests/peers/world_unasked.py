"""Messages out of turn, for the scripted world.

The command "unasked TEXT" makes the world send TEXT, as it is, as one text
message: an answer to a request the client never made, or anything else a
test needs the world to say unprompted. Nothing else is sent with it.
"""


async def on_command(ctx, said):
    if not said.startswith("unasked "):
        return False
    await ctx.send(said[len("unasked "):])
    return True

"""A world that ends the line of its own accord, for the scripted world.

The command "end line" makes the world close the connection (1000) at once,
with nothing said before it: as a world restarting under its players does.
"""


async def on_command(ctx, said):
    if said != "end line":
        return False
    await ctx.ws.close(1000)
    return True

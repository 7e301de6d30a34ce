"""The world's speech and what voice mode reads, for the scripted world.

"tts_info" is answered with the service on (off with the query tts=off), a
default voice and two presets. Each "tts" is answered with the address of a
WAV that espeak-ng makes of the sentence, served by plain HTTP GET on the
world's own port under /speech/N.wav (audio/wav); a sentence espeak-ng cannot
speak gets an "error". Commands: "look" sends the room as text lines (title,
description, things, exits), "ask" a yes/no question whose yes command is
"buy sword", "abilities" two abilities, and "turn" a battle snapshot in
which it is the player's turn.
"""
import asyncio
import json
import os
import subprocess
import tempfile

SPEECH = {}


def speak_to_wav(text):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "s.wav")
        try:
            subprocess.run(["espeak-ng", "-w", path, "--", text], check=True, timeout=20,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(path, "rb") as f:
                return f.read()
        except (OSError, subprocess.SubprocessError):
            return None


async def on_message(ctx, kind, value):
    if kind == "tts_info":
        await ctx.send({"t": "tts_info", "on": ctx.query.get("tts") != "off",
                        "default": {"voice": "en", "speed": 1.0, "pause": 0.2},
                        "presets": [{"id": "calm", "name": "Calm", "voice": "en", "speed": 0.9},
                                    {"id": "quick", "name": "Quick", "voice": "en", "speed": 1.3}]})
        return True
    if kind == "tts_user":
        return True
    if kind == "tts":
        wav = await asyncio.get_running_loop().run_in_executor(None, speak_to_wav, str(value.get("text", "")))
        if wav is None:
            await ctx.send({"t": "tts", "id": value.get("id"), "error": "no voice here"})
            return True
        n = len(SPEECH) + 1
        SPEECH[n] = wav
        await ctx.send({"t": "tts", "id": value.get("id"), "url": "/speech/%d.wav" % n})
        return True
    if kind == "turn_heard":
        return True
    return False


async def on_command(ctx, said):
    if said == "look":
        for kind, text in [("room_title", "The Meadow"), ("room", "Grass runs down to a pond."),
                           ("room_things", "A stone hut stands here."), ("room_exits", "Exits: north, east.")]:
            await ctx.send({"t": "text", "kind": kind, "text": text})
        return True
    if said == "ask":
        await ctx.send({"t": "ask", "title": "Trade", "text": "A merchant offers a sword",
                        "yes": "buy sword", "yes_label": "Buy"})
        return True
    if said == "abilities":
        await ctx.send({"t": "abilities", "list": [{"name": "Bash"}, {"name": "Heal"}]})
        return True
    if said == "turn":
        await ctx.send({"t": "battle", "round": 1, "current": "me", "say": "Your turn.",
                        "you": {"id": "me", "my_turn": True},
                        "fighters": [{"id": "me", "name": "Wren", "side": 0, "alive": True},
                                     {"id": "g", "name": "Goblin", "side": 1, "alive": True, "pct": 60}]})
        return True
    return False


def on_http(path, query):
    if not path.startswith("/speech/") or not path.endswith(".wav"):
        return None
    try:
        wav = SPEECH.get(int(path[len("/speech/"):-4]))
    except ValueError:
        wav = None
    if wav is None:
        return None
    return 200, [("Content-Type", "audio/wav")], wav

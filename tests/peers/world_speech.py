"""The world's speech and what voice mode reads, for the scripted world.

"tts_info" is answered with the service on (off with the query tts=off), a
default voice and two presets. Each "tts" is answered with the address of a
WAV that espeak-ng makes of the sentence (with the query tts=brief, of 10 ms
of silence whatever it says), served by plain HTTP GET on the world's own
port under /speech/N.wav (audio/wav); a sentence espeak-ng cannot speak gets
an "error". Like a world that reads what it is sent, it takes no sentence of
more than MAX_SENTENCE characters: one closes the line (1009). Commands:
"look" sends the room as text lines (title, description, things, exits),
"ask" a yes/no question whose yes command is "buy sword", "abilities" two
abilities, "turn" a battle snapshot in which it is the player's turn, and
"long say" and "go say" one "say" line of 10 MiB: numbered words without a
full stop ("word0 word1 ..."), or "Go. " over and over.
"""
import asyncio
import json
import os
import struct
import subprocess
import tempfile

SPEECH = {}
MAX_SENTENCE = 240
HUGE = 10 << 20
LINES = {}


def brief_wav():
    samples = 80  # 10 ms of 16-bit mono at 8 kHz
    return (b"RIFF" + struct.pack("<I", 36 + 2 * samples) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, 8000, 16000, 2, 16) + b"data" +
            struct.pack("<I", 2 * samples) + bytes(2 * samples))


def huge_line(kind):
    if kind not in LINES:
        if kind == "go":
            LINES[kind] = "Go. " * (HUGE // 4)
        else:
            words, size, i = [], 0, 0
            while size < HUGE:
                words.append("word%d" % i)
                size += len(words[-1]) + 1
                i += 1
            LINES[kind] = " ".join(words)
    return LINES[kind]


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
        text = str(value.get("text", ""))
        if len(text) > MAX_SENTENCE:
            await ctx.ws.close(1009, "sentence too long")
            return True
        if ctx.query.get("tts") == "brief":
            wav = brief_wav()
        else:
            wav = await asyncio.get_running_loop().run_in_executor(None, speak_to_wav, text)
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
    if said in ("long say", "go say"):
        await ctx.send({"t": "text", "kind": "say", "text": huge_line(said.split()[0])})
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

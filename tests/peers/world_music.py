"""Music and sound cues for the scripted world.

Its HTTP side serves every sound under /sounds/: NAME.wav for a built-in name
(lower-case letters and "_") and world/NAME.wav for a world file, each a sine
tone sox makes on first request (music 4 s at 48 kHz stereo and amplitude 0.5,
so it loops and its level can be read back; cues 0.3 s), its pitch taken from
the name. World file names arrive percent-encoded; world files named
"missing..." are not there (404). ".m4a" is never served (404), so a client
retries as ".wav". The core logs every request with its time.

Commands:
    dungeon        a "room" in the zone dg_crypt at night, the city as near zone
    dusk           a "clock" at dusk
    tunes          a "music_list": the meadow's own tune by day, its fight
                   music, and a world sound for the cue "hit"
    chime          a "sound" asking for the cue "chime"
    skirmish [lost|fled]
                   a short fight against a rat: my turn and a hit at once,
                   the end (won unless lost or fled) SKIRMISH_SECONDS later
The path query skirmish=S starts the skirmish S seconds after the first
music was served (the program is at its music then, whatever its start cost),
and ends it no sooner than the program has asked for a music during the fight
(its fight music, some seconds of its clock after the cue): a slow program
meets the whole fight, however few frames it draws.
"""
import asyncio
import os
import re
import subprocess
import tempfile
import urllib.parse
import zlib

import websockets

SKIRMISH_SECONDS = 4.0
TONES = {}
MUSIC_SERVED = None  # an asyncio.Event, made on the world's loop
FIGHT_MUSIC = None  # an asyncio.Event while a skirmish waits for its music
FIGHT_MUSIC_WAIT = 300.0
NAME = re.compile(r"^/sounds/((?:world/[^/]+)|[a-z_]+)\.wav$")


def is_music(name):
    return name.startswith("music_") or name.startswith("world/")


def make_tone(name):
    pitch = 220 + zlib.crc32(name.encode()) % 660
    seconds = 4 if is_music(name) else 0.3
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "t.wav")
        try:
            subprocess.run(["sox", "-n", "-r", "48000", "-c", "2", "-b", "16", path, "synth", str(seconds),
                            "sine", str(pitch), "vol", "0.5"], check=True, timeout=20,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(path, "rb") as f:
                return f.read()
        except (OSError, subprocess.SubprocessError):
            return None


def on_http(path, query):
    if FIGHT_MUSIC is not None and urllib.parse.unquote(path).startswith("/sounds/music_"):
        FIGHT_MUSIC.set()
    match = NAME.match(urllib.parse.unquote(path))
    if not match:
        return None
    name = match.group(1)
    if name.startswith("world/missing"):
        return None
    if name not in TONES:
        TONES[name] = make_tone(name)
    if TONES[name] is None:
        return None
    if is_music(name):
        music_served().set()
    return 200, [("Content-Type", "audio/wav")], TONES[name]


async def skirmish(ctx, outcome, until_music=False):
    global FIGHT_MUSIC
    me = {"id": "me", "name": "Wren", "side": 1, "alive": True}
    rat = {"id": "rat", "name": "Cellar Rat", "side": 2, "alive": True}
    if until_music:
        FIGHT_MUSIC = asyncio.Event()
    await ctx.send({"t": "battle", "round": 1, "you": {"id": "me", "my_turn": True}, "fighters": [me, rat]})
    await ctx.send({"t": "text", "kind": "battle", "text": "You hit the rat.", "fx": {"k": "hit"}})
    await asyncio.sleep(SKIRMISH_SECONDS)
    if until_music:
        try:
            await asyncio.wait_for(FIGHT_MUSIC.wait(), FIGHT_MUSIC_WAIT)
        except asyncio.TimeoutError:
            pass
        FIGHT_MUSIC = None
    end = {"t": "battle_end", "winner": 2 if outcome in ("lost", "fled") else 1}
    if outcome == "fled":
        end["reason"] = "fled"
    await ctx.send(end)


def music_served():
    global MUSIC_SERVED
    if MUSIC_SERVED is None:
        MUSIC_SERVED = asyncio.Event()
    return MUSIC_SERVED


async def skirmish_later(ctx, seconds, outcome, after_music=False):
    if after_music:
        await music_served().wait()
    await asyncio.sleep(seconds)
    try:
        await skirmish(ctx, outcome, after_music)
    except websockets.exceptions.ConnectionClosed:
        pass


async def on_entry(ctx):
    if "skirmish" in ctx.query:
        try:
            seconds = max(0.0, float(ctx.query["skirmish"]))
        except ValueError:
            return
        ctx.state["skirmish"] = asyncio.get_running_loop().create_task(skirmish_later(ctx, seconds, "won", True))


async def on_command(ctx, said):
    if said == "dungeon":
        await ctx.send({"t": "room", "name": "Crypt Stairs", "zone": "dg_crypt", "phase": "night",
                        "near_zone": "ridorudu"})
        return True
    if said == "dusk":
        await ctx.send({"t": "clock", "phase": "dusk", "hour": 19, "minute": 5})
        return True
    if said == "tunes":
        await ctx.send({"t": "music_list", "zone_times": {"greenwood": {"day": "meadow song"}},
                        "battle": {"greenwood": "meadow_fight"}, "sfx": {"hit": "thud"}})
        return True
    if said == "chime":
        await ctx.send({"t": "sound", "name": "chime"})
        return True
    words = said.split()
    if words and words[0] == "skirmish":
        outcome = words[1] if len(words) > 1 else "won"
        ctx.state["skirmish"] = asyncio.get_running_loop().create_task(skirmish_later(ctx, 0, outcome))
        return True
    return False

#!/usr/bin/python3
"""The game of a release aimed at a world, laid out as the updater leaves it
(every file 0644, "yorvane3d" alone made executable) and started as the
launcher's Play starts it (its own path as the only argument, in its folder):
the program shipped runs, from the game folder, with the aim's arguments."""
import os, shutil, stat, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
MAKER = os.path.join(HERE, "..", "peers", "make_release.py")


def main():
    work = tempfile.mkdtemp()
    try:
        program = os.path.join(work, "program")
        with open(program, "w") as f:
            f.write('#!/bin/sh\nprintf "%s\\n" "$(basename "$0")" "$PWD" "$@"\n')
        with open(os.path.join(work, "land.bin"), "wb") as f:
            f.write(b"land")
        world = "--world=ws://127.0.0.1:4321/play/ws?mobs=on&rooms=on"
        subprocess.run([sys.executable, MAKER, "--out", os.path.join(work, "site"),
                        "--file", "yorvane3d=" + program, "--file", "land.bin=" + os.path.join(work, "land.bin"),
                        "--aim=" + world, "--aim=--name=Wren"], check=True)
        release = os.path.join(work, "site", "releases", "local")
        game = os.path.join(work, "game")
        os.mkdir(game)
        for name in os.listdir(release):
            shutil.copyfile(os.path.join(release, name), os.path.join(game, name))
            os.chmod(os.path.join(game, name), 0o755 if name == "yorvane3d" else 0o644)
        started = os.path.join(game, "yorvane3d")
        out = subprocess.run([started], cwd=game, capture_output=True, text=True, timeout=30)
        want = ["yorvane3d-game", game, world, "--name=Wren"]
        got = out.stdout.splitlines()
        if out.returncode != 0 or got != want:
            print("release_aim_test: started %r, wanted %r (code %d, %s)" % (got, want, out.returncode, out.stderr))
            return 1
        # Without an aim the program itself is the game, as the real release has it.
        subprocess.run([sys.executable, MAKER, "--out", os.path.join(work, "plain"), "--file", "yorvane3d=" + program],
                       check=True)
        plain = os.listdir(os.path.join(work, "plain", "releases", "local"))
        with open(os.path.join(work, "plain", "releases", "local", "yorvane3d"), "rb") as f, open(program, "rb") as g:
            same = f.read() == g.read()
        if plain != ["yorvane3d"] or not same:
            print("release_aim_test: a release without an aim holds %r" % plain)
            return 1
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


sys.exit(main())

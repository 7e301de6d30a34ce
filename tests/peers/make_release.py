#!/usr/bin/python3
"""make_release.py --out DIR [--file NAME=PATH]... [--pictures PATH] [--version V]
                   [--aim=ARGUMENT]...

Lays out a release for the maker's site stand-in (maker_site.py --root DIR):
every file under releases/V/, releases/manifest.json naming them with their
SHA-256 digests and sizes (the picture pack also with its head and pages,
read from its page table, so that it can be patched by ranges), and the
world's status and patch notes under api/.

With --aim, the game the launcher starts is aimed at another world: the
program given as "yorvane3d" ships as "yorvane3d-game", and "yorvane3d" is a
small script that starts it with those arguments (for example
--world=ws://127.0.0.1:PORT/play/ws and --name=Wren), since the launcher
starts the game with none. The updater makes only "yorvane3d" executable, so
the script makes its game executable first.
"""
import argparse, hashlib, json, os, shlex, shutil, struct, tempfile


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def pack_pages(path):
    """(head, [[offset, size, sha256], ...]) from a YPAK page table, or (0, [])."""
    size = os.path.getsize(path)
    with open(path, "rb") as f:
        header = f.read(20)
        if len(header) < 20 or header[:4] != b"YPAK":
            return 0, []
        count = struct.unpack_from("<I", header, 8)[0]
        table = f.read(24 * count)
        if len(table) < 24 * count:
            return 0, []
        pages = []
        for i in range(count):
            stored, offset = struct.unpack_from("<IQ", table, 24 * i + 12)
            if offset + stored > size:
                return 0, []
            f.seek(offset)
            pages.append([offset, stored, hashlib.sha256(f.read(stored)).hexdigest()])
    pages.sort()
    return (pages[0][0] if pages else 0), pages


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--file", action="append", default=[])
    p.add_argument("--pictures")
    p.add_argument("--version", default="local")
    p.add_argument("--aim", action="append", default=[])
    a = p.parse_args()
    folder = os.path.join(a.out, "releases", a.version)
    os.makedirs(folder, exist_ok=True)
    pairs = [pair.split("=", 1) for pair in a.file]
    if a.aim:
        script = os.path.join(tempfile.mkdtemp(), "yorvane3d")
        with open(script, "w") as f:
            f.write("#!/bin/sh\n# The game of this release, aimed at a world of its own.\n"
                    'here=$(dirname "$0")\n'
                    'chmod u+x "$here/yorvane3d-game" || exit 1\n'
                    'exec "$here/yorvane3d-game" %s "$@"\n' % " ".join(shlex.quote(x) for x in a.aim))
        pairs = [["yorvane3d-game" if name == "yorvane3d" else name, path] for name, path in pairs]
        pairs.append(["yorvane3d", script])
    files = []
    for name, path in pairs:
        shutil.copyfile(path, os.path.join(folder, name))
        files.append({"name": name, "path": a.version + "/" + name, "sha256": digest(path),
                      "size": os.path.getsize(path)})
    linux = {"files": files}
    if a.pictures:
        shutil.copyfile(a.pictures, os.path.join(folder, "pictures.ypak"))
        head, pages = pack_pages(a.pictures)
        linux["pictures"] = {"path": a.version + "/pictures.ypak", "sha256": digest(a.pictures),
                             "size": os.path.getsize(a.pictures), "head": head, "sheets": pages}
    with open(os.path.join(a.out, "releases", "manifest.json"), "w") as f:
        json.dump({"version": a.version, "linux": linux}, f)
    os.makedirs(os.path.join(a.out, "api"), exist_ok=True)
    with open(os.path.join(a.out, "api", "status"), "w") as f:
        json.dump({"ok": True, "online": 3, "uptime_s": 7200}, f)
    with open(os.path.join(a.out, "api", "patch_notes"), "w") as f:
        json.dump([{"title": "This build", "items": ["Made from your own tree by scripts/run --launcher."]}], f)


main()

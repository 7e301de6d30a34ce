#!/usr/bin/python3
"""Real GIF files for the decoder's tests and benchmark, made with ImageMagick
and gifsicle into the folder given: global and local colour tables,
interlace, transparency, several images, an image partly off the screen,
and the 200 x 200 and 480 x 480 stills the benchmark reads.

gif_fixtures.py FOLDER"""
import os
import subprocess
import sys


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def table_end(data):
    """Offset just past the screen descriptor and its global table."""
    flags = data[10]
    return 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)


def first_descriptor(data):
    """Offset of the first image descriptor (0x2C), skipping extensions."""
    p = table_end(data)
    while data[p] == 0x21:
        p += 2
        while data[p]:
            p += data[p] + 1
        p += 1
    assert data[p] == 0x2C
    return p


def global_to_local(data):
    """The same picture with its global table moved onto the first image."""
    data = bytearray(data)
    flags = data[10]
    assert flags & 0x80
    start, end = 13, table_end(data)
    table = data[start:end]
    d = first_descriptor(data)
    data[d + 9] = (data[d + 9] & 0x78) | 0x80 | (flags & 7)
    data[d + 10:d + 10] = table
    del data[start:end]
    data[10] = flags & 0x70
    return bytes(data)


def moved(data, screen_w, screen_h, left, top):
    """The same picture on another screen size and at another place."""
    data = bytearray(data)
    data[6:10] = screen_w.to_bytes(2, "little") + screen_h.to_bytes(2, "little")
    d = first_descriptor(data)
    data[d + 1:d + 5] = left.to_bytes(2, "little") + top.to_bytes(2, "little")
    return bytes(data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def at(name):
        return os.path.join(out, name)

    run("convert", "-seed", "7", "-size", "200x200", "plasma:fractal", "-colors", "256", at("still_200.gif"))
    run("convert", "-seed", "11", "-size", "480x480", "plasma:fractal", "-colors", "256", at("still_480.gif"))
    run("convert", "-seed", "3", "-size", "97x61", "plasma:fractal", "-colors", "13", at("few_colours.gif"))
    run("gifsicle", "--interlace", at("still_200.gif"), "-o", at("interlaced.gif"))
    run("gifsicle", "--interlace", at("few_colours.gif"), "-o", at("interlaced_odd.gif"))
    run("convert", "-size", "64x40", "xc:red", "-fill", "blue", "-draw", "circle 32,20 32,4", "-fill", "yellow",
        "-draw", "rectangle 2,2 12,30", "-transparent", "red", at("transparent.gif"))
    # Several images: the first is the still, the later ones are ignored.
    run("convert", "-delay", "10", at("few_colours.gif"), "-seed", "5", "-size", "97x61", "plasma:fractal",
        "-colors", "64", at("animated.gif"))
    run("gifsicle", "-O2", at("animated.gif"), "-o", at("animated_optimised.gif"))
    with open(at("still_200.gif"), "rb") as f:
        still = f.read()
    with open(at("local_table.gif"), "wb") as f:
        f.write(global_to_local(still))
    # 200 x 200 placed at 150, 120 on a 256 x 256 screen: clipped right and below.
    with open(at("clipped.gif"), "wb") as f:
        f.write(moved(still, 256, 256, 150, 120))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""PNG files for the PNG decoder's tests and benchmark, into the folder given.

Written here with zlib and struct: every colour type at every depth it
allows, every filter type (each row its own, and one image per filter),
"tRNS" for palettes (short and full), 8-bit grey and 8-bit RGB, several
IDAT chunks, chunks the decoder skips, and the 256 x 256 and 1024 x 1024
RGBA pictures of the benchmark. Made with ImageMagick: pictures as another
encoder writes them (its own filters, compression and extra chunks).

Names tell the tests what to expect:
    ok_*     decoded exactly as libpng decodes them
    bad_*    refused (interlaced, over 1024, a bad filter byte, a chunk
             past the end, a palette image without its palette, ...)
    own_*    the decoder's own rules, checked pixel by pixel by the test

png_fixtures.py FOLDER"""
import os
import random
import struct
import subprocess
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def ihdr(w, h, depth, ctype, interlace=0):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, interlace))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filtered(rows, bpp, choose):
    """The rows filtered, filter type choose(y) for row y."""
    out = bytearray()
    prior = bytes(len(rows[0]))
    for y, row in enumerate(rows):
        f = choose(y)
        out.append(f)
        for i, x in enumerate(row):
            a = row[i - bpp] if i >= bpp else 0
            b = prior[i]
            c = prior[i - bpp] if i >= bpp else 0
            pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][f]
            out.append((x - pred) & 255)
        prior = row
    return bytes(out)


def raw_rows(w, h, depth, ctype, rng, palette_size=256):
    """Random sample rows (palette indices below palette_size)."""
    bits = CHANNELS[ctype] * depth * w
    rows = []
    for _ in range(h):
        if ctype == 3:
            samples = [rng.randrange(palette_size) for _ in range(w)]
            rows.append(pack_samples(samples, depth))
        elif depth < 8:
            rows.append(pack_samples([rng.randrange(1 << depth) for _ in range(w)], depth))
        else:
            rows.append(bytes(rng.randrange(256) for _ in range((bits + 7) // 8)))
    return rows


def pack_samples(samples, depth):
    out = bytearray()
    acc, n = 0, 0
    for s in samples:
        acc = acc << depth | s
        n += depth
        if n == 8:
            out.append(acc)
            acc, n = 0, 0
    if n:
        out.append(acc << (8 - n))
    return bytes(out)


def png(w, h, depth, ctype, rows, extra=b"", choose=lambda y: y % 5, idat_parts=1, level=6, interlace=0):
    bpp = max(1, CHANNELS[ctype] * depth // 8)
    data = zlib.compress(filtered(rows, bpp, choose), level)
    step = max(1, (len(data) + idat_parts - 1) // idat_parts)
    idats = b"".join(chunk(b"IDAT", data[i:i + step]) for i in range(0, len(data), step))
    return b"\x89PNG\r\n\x1a\n" + ihdr(w, h, depth, ctype, interlace) + extra + idats + chunk(b"IEND", b"")


def palette(n, rng):
    return chunk(b"PLTE", bytes(rng.randrange(256) for _ in range(3 * n)))


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(7)
    w, h = 13, 9  # odd sizes, so low depths end rows in part of a byte
    for ctype, depths in ((0, (1, 2, 4, 8, 16)), (2, (8, 16)), (3, (1, 2, 4, 8)), (4, (8, 16)), (6, (8, 16))):
        for depth in depths:
            n = 1 << depth if ctype == 3 else 0
            extra = palette(n, rng) if ctype == 3 else b""
            rows = raw_rows(w, h, depth, ctype, rng, n or 256)
            write(folder, "ok_type%d_depth%d.png" % (ctype, depth), png(w, h, depth, ctype, rows, extra))
    for f in range(5):
        rows = raw_rows(31, 17, 8, 6, rng)
        write(folder, "ok_filter%d.png" % f, png(31, 17, 8, 6, rows, choose=lambda y, f=f: f))
        rows = raw_rows(31, 17, 8, 2, rng)
        write(folder, "ok_rgb_filter%d.png" % f, png(31, 17, 8, 2, rows, choose=lambda y, f=f: f))
    # Transparency: palettes with a short and a full tRNS, a grey and an RGB key.
    rows = raw_rows(w, h, 8, 3, rng, 16)
    write(folder, "ok_palette_short_trns.png",
          png(w, h, 8, 3, rows, palette(16, rng) + chunk(b"tRNS", bytes([0, 64, 128]))))
    rows = raw_rows(w, h, 4, 3, rng, 16)
    write(folder, "ok_palette_full_trns.png",
          png(w, h, 4, 3, rows, palette(16, rng) + chunk(b"tRNS", bytes(rng.randrange(256) for _ in range(16)))))
    grey = [bytes([rng.choice((7, 8, 9)) for _ in range(w)]) for _ in range(h)]
    write(folder, "ok_grey_key.png", png(w, h, 8, 0, grey, chunk(b"tRNS", bytes([0, 8]))))
    rgb = [bytes(rng.choice((1, 2)) for _ in range(3 * w)) for _ in range(h)]
    write(folder, "ok_rgb_key.png", png(w, h, 8, 2, rgb, chunk(b"tRNS", bytes([0, 1, 0, 2, 0, 1]))))
    # Several IDATs, and chunks that are skipped, before and between them.
    rows = raw_rows(40, 30, 8, 6, rng)
    write(folder, "ok_split_idat.png", png(40, 30, 8, 6, rows, idat_parts=7))
    write(folder, "ok_skipped_chunks.png",
          png(40, 30, 8, 6, rows, chunk(b"tEXt", b"Comment\x00made here") + chunk(b"gAMA", struct.pack(">I", 45455))))
    write(folder, "ok_one_by_one.png", png(1, 1, 8, 6, [b"\x10\x20\x30\x40"]))
    write(folder, "ok_1024_wide.png", png(1024, 2, 8, 2, raw_rows(1024, 2, 8, 2, rng)))

    # Refused.
    rows = raw_rows(w, h, 8, 6, rng)
    write(folder, "bad_interlaced.png", png(w, h, 8, 6, rows, interlace=1))
    write(folder, "bad_1025_wide.png", png(1025, 1, 8, 0, [bytes(1025)]))
    write(folder, "bad_1025_high.png", png(1, 1025, 8, 0, [b"\x00"] * 1025))
    good = png(w, h, 8, 6, rows)
    bad_filter = bytearray(filtered(rows, 4, lambda y: 0))
    bad_filter[(4 * w + 1) * 3] = 5
    write(folder, "bad_filter_byte.png", b"\x89PNG\r\n\x1a\n" + ihdr(w, h, 8, 6) +
          chunk(b"IDAT", zlib.compress(bytes(bad_filter))) + chunk(b"IEND", b""))
    write(folder, "bad_chunk_past_end.png", good[:-20])
    write(folder, "bad_palette_missing.png", png(w, h, 8, 3, raw_rows(w, h, 8, 3, rng, 16)))
    write(folder, "bad_signature.png", b"\x89PNG\r\n\x1a\x0b" + good[8:])
    write(folder, "bad_short_stream.png", png(w, h - 1, 8, 6, rows[:-1]).replace(ihdr(w, h - 1, 8, 6), ihdr(w, h, 8, 6)))
    write(folder, "bad_depth_3.png", png(w, h, 8, 0, raw_rows(w, h, 8, 0, rng)).replace(ihdr(w, h, 8, 0),
                                                                                         ihdr(w, h, 3, 0)))
    write(folder, "bad_rgb_depth_4.png", png(w, h, 8, 0, raw_rows(w, h, 8, 0, rng)).replace(ihdr(w, h, 8, 0),
                                                                                             ihdr(w, h, 4, 2)))
    write(folder, "bad_no_idat.png", b"\x89PNG\r\n\x1a\n" + ihdr(w, h, 8, 6) + chunk(b"IEND", b""))
    write(folder, "bad_zero_wide.png", png(1, 1, 8, 0, [b"\x00"]).replace(ihdr(1, 1, 8, 0), ihdr(0, 1, 8, 0)))

    # The decoder's own rules: an index past a short palette is black, opaque.
    write(folder, "own_palette_past.png",
          png(4, 1, 8, 3, [bytes([0, 1, 2, 200])], chunk(b"PLTE", bytes([10, 20, 30, 40, 50, 60]))))

    # The benchmark's pictures, compressed as encoders usually do.
    for side in (256, 1024):
        rows = [bytes((x * 7 + y * 3 + (x * y >> 5)) & 255 for x in range(4 * side)) for y in range(side)]
        write(folder, "ok_bench_%d.png" % side, png(side, side, 8, 6, rows, choose=lambda y: 4, level=6))

    # ImageMagick's own PNGs.
    source = os.path.join(folder, "source.ppm")
    with open(source, "wb") as f:
        f.write(b"P6 37 23 255\n" + bytes(rng.randrange(256) for _ in range(37 * 23 * 3)))
    for name, args in (("im_rgb", ["PNG24:"]), ("im_rgba", ["-alpha", "set", "-channel", "A", "-evaluate", "set",
                                                              "60%", "+channel", "PNG32:"]),
                       ("im_palette", ["-colors", "20", "PNG8:"]),
                       ("im_grey", ["-colorspace", "Gray", "-define", "png:color-type=0", "PNG:"]),
                       ("im_grey_alpha", ["-colorspace", "Gray", "-alpha", "set", "-define", "png:color-type=4",
                                          "PNG:"]),
                       ("im_rgb16", ["-depth", "16", "PNG48:"]), ("im_rgba16", ["-alpha", "set", "-depth", "16",
                                                                                 "PNG64:"])):
        target = args[-1] + os.path.join(folder, "ok_%s.png" % name)
        subprocess.run(["convert", source] + args[:-1] + [target], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["convert", source, "-interlace", "PNG", "PNG24:" + os.path.join(folder, "bad_im_interlaced.png")],
                   check=True, stdout=subprocess.DEVNULL)
    os.remove(source)


if __name__ == "__main__":
    main(sys.argv[1])

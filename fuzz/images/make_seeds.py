#!/usr/bin/env python3
"""Writes a seed corpus for fuzz_images: small bitmap files of every accepted
format (run-length ones included) and JPEG pictures made with cjpeg."""
import os
import struct
import subprocess
import sys


def bmp(width, height, bits, compression, palette, data, size_image=None):
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, compression,
                       len(data) if size_image is None else size_image, 0, 0,
                       len(palette) // 4, 0)
    off = 14 + 40 + len(palette)
    head = struct.pack('<2sIHHI', b'BM', off + len(data), 0, 0, off)
    return head + info + palette + data


def main(out):
    os.makedirs(out, exist_ok=True)
    pal2 = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    pal16 = bytes(b for i in range(16) for b in (i * 16, i * 8, i, 0))
    pal256 = bytes(b for i in range(256) for b in (i, 255 - i, i // 2, 0))
    seeds = {
        'bw.bmp': bmp(9, 2, 1, 0, pal2, bytes([0xAA, 0x80, 0, 0, 0x55, 0, 0, 0])),
        'p4.bmp': bmp(3, 2, 4, 0, pal16, bytes([0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0])),
        'p8.bmp': bmp(3, 2, 8, 0, pal256, bytes([1, 2, 3, 0, 4, 5, 6, 0])),
        'rgb.bmp': bmp(2, 2, 24, 0, b'', bytes(range(16))),
        'topdown.bmp': bmp(2, -2, 24, 0, b'', bytes(range(16))),
        'rle8.bmp': bmp(4, 3, 8, 1, pal256,
                        bytes([2, 5, 0, 3, 7, 8, 9, 0, 0, 0, 0, 2, 1, 1, 4, 6, 0, 1])),
        'rle4.bmp': bmp(6, 3, 4, 2, pal16,
                        bytes([3, 0x12, 0, 3, 0x45, 0x60, 0, 0, 0, 2, 1, 1, 2, 0x77, 0, 1])),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)
    ppm = os.path.join(out, 'src.ppm')
    with open(ppm, 'wb') as f:
        f.write(b'P6\n8 8\n255\n' + bytes((x * 30 + y * 7) % 256 for y in range(8) for x in range(24)))
    pgm = os.path.join(out, 'src.pgm')
    with open(pgm, 'wb') as f:
        f.write(b'P5\n8 8\n255\n' + bytes((x * 30) % 256 for x in range(64)))
    for name, args, src in [('c.jpg', [], ppm), ('p.jpg', ['-progressive'], ppm),
                            ('g.jpg', [], pgm), ('a.jpg', ['-arithmetic'], ppm)]:
        with open(os.path.join(out, name), 'wb') as f:
            subprocess.run(['cjpeg'] + args + [src], stdout=f, check=False)
    os.remove(ppm)
    os.remove(pgm)


if __name__ == '__main__':
    main(sys.argv[1])

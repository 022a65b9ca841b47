#!/usr/bin/env python3
"""Writes a few small sound inputs for fuzz_sound into the folder given."""
import math
import os
import struct
import sys


def pieces(*parts):
    return b"".join(struct.pack("<H", len(p)) + p for p in parts)


def fmt(codec, rate, sixteen, stereo):
    return bytes([(codec << 4) | (rate << 2) | (2 if sixteen else 0) | (1 if stereo else 0)])


def define(codec, rate, sixteen, stereo, count, data):
    return struct.pack("<H", 1) + fmt(codec, rate, sixteen, stereo) + struct.pack("<I", count) + data


def tone(n):
    return b"".join(struct.pack("<h", int(8000 * math.sin(i / 5))) for i in range(n))


mp3_frame = bytes([0xFF, 0xFB, 0x90, 0xC0]) + bytes(413)
envelope = bytes([0x0F]) + struct.pack("<IIH", 10, 900, 2) + bytes([2]) + struct.pack("<IHH", 0, 0, 32768) + struct.pack("<IHH", 400, 32768, 0)
adpcm = bytes([0x80]) + bytes(range(0, 250, 3))

seeds = {
    "pcm16": bytes([0]) + pieces(define(3, 3, True, False, 200, tone(200)), envelope),
    "pcm8": bytes([4]) + pieces(define(0, 0, False, True, 50, bytes(range(100)))),
    "adpcm": bytes([8]) + pieces(define(1, 1, True, True, 300, adpcm), bytes([0x20])),
    "mp3": bytes([12]) + pieces(define(2, 3, True, False, 2000, struct.pack("<h", 100) + mp3_frame * 2)),
    "stream_adpcm": bytes([1]) + pieces(fmt(1, 2, True, False) * 2 + struct.pack("<H", 100), adpcm, adpcm),
    "stream_mp3": bytes([3]) + pieces(fmt(2, 3, True, False) * 2 + struct.pack("<Hh", 1152, 0),
                                      struct.pack("<Hh", 1152, 10) + mp3_frame, struct.pack("<Hh", 1152, 0) + mp3_frame),
}

os.makedirs(sys.argv[1], exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(sys.argv[1], name), "wb") as f:
        f.write(data)

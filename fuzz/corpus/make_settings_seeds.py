#!/usr/bin/env python3
"""Writes the seed files of settings_reader/: settings files laid out field by
field as the programs write them, an older version's short file, and a few
damaged ones. Run it from this folder; the output is committed."""
import struct


def record(length, version=b"4.7.4", keyword=b"weekly", old=b"monthly", password=b""):
    data = bytearray(length)

    def byte(offset, value):
        data[offset] = value

    def long(offset, value):
        data[offset:offset + 4] = struct.pack(">i", value)

    def double(offset, value):
        data[offset:offset + 8] = struct.pack(">d", value)

    def text(offset, value):
        data[offset] = len(value)
        data[offset + 1:offset + 1 + len(value)] = value

    text(0, keyword)
    byte(20, 9); byte(40, 2); long(60, 2004)
    byte(80, 0)
    text(100, b"auto")
    byte(120, 2); byte(140, 2); long(160, 2004); byte(180, 3); byte(200, 0)
    text(220, password)
    text(240, old)
    byte(260, 0); byte(280, 1)
    byte(300, 3); byte(320, 0); byte(340, 0)
    text(360, b""); text(400, b"")
    double(450, 640.0); double(458, 480.0); double(466, 44.0); double(474, 22.0)
    text(590, version)
    byte(591 + len(version), 1)
    if length > 600:
        long(600, 1); long(620, 0); long(640, 48000); long(660, 48000); long(680, 112)
        for offset, value in [(700, 0), (720, 0), (730, 1), (740, 4), (750, 4), (760, 4), (770, 4),
                              (780, 4), (800, 1), (810, 1), (820, 0), (830, 1), (890, 1), (900, 0),
                              (910, 1)]:
            byte(offset, value)
        if length > 920:
            byte(920, 0)
    return bytes(data)


def write(name, data):
    with open("settings_reader/" + name, "wb") as f:
        f.write(data)


write("main-4.7.4", record(930))
write("agent-4.7.4", record(921))
write("older-3.1-with-password", record(600, version=b"3.1", password=b"letmein"))
write("cut-inside-version", record(930)[:593])
write("empty", b"")
long_texts = bytearray(record(930))
for offset in (0, 100, 220, 240, 360, 400, 590):
    long_texts[offset] = 255
write("texts-past-their-slots", bytes(long_texts))
write("all-ones", b"\xff" * 930)

#!/usr/bin/env python3
"""Writes the golden renders' input files (MIDI phrases, a scale, state blobs) into fixtures/.

The files are committed; run this only to change them, then regenerate the expectations
(scripts/update-golden-renders.sh) and say in the commit which renders changed and why.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "fixtures")
PPQ = 480


def varlen(value):
    data = [value & 0x7F]
    value >>= 7
    while value:
        data.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(data)


def midi_file(events, tempo_bpm=120):
    """events: (tick, bytes) in any order; one track, tempo at tick 0."""
    track = bytearray()
    track += varlen(0) + b"\xff\x51\x03" + struct.pack(">I", round(60_000_000 / tempo_bpm))[1:]
    now = 0
    for tick, message in sorted(events, key=lambda e: e[0]):
        track += varlen(tick - now) + message
        now = tick
    track += varlen(0) + b"\xff\x2f\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, PPQ) + b"MTrk" + struct.pack(">I", len(track)) + track


def note(tick, length, key, velocity=100, channel=0):
    return [(tick, bytes([0x90 | channel, key, velocity])), (tick + length, bytes([0x80 | channel, key, 0]))]


def beats(b):
    return int(b * PPQ)


def chord():
    events = []
    for key in (48, 55, 60, 64, 67, 71):
        events += note(0, beats(4), key, 96)
    for key in (50, 57, 62, 65, 69):
        events += note(beats(4), beats(3), key, 110)
    return events


def line():
    """A mono line with overlapping (legato) and separated notes: glide and retrigger."""
    events = []
    plan = [(0, 48, 1.2), (1, 60, 1.2), (2, 55, 0.5), (3, 36, 1.3), (4, 67, 0.9), (5, 43, 1.5)]
    for start, key, length in plan:
        events += note(beats(start), beats(length), key, 90 + start * 6)
    return events


def arp():
    events = []
    for key in (48, 52, 55, 59):
        events += note(0, beats(4), key, 100)
    for key in (45, 52, 57, 60, 64):
        events += note(beats(4.25), beats(3.5), key, 80)
    return events


def controllers():
    """Notes under a CC 74 sweep, pitch bend and the mod wheel."""
    events = note(0, beats(6), 48, 100) + note(beats(1), beats(4), 55, 100)
    for i in range(0, 97):
        events.append((beats(i / 16), bytes([0xB0, 74, min(127, i * 4 // 3)])))
        events.append((beats(i / 16), bytes([0xB0, 1, (i * 5) % 128])))
        bend = 8192 + int(3000 * ((i % 32) - 16) / 16)
        events.append((beats(i / 16) + 7, bytes([0xE0, bend & 0x7F, bend >> 7])))
    return events


def program_changes():
    """Program changes between phrases, one on the same tick as the notes it should play."""
    events = [(0, bytes([0xC0, 33]))]
    events += note(0, beats(2), 48, 100) + note(0, beats(2), 55, 100)
    events += [(beats(2.5), bytes([0xC0, 50]))]
    events += note(beats(2.5), beats(2), 52, 100) + note(beats(2.5), beats(2), 59, 100)
    events += [(beats(5), bytes([0xC0, 16]))]
    events += note(beats(5.25), beats(1.5), 36, 110)
    return events


def state_blob(text):
    """The framework's XML state form: magic, the text's length, the text, a zero byte."""
    data = ('<?xml version="1.0" encoding="UTF-8"?>' + text).encode("utf-8")
    return b"VC2!" + struct.pack("<I", len(data)) + data + b"\x00"


SCALE_19TET = "! 19tet.scl\n!\n19-tone equal temperament\n 19\n!\n" + "".join(
    " %.6f\n" % (1200 * i / 19) for i in range(1, 20)
)


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {
        "chord.mid": midi_file(chord()),
        "line.mid": midi_file(line()),
        "arp.mid": midi_file(arp()),
        "controllers.mid": midi_file(controllers()),
        "program_changes.mid": midi_file(program_changes()),
        "19tet.scl": SCALE_19TET.encode("ascii"),
        "learned_cutoff.state": state_blob(
            '<PARAMETERS presetIndex="100"><MIDI_LEARN><CC number="74" param="cutoff"/></MIDI_LEARN></PARAMETERS>'
        ),
        "program_change_on.state": state_blob('<PARAMETERS presetIndex="100" midiProgramChange="1"/>'),
    }
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""MIDI files written by another tool (mido), for the pattern clip reader, and a dump of ours as mido reads it.

    foreign_clips.py write FOLDER   writes the clips the reader's tests expect
    foreign_clips.py dump FILE      prints how mido reads a file: one line per note and per meta event
"""
import sys
import mido


def notes_track(notes, ticks_per_step, note_off_as_zero_velocity=False):
    """notes: (step, length in steps, pitch, velocity); start and length may be fractions of a step."""
    events = []
    for step, length, pitch, velocity in notes:
        start = round(step * ticks_per_step)
        end = round((step + length) * ticks_per_step)
        events.append((start, 1, mido.Message('note_on', note=pitch, velocity=velocity)))
        off = (mido.Message('note_on', note=pitch, velocity=0) if note_off_as_zero_velocity
               else mido.Message('note_off', note=pitch, velocity=64))
        events.append((end, 0, off))
    events.sort(key=lambda e: (e[0], e[1]))
    track = mido.MidiTrack()
    now = 0
    for tick, _, message in events:
        track.append(message.copy(time=tick - now))
        now = tick
    return track


def conductor(tempo_bpm, numerator=4, denominator=4):
    track = mido.MidiTrack()
    track.append(mido.MetaMessage('set_tempo', tempo=mido.bpm2tempo(tempo_bpm), time=0))
    track.append(mido.MetaMessage('time_signature', numerator=numerator, denominator=denominator, time=0))
    return track


def save(folder, name, tracks, ticks_per_beat, file_type):
    clip = mido.MidiFile(type=file_type, ticks_per_beat=ticks_per_beat)
    clip.tracks.extend(tracks)
    clip.save(f'{folder}/{name}.mid')


def write(folder):
    # A line in 1/16 at 96 ticks per beat in a type 1 file: accents, a legato overlap, a tie, rests.
    sixteenth = 24
    line = [(0, 0.5, 36, 120), (1, 0.5, 36, 90), (2, 1.2, 48, 100), (3, 0.5, 43, 100),
            (4, 2.5, 39, 127), (8, 0.5, 36, 109), (9, 0.5, 60, 110), (12, 0.4, 34, 100)]
    save(folder, 'type1_line', [conductor(126), notes_track(line, sixteenth)], 96, 1)

    # Human timing: starts up to a third of a step early or late; note-offs as zero-velocity note-ons.
    loose = [(0.3, 0.5, 50, 100), (0.8 + 0.2, 0.5, 52, 100), (3.7, 0.5, 55, 115), (6.25, 0.3, 50, 100)]
    save(folder, 'loose_timing', [notes_track(loose, 240, note_off_as_zero_velocity=True)], 960, 0)

    # A chord on one step (the lowest note counts), notes past the sixteenth step (ignored), a pitch far
    # from the root (limited to +24).
    chords = [(0, 0.5, 48, 100), (0, 0.5, 55, 100), (0, 0.5, 52, 100), (5, 0.5, 90, 100),
              (16, 0.5, 50, 100), (20, 0.5, 52, 100)]
    save(folder, 'chord_and_beyond', [conductor(120), notes_track(chords, 120)], 480, 1)

    # Eighth notes in 3/4, read at the rate 1/8; the lowest note of the first bar (six eighths: 45) is the
    # root, a lower note in the second bar gives a negative offset.
    eighths = [(0, 0.5, 47, 100), (2, 0.5, 57, 100), (5, 0.5, 45, 100), (7, 0.5, 40, 100), (15, 0.5, 45, 100)]
    eighth_track = notes_track(eighths, 240)
    eighth_track[0:0] = conductor(100, 3, 4)  # a bar of 3/4: the first bar is six eighths
    save(folder, 'eighths', [eighth_track], 480, 0)

    # Only tempo and time signature: no notes.
    save(folder, 'no_notes', [conductor(120)], 480, 1)

    # A clip whose notes are all after the pattern's sixteen steps.
    save(folder, 'late_notes', [notes_track([(17, 0.5, 48, 100), (18, 0.5, 50, 100)], 120)], 480, 0)

    # The line file cut off in the middle of its note track.
    with open(f'{folder}/type1_line.mid', 'rb') as whole:
        data = whole.read()
    with open(f'{folder}/cut_off.mid', 'wb') as cut:
        cut.write(data[:len(data) - 9])


def dump(path):
    clip = mido.MidiFile(path)
    print(f'type {clip.type} tracks {len(clip.tracks)} ticks {clip.ticks_per_beat}')
    for track in clip.tracks:
        now = 0
        sounding = {}
        for message in track:
            now += message.time
            if message.type == 'note_on' and message.velocity > 0:
                sounding[message.note] = (now, message.velocity)
            elif message.type in ('note_on', 'note_off'):
                start, velocity = sounding.pop(message.note)
                print(f'note {start} {now} {message.note} {velocity}')
            elif message.type == 'set_tempo':
                print(f'tempo {message.tempo}')
            elif message.type == 'time_signature':
                print(f'time_signature {message.numerator}/{message.denominator}')
            elif message.type == 'sequencer_specific':
                print('sequencer_specific ' + bytes(message.data).hex())
            elif message.type == 'end_of_track':
                print(f'end {now}')


if __name__ == '__main__':
    {'write': write, 'dump': dump}[sys.argv[1]](sys.argv[2])

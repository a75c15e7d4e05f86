#!/usr/bin/env python3
"""The checking half of the Ardour host-sync check (arp_host_sync_check.sh).

  arp_host_sync.py edits <format> <copied bundle>
      prints the settings for the Lua script, each in Ardour's units for the format.
  arp_host_sync.py report <export folder per format ...>
      finds the note onsets of each export, prints them and exits 1 unless the steps of every format
      fall on the 1/8 grid from the first grid beat after each key (1.0 and 5.0) and all formats agree.
"""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import session_check  # noqa: E402

RATE = 48000
# The session's tempo map: 90 beats per minute for the first bar, then 120.
TEMPO_CHANGE_BEAT, FIRST_BPM, SECOND_BPM = 4.0, 90.0, 120.0
# The steps of the key at beat 0.6 (held to 3.6) and of the key at beat 4.6 (held to 6.6).
GRID_BEATS = [1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 5.0, 5.5, 6.0, 6.5]
# Settings in the plug-in's units; choices by label. Short envelope and no effects, so each step's
# onset stands out of the silence the gate leaves before it.
VALUES = {"arp_on": 1.0, "arp_sync": 1.0, "arp_gate": 0.5, "arp_swing": 0.0, "arp_latch": 0.0,
          "arp_pattern": 0.0, "a_attack": 0.0005, "a_sustain": 1.0, "a_release": 0.005,
          "fx_dly_on": 0.0, "fx_rev_on": 0.0}
CHOICES = {"arp_rate": "1/8", "arp_mode": "UP"}
# An onset is found to within a millisecond; the formats agree within two.
GRID_TOLERANCE_S = 0.003
AGREEMENT_S = 0.002


def cmd_edits(fmt, bundle):
    specs = session_check.param_specs()
    sent = {p: specs[p].to_ardour(fmt, v) for p, v in VALUES.items()}
    if fmt == "lv2":
        ttl = (pathlib.Path(bundle) / "dsp.ttl").read_text()
        for p, label in CHOICES.items():
            points = session_check.lv2_scale_points(ttl, p)
            if label not in points:
                sys.exit(f"arp_host_sync: the LV2 metadata gives {p} no scale point {label}")
            sent[p] = points[label]
    else:
        sent.update({p: specs[p].to_normalised(specs[p].choices.index(label)) for p, label in CHOICES.items()})
    print(";".join(f"{specs[p].ardour_key(fmt)}={v:.9g}" for p, v in sent.items()))


def onsets(samples):
    """Seconds at which the sound rises out of silence: 1 ms peak windows, above a tenth of the loudest
    after at least 5 ms below a hundredth of it."""
    window = RATE // 1000
    mid = [abs(samples[i] + samples[i + 1]) * 0.5 for i in range(0, len(samples) - 1, 2)]
    peaks = [max(mid[w:w + window]) for w in range(0, len(mid) - window + 1, window)]
    loudest = max(peaks, default=0.0)
    found, quiet = [], 5
    for index, peak in enumerate(peaks):
        if peak < 0.01 * loudest:
            quiet += 1
        elif peak > 0.1 * loudest:
            if quiet >= 5:
                start = index * window
                while start < len(mid) and mid[start] <= 0.01 * loudest:
                    start += 1
                found.append(start / RATE)
            quiet = 0
    return found


def seconds_at(beat):
    if beat <= TEMPO_CHANGE_BEAT:
        return beat * 60.0 / FIRST_BPM
    return TEMPO_CHANGE_BEAT * 60.0 / FIRST_BPM + (beat - TEMPO_CHANGE_BEAT) * 60.0 / SECOND_BPM


def beat_at(seconds):
    change = seconds_at(TEMPO_CHANGE_BEAT)
    if seconds <= change:
        return seconds * FIRST_BPM / 60.0
    return TEMPO_CHANGE_BEAT + (seconds - change) * SECOND_BPM / 60.0


def cmd_report(folders):
    grid = [seconds_at(beat) for beat in GRID_BEATS]
    results, ok = {}, True
    for folder in folders:
        fmt = pathlib.Path(folder).parent.name
        wavs = sorted(pathlib.Path(folder).glob("arp*.wav"))
        if not wavs:
            print(f"FAIL {fmt}: no export")
            ok = False
            continue
        times = onsets(session_check.read_wav(wavs[0]))
        results[fmt] = times
        print(f"{fmt}: onsets (s) " + " ".join(f"{t:.4f}" for t in times))
        print(f"{fmt}: in beats   " + " ".join(f"{beat_at(t):.3f}" for t in times))
        if len(times) != len(grid):
            print(f"FAIL {fmt}: {len(times)} onsets, the two keys should give {len(grid)} steps")
            ok = False
        elif any(abs(t - g) > GRID_TOLERANCE_S for t, g in zip(times, grid)):
            print(f"FAIL {fmt}: the steps are not on the 1/8 grid at beats " + " ".join(map(str, GRID_BEATS)))
            ok = False
    if len(results) > 1:
        first, *others = results.values()
        for fmt, times in list(results.items())[1:]:
            if len(times) != len(first) or any(abs(a - b) > AGREEMENT_S for a, b in zip(first, times)):
                print(f"FAIL: the onsets of {fmt} differ from those of {list(results)[0]}")
                ok = False
    print("PASS" if ok else "FAIL")
    return 0 if ok else 1


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "edits":
        cmd_edits(sys.argv[2], sys.argv[3])
    elif len(sys.argv) >= 3 and sys.argv[1] == "report":
        sys.exit(cmd_report(sys.argv[2:]))
    else:
        sys.exit(__doc__)

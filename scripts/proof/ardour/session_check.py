#!/usr/bin/env python3
"""The checking half of the Ardour session check.

  session_check.py edits <format> <copied bundle>
      prints the edits for the Lua script, each in Ardour's units for the format.
  session_check.py report <format> <work folder>
      reads what Ardour showed (session_create.tsv, session_reopen.tsv), decodes the plug-in's own
      state from the saved snapshots and compares the exports; prints a table, exits 1 on any fault.

Ardour's units: an LV2 control holds the plug-in's own value (Hz, index of a choice, 0/1), a VST3
control the normalised value. The plug-in's state is the framework's XML in its binary wrapper
("VC2!", length, text): base64 in a <chunk> of the session file for VST3, the framework's own base64
in the state folder's state.ttl for LV2.
"""

import base64
import math
import os
import pathlib
import re
import struct
import sys
import wave
import xml.etree.ElementTree as ET

REPO = pathlib.Path(__file__).resolve().parents[3]
SESSION_NAME = "morvel_check"
PROGRAM = "RESO ACID"
# The edits made after choosing the program, in the plug-in's units, and what the program itself holds.
EDITS = {"cutoff": 350.0, "resonance": 0.42, "arp_on": 0.0}
PROGRAM_VALUES = {"cutoff": 420.0, "resonance": 0.9, "arp_on": 1.0}
# Choices picked by their label, with the value the host sends for it: for LV2 the value of the scale
# point that the bundle's metadata gives that label, for VST3 the normalised step.
CHOICE_EDITS = {"arp_mode": "DOWN", "arp_rate": "1/8", "osc2_wave": "SQR"}
SHOWN = ["cutoff", "resonance", "arp_on", "arp_mode", "arp_rate", "osc2_wave"]
# Two exports of one state are not sample for sample the same: the engine runs between them (free
# running modulation, smoothed values settling in the last bit) and the resonant filter makes that grow.
# Their loudness envelopes stay within about 2 % of the loudest window; the arpeggiator left on, or the
# program's cutoff and resonance, move it by far more than the tolerance.
ENVELOPE_TOLERANCE = 0.10


class Spec:
    def __init__(self, pid, name, kind, lo, hi, skew, choices):
        self.pid, self.name, self.kind = pid, name, kind
        self.lo, self.hi, self.skew = lo, hi, skew
        self.choices = choices.split("|") if choices else []

    def to_normalised(self, value):
        proportion = (value - self.lo) / (self.hi - self.lo)
        proportion = min(max(proportion, 0.0), 1.0)
        return proportion ** self.skew if self.kind == "Float" and self.skew != 1.0 else proportion

    def from_normalised(self, normalised):
        proportion = normalised
        if self.kind == "Float" and self.skew != 1.0 and proportion > 0.0:
            proportion = math.exp(math.log(proportion) / self.skew)
        return self.lo + (self.hi - self.lo) * proportion

    def to_ardour(self, fmt, value):
        return value if fmt == "lv2" else self.to_normalised(value)

    def from_ardour(self, fmt, value):
        return value if fmt == "lv2" else self.from_normalised(value)

    def ardour_key(self, fmt):
        return self.pid if fmt == "lv2" else self.name

    def agrees(self, fmt, ardour_value, plugin_value):
        if fmt == "lv2":
            return abs(ardour_value - plugin_value) <= 1e-4 * (self.hi - self.lo)
        return abs(ardour_value - self.to_normalised(plugin_value)) <= 1e-4


def param_specs():
    """The rows of params/ParameterRows.h: continuous, whole, choice and onOff rows and the choice labels."""
    text = (REPO / "params" / "ParameterRows.h").read_text()
    labels = {m[1]: "|".join(re.findall(r'"([^"]*)"', m[2]))
              for m in re.finditer(r'const char\* (\w+)\[\] = \{([^}]*)\};', text)}
    number = r'(-?[\d.]+)f?'
    row = re.compile(r'\bROW \((\w+),\s*"([^"]*)",\s*(continuous|whole|choice|onOff) \(([^)]*)\)\)')
    specs = []
    for m in row.finditer(text):
        pid, name, form, rest = m[1], m[2], m[3], [a.strip() for a in m[4].split(",")]
        if form == "continuous":
            lo, hi, skew = (float(re.fullmatch(number, rest[i])[1]) for i in (0, 1, 3))
            specs.append(Spec(pid, name, "Float", lo, hi, skew, None))
        elif form == "whole":
            specs.append(Spec(pid, name, "Int", float(rest[0]), float(rest[1]), 1.0, None))
        elif form == "choice":
            choices = labels[rest[0]]
            specs.append(Spec(pid, name, "Choice", 0.0, float(choices.count("|")), 1.0, choices))
        else:
            specs.append(Spec(pid, name, "Bool", 0.0, 1.0, 1.0, None))
    if len(specs) != 68:
        sys.exit(f"session_check: read {len(specs)} parameters from ParameterRows.h, not 68")
    return {s.pid: s for s in specs}


def unwrap_state(blob):
    """The framework's binary form of XML: "VC2!", 32-bit length, the text."""
    start = blob.find(b"VC2!")
    if start < 0:
        raise ValueError("no VC2! block in the plug-in's state")
    (length,) = struct.unpack_from("<I", blob, start + 4)
    text = blob[start + 8:start + 8 + length].rstrip(b"\0")
    root = ET.fromstring(text)
    values = {p.get("id"): float(p.get("value")) for p in root.iter("PARAM")}
    return values, root.attrib


def juce_base64(text):
    """The framework's MemoryBlock text form: "<size>." then 6-bit groups, least significant first."""
    size_text, _, chars = text.partition(".")
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    number = 0
    for i, c in enumerate(chars):
        number |= table.index(c) << (6 * i)
    size = int(size_text)
    return (number & ((1 << (8 * size)) - 1)).to_bytes(size, "little")


def plugin_state(fmt, session_dir, snapshot):
    """The plug-in's own values, as Ardour stored them in the snapshot."""
    root = ET.parse(session_dir / f"{snapshot}.ardour").getroot()
    for proc in root.iter("Processor"):
        if proc.get("type") != fmt:
            continue
        if fmt == "vst3":
            chunk = proc.find("vst3/chunk")
            return unwrap_state(base64.b64decode(chunk.text))
        state_dir = proc.find("lv2").get("state-dir")
        ttl = (session_dir / "plugins" / proc.get("id") / state_dir / "state.ttl").read_text()
        m = re.search(r':StateString>\s+"([^"]+)"', ttl)
        return unwrap_state(juce_base64(m[1]))
    raise ValueError(f"no {fmt} processor in {snapshot}.ardour")


def read_results(paths):
    moments = {}
    for line in (line for path in paths for line in path.read_text().splitlines()):
        moment, key, value = line.split("\t", 2)
        moments.setdefault(moment, {})[key] = value
    return moments


def read_wav(path):
    """Interleaved samples of a float or 16/24/32-bit integer WAV, as floats."""
    data = path.read_bytes()
    pos, fmt_tag, bits, frames = 12, None, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt_tag, bits = struct.unpack_from("<H", body)[0], struct.unpack_from("<H", body, 14)[0]
            if fmt_tag == 0xFFFE:
                fmt_tag = struct.unpack_from("<H", body, 24)[0]
        elif cid == b"data":
            frames = body
        pos += 8 + size + (size & 1)
    if fmt_tag == 3 and bits == 32:
        return list(struct.unpack(f"<{len(frames) // 4}f", frames))
    with wave.open(str(path)) as w:
        width = w.getsampwidth()
        raw = w.readframes(w.getnframes())
    scale = float(1 << (8 * width - 1))
    return [int.from_bytes(raw[i:i + width], "little", signed=True) / scale for i in range(0, len(raw), width)]


def loudness_envelope(samples, window=4800):
    """RMS of the mid signal in 100 ms windows (stereo, 48 kHz)."""
    mid = [(samples[i] + samples[i + 1]) * 0.5 for i in range(0, len(samples) - 1, 2)]
    return [math.sqrt(sum(v * v for v in mid[w:w + window]) / window) for w in range(0, len(mid) - window + 1, window)]


def lv2_scale_points(ttl_text, pid):
    """Label -> value of the scale points the LV2 metadata gives the parameter <plug-in URI>:<pid>."""
    block = re.search(r"(?ms)^plug:" + re.escape(pid) + r"\s*\n(.*?)\s\.\s*$", ttl_text)
    points = {}
    for point in re.findall(r"\[([^\[\]]*)\]", block[1] if block else ""):
        label, value = re.search(r'rdfs:label\s+"([^"]*)"', point), re.search(r'rdf:value\s+"?([-+\d.eE]+)', point)
        if label and value:
            points[label[1]] = float(value[1])
    return points


def all_edits(specs):
    """Every edit as parameter ID -> the plug-in's value (a choice's index)."""
    edits = dict(EDITS)
    edits.update({p: float(specs[p].choices.index(label)) for p, label in CHOICE_EDITS.items()})
    return edits


def cmd_edits(fmt, bundle):
    specs = param_specs()
    sent = {p: specs[p].to_ardour(fmt, v) for p, v in EDITS.items()}
    if fmt == "lv2":
        ttl = (pathlib.Path(bundle) / "dsp.ttl").read_text()
        for p, label in CHOICE_EDITS.items():
            points = lv2_scale_points(ttl, p)
            if label not in points:
                sys.exit(f"session_check: the LV2 metadata gives {p} no scale point {label}")
            sent[p] = points[label]
    else:
        sent.update({p: specs[p].to_normalised(specs[p].choices.index(label)) for p, label in CHOICE_EDITS.items()})
    print(";".join(f"{specs[p].ardour_key(fmt)}={v:.9g}" for p, v in sent.items()))


def fmt_value(value):
    return f"{value:.6g}"


# Moments of the sequence: what Ardour's controls showed, and the snapshot holding the plug-in's state
# written at that moment (none at creation).
MOMENTS = (("created", None), ("program-chosen", "program-chosen"), ("edited", SESSION_NAME),
           ("loaded", "loaded"), ("reopened", "reopened"))


def ardour_values(specs, fmt, shown, moment, faults):
    values = shown.get(moment, {})
    missing = [s.pid for s in specs.values() if s.ardour_key(fmt) not in values]
    if missing:
        faults.append(f"{moment}: Ardour shows no control for {', '.join(missing[:5])}")
    return {pid: float(values[s.ardour_key(fmt)]) for pid, s in specs.items() if s.ardour_key(fmt) in values}


def print_row(label, cells, tail=""):
    print(f"{label:24}" + "".join(f"{c:>15}" for c in cells) + tail)


def check_host_sees_plugin(specs, fmt, moment, ardour, plugin, faults):
    disagree = [p for p in specs if p in ardour and p in plugin and not specs[p].agrees(fmt, ardour[p], plugin[p])]
    if disagree:
        listed = ", ".join(f"{p} Ardour {fmt_value(specs[p].from_ardour(fmt, ardour[p]))} / plug-in {fmt_value(plugin[p])}"
                           for p in disagree[:6])
        faults.append(f"{moment}: Ardour's controls differ from the plug-in's values for {len(disagree)} of 68 "
                      f"parameters: {listed}")


def check_edits_held(specs, moment, plugin, faults):
    lost = [p for p, v in all_edits(specs).items() if not specs[p].agrees("lv2", v, plugin.get(p, math.nan))]
    if lost:
        program = all(specs[p].agrees("lv2", v, plugin.get(p, math.nan)) for p, v in PROGRAM_VALUES.items())
        faults.append(f"{moment}: the plug-in holds " + ", ".join(f"{p} {fmt_value(plugin.get(p, math.nan))}" for p in lost)
                      + " instead of the edits" + (f" (\"{PROGRAM}\" as the program stores it)" if program else ""))


def check_restored(specs, moment, saved, reopened, faults):
    """After reopening, the plug-in holds exactly the state it saved: every value, program and pattern."""
    (saved_values, saved_attrs), (values, attrs) = saved, reopened
    changed = [p for p in specs if not specs[p].agrees("lv2", saved_values.get(p, math.nan), values.get(p, math.nan))]
    if changed:
        faults.append(f"{moment}: the plug-in's values differ from the saved state for {len(changed)} parameters: "
                      + ", ".join(f"{p} {fmt_value(values.get(p, math.nan))} (saved {fmt_value(saved_values.get(p, math.nan))})"
                                  for p in changed[:6]))
    for key in ("presetIndex", "pattern"):
        if saved_attrs.get(key) != attrs.get(key):
            faults.append(f"{moment}: the plug-in's {key} is {attrs.get(key)!r}, the saved state's {saved_attrs.get(key)!r}")


def check_exports(work, faults):
    before, after = work / "export" / "before-reopen.wav", work / "export" / "after-reopen.wav"
    if not (before.exists() and after.exists()):
        faults.append("the exports are missing")
        return
    a, b = read_wav(before), read_wav(after)
    envelope_a, envelope_b = loudness_envelope(a), loudness_envelope(b)
    loudest = max(envelope_a, default=0.0)
    sample_diff = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
    envelope_diff = max((abs(x - y) for x, y in zip(envelope_a, envelope_b)), default=0.0)
    envelope_diff = envelope_diff / loudest if loudest > 0.0 and len(a) == len(b) else math.inf
    print(f"exports: loudest 100 ms {loudest:.4f} RMS before reopening; after reopening the samples differ by "
          f"up to {sample_diff:.3g}, the loudness envelope by {100 * envelope_diff:.1f} % of the loudest")
    if loudest < 1e-3:
        faults.append("the export before reopening is silent")
    if envelope_diff > ENVELOPE_TOLERANCE:
        faults.append(f"the export after reopening does not play what the one before played (loudness "
                      f"envelope {100 * envelope_diff:.1f} % apart, more than {100 * ENVELOPE_TOLERANCE:.0f} %)")


def cmd_report(fmt, work):
    specs = param_specs()
    session_dir = work / "session"
    shown = read_results([work / "session_create.tsv", work / "session_reopen.tsv"])
    faults = []

    print(f"--- {fmt.upper()}: program \"{PROGRAM}\", then cutoff 350 Hz, resonance 0.42, arpeggiator off, "
          + ", ".join(f"{p} {label}" for p, label in CHOICE_EDITS.items()))
    if fmt == "vst3":
        print("(Ardour holds VST3 values normalised; in brackets converted to the plug-in's units)")
    print_row("", SHOWN)
    states = {}
    for moment, snapshot in MOMENTS:
        ardour = ardour_values(specs, fmt, shown, moment, faults)
        cells = ["-" if p not in ardour else fmt_value(ardour[p]) if fmt == "lv2"
                 else f"{ardour[p]:.3f} ({specs[p].from_normalised(ardour[p]):.4g})" for p in SHOWN]
        print_row(f"{moment}: Ardour", cells)
        if snapshot is None:
            continue
        try:
            states[moment] = plugin_state(fmt, session_dir, snapshot)
        except (OSError, ValueError, AttributeError, TypeError, ET.ParseError) as e:
            faults.append(f"{moment}: the plug-in's state in {snapshot}.ardour cannot be read ({e})")
            continue
        plugin, attrs = states[moment]
        print_row(f"{moment}: plug-in", [fmt_value(plugin.get(p, math.nan)) for p in SHOWN],
                  f"   program {attrs.get('presetIndex')}")
        check_host_sees_plugin(specs, fmt, moment, ardour, plugin, faults)
        if moment != "program-chosen":
            check_edits_held(specs, moment, plugin, faults)
    print(f"Ardour's preset after reopening: \"{shown.get('reopened', {}).get('#last-preset', '')}\"")
    for moment in ("loaded", "reopened"):
        if "edited" in states and moment in states:
            check_restored(specs, moment, states["edited"], states[moment], faults)
    check_exports(work, faults)

    host_faults = [f for f in faults if "Ardour's controls differ" in f]
    if fmt == "lv2" and host_faults:
        print("NOTE LV2: Ardour 7.3 keeps an LV2 property control (the framework's LV2 parameters are patch:writable "
              "properties) at the value Ardour itself last sent, 0 before that, and restores none on reopening; it "
              "takes no value from the plug-in's patch:Set output "
              "(scripts/proof/ardour/lv2_property_probe/run.sh shows it).")
        if os.environ.get("MORVEL_ARDOUR_LV2_HOST_VALUES", "check") == "note":
            for f in host_faults:
                print(f"NOTE LV2 (not counted, MORVEL_ARDOUR_LV2_HOST_VALUES=note): {f}")
            faults = [f for f in faults if f not in host_faults]
    for f in faults:
        print(f"FAIL {fmt.upper()}: {f}")
    if not faults:
        print(f"PASS {fmt.upper()}: " + ("" if host_faults else "Ardour's controls equal the plug-in's values, and ")
              + "the plug-in plays the saved state after reopening")
    return 1 if faults else 0


def main(argv):
    if len(argv) == 4 and argv[1] == "edits":
        cmd_edits(argv[2], argv[3])
        return 0
    if len(argv) == 4 and argv[1] == "report":
        return cmd_report(argv[2], pathlib.Path(argv[3]))
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))

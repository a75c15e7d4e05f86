#!/usr/bin/env python3
"""The checking half of the Ardour session check.

  session_check.py edits <format>
      prints the edits for the Lua script: the three parameters in Ardour's units for the format.
  session_check.py report <format> <work folder>
      reads what Ardour showed (results.tsv), decodes the plug-in's own state from the two saved
      snapshots and compares the exports; prints a table and exits 1 on any fault.

Ardour's units: an LV2 control holds the plug-in's own value (Hz, index of a choice, 0/1), a VST3
control the normalised value. The plug-in's state is the framework's XML in its binary wrapper
("VC2!", length, text): base64 in a <chunk> of the session file for VST3, the framework's own base64
in the state folder's state.ttl for LV2.
"""

import base64
import math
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
SHOWN = ["cutoff", "resonance", "arp_on"]
# Two exports of one state are not sample for sample the same: the engine runs between them (free
# running modulation, smoothed values settling in the last bit) and the resonant filter makes that grow.
# Their loudness envelopes stay within about 2 % of the loudest window; the arpeggiator left on, or the
# program's cutoff and resonance, move it by far more than the tolerance.
ENVELOPE_TOLERANCE = 0.10


class Spec:
    def __init__(self, pid, name, kind, lo, hi, skew):
        self.pid, self.name, self.kind = pid, name, kind
        self.lo, self.hi, self.skew = lo, hi, skew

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
    text = (REPO / "processor" / "ParamSpecs.cpp").read_text()
    row = re.compile(r'\{"(\w+)", "([^"]*)", ParamKind::(\w+), (-?[\d.]+)f, (-?[\d.]+)f, (-?[\d.]+)f, ([\d.]+)f,')
    specs = [Spec(m[1], m[2], m[3], float(m[4]), float(m[5]), float(m[7])) for m in row.finditer(text)]
    if len(specs) != 68:
        sys.exit(f"session_check: read {len(specs)} parameters from ParamSpecs.cpp, not 68")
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


def read_results(path):
    moments = {}
    for line in path.read_text().splitlines():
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


def cmd_edits(fmt):
    specs = param_specs()
    print(";".join(f"{specs[p].ardour_key(fmt)}={specs[p].to_ardour(fmt, v):.9g}" for p, v in EDITS.items()))


def fmt_value(value):
    return f"{value:.6g}"


def cmd_report(fmt, work):
    specs = param_specs()
    session_dir = work / "session"
    shown = read_results(work / "results.tsv")
    faults = []

    def ardour_values(moment):
        values = shown.get(moment, {})
        missing = [s.pid for s in specs.values() if s.ardour_key(fmt) not in values]
        if missing:
            faults.append(f"{moment}: Ardour shows no control for {', '.join(missing[:5])}")
        return {pid: float(values[s.ardour_key(fmt)]) for pid, s in specs.items() if s.ardour_key(fmt) in values}

    states = {}
    for moment, snapshot in (("edited", SESSION_NAME), ("reopened", "reopened")):
        try:
            states[moment] = plugin_state(fmt, session_dir, snapshot)
        except (OSError, ValueError, AttributeError, TypeError, ET.ParseError) as e:
            faults.append(f"{moment}: the plug-in's state in {snapshot}.ardour cannot be read ({e})")

    print(f"--- {fmt.upper()}: program \"{PROGRAM}\", then cutoff 350 Hz, resonance 0.42, arpeggiator off")
    if fmt == "vst3":
        print("(Ardour holds VST3 values normalised; in brackets converted to the plug-in's units)")
    print(f"{'':28}" + "".join(f"{p:>24}" for p in SHOWN))
    for moment in ("created", "program-chosen", "edited", "reopened"):
        values = ardour_values(moment)
        row = []
        for p in SHOWN:
            v = values.get(p)
            if v is None:
                row.append("-")
            elif fmt == "lv2":
                row.append(fmt_value(v))
            else:
                row.append(f"{v:.4f} ({fmt_value(specs[p].from_normalised(v))})")
        print(f"{moment + ': Ardour':28}" + "".join(f"{c:>24}" for c in row))
        if moment in states:
            plugin_values, attrs = states[moment]
            print(f"{moment + ': plug-in':28}" + "".join(f"{fmt_value(plugin_values.get(p, float('nan'))):>24}" for p in SHOWN)
                  + f"   presetIndex {attrs.get('presetIndex')}")
            disagree = [p for p in specs if p in values and p in plugin_values
                        and not specs[p].agrees(fmt, values[p], plugin_values[p])]
            if disagree:
                listed = ", ".join(
                    f"{p} Ardour {fmt_value(specs[p].from_ardour(fmt, values[p]))} / plug-in {fmt_value(plugin_values[p])}"
                    for p in disagree[:6])
                faults.append(f"{moment}: Ardour's controls differ from the plug-in's values for "
                              f"{len(disagree)} of 68 parameters: {listed}")
            lost = [p for p, v in EDITS.items() if not specs[p].agrees("lv2", v, plugin_values.get(p, float("nan")))]
            if lost:
                program = all(specs[p].agrees("lv2", PROGRAM_VALUES[p], plugin_values.get(p, float("nan"))) for p in lost)
                faults.append(f"{moment}: the plug-in holds "
                              + ", ".join(f"{p} {fmt_value(plugin_values.get(p, float('nan')))}" for p in lost)
                              + (f" (the program's values) instead of the edits" if program else " instead of the edits"))
    print(f"Ardour's preset after reopening: \"{shown.get('reopened', {}).get('#last-preset', '')}\"")

    before, after = work / "export" / "before-reopen.wav", work / "export" / "after-reopen.wav"
    if before.exists() and after.exists():
        a, b = read_wav(before), read_wav(after)
        envelope_a, envelope_b = loudness_envelope(a), loudness_envelope(b)
        loudest = max(envelope_a, default=0.0)
        sample_diff = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
        envelope_diff = max((abs(x - y) for x, y in zip(envelope_a, envelope_b)), default=0.0)
        envelope_diff = envelope_diff / loudest if loudest > 0.0 and len(a) == len(b) else float("inf")
        print(f"exports: loudest 100 ms {loudest:.4f} RMS before reopening; after reopening the samples differ by "
              f"up to {sample_diff:.3g}, the loudness envelope by {100 * envelope_diff:.1f} % of the loudest")
        if loudest < 1e-3:
            faults.append("the export before reopening is silent")
        if envelope_diff > ENVELOPE_TOLERANCE:
            faults.append(f"the export after reopening does not play what the one before played (loudness "
                          f"envelope {100 * envelope_diff:.1f} % apart, more than {100 * ENVELOPE_TOLERANCE:.0f} %)")
    else:
        print("exports: none (skipped or failed)")

    for f in faults:
        print(f"FAIL {fmt.upper()}: {f}")
    if not faults:
        print(f"PASS {fmt.upper()}: Ardour's controls equal the plug-in's values, before and after reopening")
    return 1 if faults else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "edits":
        cmd_edits(argv[2])
        return 0
    if len(argv) == 4 and argv[1] == "report":
        return cmd_report(argv[2], pathlib.Path(argv[3]))
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))

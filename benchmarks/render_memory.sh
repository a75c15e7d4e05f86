#!/bin/sh
# Peak memory (maximum resident set) of morvel-render over a long file: one held note for MINUTES
# minutes (default 60) at 48 kHz, written as 24-bit WAV. Prints the figure; not part of the test run.
#   benchmarks/render_memory.sh [path/to/morvel-render] [MINUTES]
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
render="${1:-$root/build/tools/render/morvel-render}"
minutes="${2:-60}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Format 0, 480 ticks per quarter at the default 120 BPM (960 ticks a second): a note on, and its
# note off MINUTES later.
python3 - "$work/long.mid" "$minutes" <<'PY'
import struct, sys
ticks = int(sys.argv[2]) * 60 * 960
vlq = [ticks & 0x7f]
ticks >>= 7
while ticks:
    vlq.insert(0, 0x80 | (ticks & 0x7f))
    ticks >>= 7
track = bytes([0, 0x90, 48, 100]) + bytes(vlq) + bytes([0x80, 48, 0, 0, 0xff, 0x2f, 0])
with open(sys.argv[1], "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(track)) + track)
PY

/usr/bin/time -v "$render" "$work/long.mid" -o "$work/long.wav" --tail 0 2>"$work/time.log" >"$work/out.log"
cat "$work/out.log"
peak_kb="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.log")"
wall="$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.log")"
echo "render of $minutes min: peak memory $((peak_kb / 1024)) MB (max RSS $peak_kb kB), wall time $wall"

#!/usr/bin/env python3
"""Renders every job of jobs.txt through morvel-render and compares the SHA-256 of each WAV with
expected.txt. With --update, writes expected.txt from the renders instead and lists what changed.

usage: golden_renders.py RENDERER [--update]
"""
import hashlib
import os
import shlex
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
JOBS = os.path.join(HERE, "jobs.txt")
EXPECTED = os.path.join(HERE, "expected.txt")
FIXTURES = os.path.join(HERE, "fixtures")


def read_jobs():
    jobs = []
    with open(JOBS, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, _, options = line.partition("|")
            jobs.append((name.strip(), shlex.split(options)))
    return jobs


def read_expected():
    expected = {}
    if os.path.exists(EXPECTED):
        with open(EXPECTED, encoding="utf-8") as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    name, digest = line.split()
                    expected[name] = digest
    return expected


def render(renderer, options, output):
    command = [renderer, *options, "--sample-format", "float32", "-o", output]
    result = subprocess.run(command, cwd=FIXTURES, capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (shlex.join(command), result.returncode, result.stderr.strip()))
    with open(output, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    renderer = os.path.abspath(sys.argv[1])
    update = "--update" in sys.argv[2:]
    expected = read_expected()
    actual = {}
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for name, options in read_jobs():
            actual[name] = render(renderer, options, os.path.join(work, name + ".wav"))
            if actual[name] != expected.get(name):
                failures.append(name)

    if update:
        with open(EXPECTED, "w", encoding="utf-8") as f:
            f.write("# SHA-256 of each golden render (float32 WAV); written by scripts/update-golden-renders.sh\n")
            for name in actual:
                f.write("%s %s\n" % (name, actual[name]))
        print("golden renders: %d written; changed: %s" % (len(actual), " ".join(failures) or "none"))
        return 0

    for name in failures:
        print("golden render changed: %s (expected %s, rendered %s)" % (name, expected.get(name, "none"), actual[name]))
    stale = sorted(set(expected) - set(actual))
    for name in stale:
        print("golden render without a job: %s" % name)
    if failures or stale:
        print("If the change is intended, run scripts/update-golden-renders.sh and say in the commit which and why.")
        return 1
    print("golden renders: all %d match" % len(actual))
    return 0


if __name__ == "__main__":
    sys.exit(main())

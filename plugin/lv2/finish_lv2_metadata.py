#!/usr/bin/env python3
"""Finishes the LV2 bundle's metadata after the framework has written it.

The framework's generator lists every program as a preset, the empty user slots included, and writes
the scale points of a choice at the choice's normalised value while it gives the parameter its real
range (0 to N-1): a host sending the advertised value selects the wrong choice. This step keeps only
the factory programs and writes every scale point at its value within the parameter's range. The
generator also writes the maintainer's e-mail as `foaf:mbox <>` when there is none, an address that
resolves to the metadata file's own path (hosts show it as the author's e-mail): the step leaves it out.

Usage: finish_lv2_metadata.py BUNDLE_FOLDER --factory-programs N
Runs again safely over its own output; fails (and so fails the build) on metadata it does not know.
"""

import argparse
import pathlib
import re
import sys

PROGRAM_STATE = re.compile(r':Program>\s+"(-?\d+)"\^\^xsd:int')
MINIMUM = re.compile(r"lv2:minimum\s+(\S+?)\s*;")
MAXIMUM = re.compile(r"lv2:maximum\s+([-+0-9.eE]+)")
SCALE_VALUE = re.compile(r"(rdf:value\s+)([-+0-9.eE]+)(\s*;)")
EMPTY_MAILBOX = re.compile(r"^[ \t]*foaf:mbox <> ;[ \t]*\n", re.MULTILINE)
TOLERANCE = 1.0e-5


class MetadataError(Exception):
    pass


def blocks_of(text):
    """The file's statements: the generator separates them by one blank line each."""
    return text.split("\n\n")


def keep_factory_presets(manifest, factory_programs):
    kept = []
    for block in blocks_of(manifest):
        if "a pset:Preset" in block:
            program = PROGRAM_STATE.search(block)
            if program is None:
                raise MetadataError("a preset without a program number:\n" + block)
            if not 0 <= int(program.group(1)) < factory_programs:
                continue
        kept.append(block)
    return "\n\n".join(kept)


def number_text(value):
    if abs(value - round(value)) < TOLERANCE:
        return str(int(round(value)))
    return repr(float(f"{value:.9g}"))


def fix_scale_points(block):
    values = SCALE_VALUE.findall(block)
    if not values:
        return block
    minimum, maximum = MINIMUM.search(block), MAXIMUM.search(block)
    if minimum is None or maximum is None:
        raise MetadataError("scale points without a range:\n" + block)
    low, high = float(minimum.group(1)), float(maximum.group(1))
    written = [float(v[1]) for v in values]
    steps = len(written) - 1
    if steps < 1:
        raise MetadataError("a single scale point:\n" + block)
    in_range = [low + (high - low) * i / steps for i in range(len(written))]
    normalised = [i / steps for i in range(len(written))]

    def matches(expected):
        return all(abs(a - b) <= TOLERANCE * max(1.0, abs(b)) for a, b in zip(written, expected))

    if matches(in_range):
        return block
    if not matches(normalised):
        raise MetadataError("scale points neither normalised nor in range:\n" + block)
    replacements = iter(number_text(v) for v in in_range)
    return SCALE_VALUE.sub(lambda m: m.group(1) + next(replacements) + m.group(3), block)


def fix_dsp(dsp):
    dsp = EMPTY_MAILBOX.sub("", dsp)
    return "\n\n".join(fix_scale_points(block) for block in blocks_of(dsp))


def rewrite(path, transform):
    text = path.read_text(encoding="utf-8")
    finished = transform(text)
    if finished != text:
        path.write_text(finished, encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bundle", type=pathlib.Path)
    parser.add_argument("--factory-programs", type=int, required=True)
    arguments = parser.parse_args()
    try:
        rewrite(arguments.bundle / "manifest.ttl",
                lambda text: keep_factory_presets(text, arguments.factory_programs))
        rewrite(arguments.bundle / "dsp.ttl", fix_dsp)
    except (OSError, MetadataError) as error:
        print(f"finish_lv2_metadata: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

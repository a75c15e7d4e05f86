#!/usr/bin/env python3
"""Fails when shipped code includes a header from a layer above it (or from tools, tests, benchmarks).

Each top-level folder may include its own headers and those of the layers listed for it. Run by the build
(the morvel_layers target), so a wrong include stops the build with the file and line that made it."""
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))

# Folder -> the folders its code may include, besides its own: the libraries each folder's library links
# (morvel_engine, morvel_params, morvel_presets, morvel_patterns, morvel_processor, morvel_editor; plugin/
# is the deliverables). The parameter model (params/) sits beside the engine, whose types it uses, and below
# everything else; the file rules (morvel_file_rules in presets/) sit below the folder they are in, as a
# library of their own.
FILE_RULES = {"presets/UntrustedXml.h", "presets/RegularFile.h", "presets/ReplaceFileSafely.h"}
ALLOWED = {
    "engine": set(),
    "params": {"engine"},
    "patterns": {"engine"},
    "presets": {"engine", "params"},
    "processor": {"engine", "params", "presets"},
    "editor": {"engine", "params", "presets", "patterns", "processor"},
    "plugin": {"engine", "params", "presets", "patterns", "processor", "editor"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    rel = os.path.relpath(path, ROOT)
    return rel.split(os.sep)[0], rel


def main():
    problems = []
    for layer in ALLOWED:
        for folder, _, files in os.walk(os.path.join(ROOT, layer)):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                source = os.path.join(folder, name)
                with open(source, encoding="utf-8") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = os.path.normpath(os.path.join(folder, match.group(1)))
                        if not os.path.exists(target):
                            target = os.path.normpath(os.path.join(ROOT, match.group(1)))
                        if not os.path.exists(target):
                            continue  # generated in the build tree
                        target_layer, target_rel = layer_of(target)
                        if target_layer == layer or target_layer in ALLOWED[layer]:
                            continue
                        if target_rel in FILE_RULES and layer not in ("engine", "params"):
                            continue
                        problems.append(f"{os.path.relpath(source, ROOT)}:{number}: {layer}/ may not include "
                                        f"{target_rel}")
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print("layers: an include crosses the layers (see ARCHITECTURE.md)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

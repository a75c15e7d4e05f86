#!/usr/bin/env python3
"""Every option the README names exists: each --option in it appears in the --help of one of the programs
and scripts it documents (the renderer, the standalone, the benchmark, the install scripts).

usage: readme_options_test.py README RENDERER STANDALONE BENCHMARK INSTALL_SCRIPT UNINSTALL_SCRIPT
"""
import os
import re
import subprocess
import sys
import tempfile

OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")


def help_text(program):
    with tempfile.TemporaryDirectory() as scratch:
        env = dict(os.environ, XDG_CONFIG_HOME=scratch, HOME=scratch, DISPLAY="")
        result = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=60, env=env)
    return result.stdout + result.stderr


def main():
    readme, *programs = sys.argv[1:]
    if len(programs) != 5:
        print(__doc__)
        return 2
    known = set()
    for program in programs:
        known |= set(OPTION.findall(help_text(program)))
    with open(readme, encoding="utf-8") as f:
        named = set(OPTION.findall(f.read()))
    missing = sorted(named - known)
    for option in missing:
        print(f"README names {option}, which none of the programs has")
    if missing:
        return 1
    print(f"README: all {len(named)} options it names exist")
    return 0


if __name__ == "__main__":
    sys.exit(main())

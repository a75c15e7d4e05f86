#!/usr/bin/env python3
"""Checks that a program's --help and its manual page list the same options.

usage: check_manpage_options.py <program> <manual page source>

In --help an option line starts with whitespace and a dash; its options are those in the part before the
first gap of two spaces. In the manual page the options are those on the tag line after each .TP of the
OPTIONS section.
"""
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z0-9][\w-]*)")


def help_options(help_text):
    options = set()
    for line in help_text.splitlines():
        if re.match(r"^\s+-", line):
            tag = re.split(r"\s{2,}", line.strip(), maxsplit=1)[0]
            options.update(OPTION.findall(tag))
    return options


def unroff(line):
    line = re.sub(r"\\f(\[[^\]]*\]|.)", "", line)
    line = line.replace("\\-", "-").replace("\\(en", "-").replace("\\c", "")
    return re.sub(r"^\.[A-Z]+\s*", "", line).replace('"', " ")


def manual_options(roff):
    options = set()
    in_options = False
    tag_next = False
    for line in roff.splitlines():
        if line.startswith(".SH"):
            in_options = line.split(None, 1)[-1].strip('" ') == "OPTIONS"
            continue
        if not in_options:
            continue
        if line.startswith(".TP"):
            tag_next = True
        elif tag_next:
            options.update(OPTION.findall(unroff(line)))
            tag_next = False
    return options


def main():
    program, manual = sys.argv[1], sys.argv[2]
    result = subprocess.run([program, "--help"], capture_output=True, text=True, check=False)
    if result.returncode != 0:
        print(f"{program} --help exited with {result.returncode}", file=sys.stderr)
        return 1
    in_help = help_options(result.stdout)
    with open(manual, encoding="utf-8") as handle:
        in_manual = manual_options(handle.read())
    if not in_help:
        print("no options found in --help", file=sys.stderr)
        return 1

    ok = True
    for option in sorted(in_help - in_manual):
        print(f"{option}: in --help, missing from {manual}", file=sys.stderr)
        ok = False
    for option in sorted(in_manual - in_help):
        print(f"{option}: in {manual}, not in --help", file=sys.stderr)
        ok = False
    if ok:
        print(f"{len(in_help)} options, the same in --help and {manual}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The manual (docs/manual) against the program: every parameter of the parameter table has its row,
with the range and default the program shows; every picture and link it names exists; the HTML builds
and its links and anchors resolve; and the renderer's worked examples run as they are written."""
import argparse
import html.parser
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def list_params():
    """The renderer's --list-params: id -> (range without its unit tag, default, choices)."""
    out = subprocess.run([ARGS.render, "--list-params"], check=True, capture_output=True, text=True).stdout
    lines = out.splitlines()
    header = lines[0]
    starts = [header.index(name) for name in ("id", "name", "range", "default", "choices")]
    params = {}
    for line in lines[1:]:
        cells = [line[start:end].strip() for start, end in zip(starts, starts[1:] + [None])]
        params[cells[0]] = (re.sub(r"\s*\[[^\]]*\]$", "", cells[2]), cells[3], cells[4].split())
    return params


def manual_pages():
    return sorted(ARGS.source.glob("*.md"))


def control_rows():
    """Table rows whose second cell is one `id`: id -> list of (page, cells)."""
    rows = {}
    for page in manual_pages():
        for line in page.read_text(encoding="utf-8").splitlines():
            cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
            if line.startswith("|") and len(cells) >= 5 and re.fullmatch(r"`[a-z0-9_]+`", cells[1]):
                rows.setdefault(cells[1].strip("`"), []).append((page.name, cells))
    return rows


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.targets, self.ids = [], set()

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.ids.add(attrs["id"])
        for name in ("href", "src"):
            if name in attrs:
                self.targets.append(attrs[name])


class ManualTest(unittest.TestCase):
    def test_every_parameter_has_one_row_with_the_programs_range_and_default(self):
        params, rows = list_params(), control_rows()
        self.assertEqual(len(params), 68)
        self.assertEqual(sorted(set(rows) - set(params)), [], "rows for parameters the program lacks")
        for pid, (value_range, default, choices) in params.items():
            with self.subTest(parameter=pid):
                self.assertTrue(pid in rows, f"the manual has no row for {pid}")
                self.assertEqual(len(rows[pid]), 1, f"{pid} has more than one row: {rows[pid]}")
                page, cells = rows[pid][0]
                expected_range = ", ".join(choices) if choices else value_range
                self.assertEqual(cells[2], expected_range, f"{page}: the range of {pid}")
                self.assertEqual(cells[3], default, f"{page}: the default of {pid}")
                self.assertTrue(cells[4], f"{page}: {pid} says nothing of what it does")

    def test_every_picture_and_page_it_names_exists(self):
        for page in manual_pages():
            text = page.read_text(encoding="utf-8")
            for target in re.findall(r"\]\(([^)\s]+)\)", text):
                if re.match(r"[a-z]+:", target):
                    continue
                path = target.split("#")[0]
                with self.subTest(page=page.name, target=target):
                    self.assertTrue((ARGS.source / path).is_file(), f"{page.name} names {target}, which is missing")
            pictures = re.findall(r"!\[[^\]]+\]\((pictures/[^)]+\.png)\)", text)
            if page.name == "panel.md":
                self.assertGreaterEqual(len(pictures), 8, "the tour shows every section")

    def test_the_html_builds_and_every_link_and_anchor_in_it_resolves(self):
        self.assertNotIn("NOTFOUND", ARGS.cmark, "cmark-gfm is missing: scripts/install-deps.sh installs it")
        with tempfile.TemporaryDirectory() as scratch:
            out = pathlib.Path(scratch) / "manual"
            subprocess.run([sys.executable, "-B", str(ARGS.builder), "--cmark", ARGS.cmark, "--source",
                            str(ARGS.source), "--output", str(out)], check=True, capture_output=True)
            pages = {p.stem for p in manual_pages()}
            self.assertEqual({p.stem for p in out.glob("*.html")}, pages)
            parsed = {}
            for name in pages:
                parser = Links()
                parser.feed((out / f"{name}.html").read_text(encoding="utf-8"))
                parsed[name] = parser
            linked_from_index = set()
            for name, parser in parsed.items():
                for target in parser.targets:
                    if re.match(r"[a-z]+:", target):
                        continue
                    path, _, anchor = target.partition("#")
                    with self.subTest(page=name, target=target):
                        self.assertFalse(path.endswith(".md"), "a link to a Markdown page in the HTML")
                        file = out / path if path else out / f"{name}.html"
                        self.assertTrue(file.is_file(), f"{name}.html links to {target}, which is missing")
                        if anchor:
                            self.assertIn(anchor, parsed[file.stem].ids, f"{name}.html: no anchor {target}")
                    if name == "index" and path.endswith(".html"):
                        linked_from_index.add(pathlib.Path(path).stem)
            self.assertEqual(pages - linked_from_index - {"index"}, set(), "pages the contents do not list")

    def test_the_renderers_worked_examples_run_as_written(self):
        text = (ARGS.source / "renderer.md").read_text(encoding="utf-8")
        blocks = re.findall(r"```sh\n(.*?)```", text, re.S)
        self.assertGreaterEqual(len(blocks), 5)
        env = dict(os.environ, PATH=f"{pathlib.Path(ARGS.render).resolve().parent}{os.pathsep}{os.environ['PATH']}")
        for block in blocks:
            with self.subTest(example=block.splitlines()[0]), tempfile.TemporaryDirectory() as folder:
                run = subprocess.run(["sh", "-eu", "-c", block], cwd=folder, env=env, capture_output=True, text=True)
                self.assertEqual(run.returncode, 0, run.stderr)
                for wav in re.findall(r"-o (\S+\.wav)", block):
                    written = pathlib.Path(folder) / wav
                    self.assertTrue(written.is_file(), f"{wav} was not written")
                    self.assertEqual(written.read_bytes()[:4], b"RIFF")
                    self.assertGreater(written.stat().st_size, 44 + 48000)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--render", required=True)
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--builder", required=True, type=pathlib.Path)
    parser.add_argument("--cmark", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)

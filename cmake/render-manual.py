#!/usr/bin/env python3
"""Builds the HTML manual from docs/manual: each page through cmark-gfm (GitHub's tables), links
between pages turned from .md to .html, headings given the anchors GitHub gives them, the pictures and
the style sheet copied beside. The output folder is written afresh, so a removed page does not linger."""
import argparse
import html
import pathlib
import re
import shutil
import subprocess
import sys

PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title} - morvel one manual</title>
<link rel="stylesheet" href="manual.css">
</head>
<body>
<nav><a href="index.html">morvel one manual</a></nav>
<main>
{body}</main>
</body>
</html>
"""


def slug(heading_html):
    """GitHub's anchor for a heading: its text in lower case, punctuation dropped, spaces as '-'."""
    text = html.unescape(re.sub(r"<[^>]+>", "", heading_html)).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def add_anchors(body):
    seen = {}

    def anchor(match):
        level, inner = match.group(1), match.group(2)
        base = slug(inner)
        count = seen.get(base, 0)
        seen[base] = count + 1
        ident = base if count == 0 else f"{base}-{count}"
        return f'<h{level} id="{ident}">{inner}</h{level}>'

    return re.sub(r"<h([1-6])>(.*?)</h\1>", anchor, body, flags=re.S)


def page_links_to_html(body):
    return re.sub(r'href="([\w\-]+)\.md(#[^"]*)?"', lambda m: f'href="{m.group(1)}.html{m.group(2) or ""}"', body)


def title_of(markdown):
    for line in markdown.splitlines():
        if line.startswith("# "):
            return line[2:].strip()
    return "morvel one"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmark", required=True, help="the cmark-gfm program")
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--output", required=True, type=pathlib.Path)
    args = parser.parse_args()

    if args.output.exists():
        shutil.rmtree(args.output)
    (args.output / "pictures").mkdir(parents=True)
    pages = sorted(args.source.glob("*.md"))
    if not any(p.name == "index.md" for p in pages):
        sys.exit(f"render-manual: no index.md in {args.source}")
    for page in pages:
        markdown = page.read_text(encoding="utf-8")
        run = subprocess.run([args.cmark, "--extension", "table", "--extension", "autolink", str(page)],
                             capture_output=True, text=True, encoding="utf-8")
        if run.returncode != 0:
            sys.exit(f"render-manual: {args.cmark} failed on {page.name}: {run.stderr.strip()}")
        body = add_anchors(page_links_to_html(run.stdout))
        out = args.output / (page.stem + ".html")
        out.write_text(PAGE.format(title=html.escape(title_of(markdown)), body=body), encoding="utf-8")
    shutil.copyfile(args.source / "manual.css", args.output / "manual.css")
    for picture in sorted((args.source / "pictures").glob("*.png")):
        shutil.copyfile(picture, args.output / "pictures" / picture.name)
    print(f"render-manual: {len(pages)} pages in {args.output}")


if __name__ == "__main__":
    main()

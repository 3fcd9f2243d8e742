#!/usr/bin/env python3
"""The user's guide (docs/guide/index.html) holds together: every picture it
shows is in docs/guide/images/ and is a PNG file, every picture there is
shown, every link inside the page has its target, and the texts of the
program it names as menu commands are those of the program's menus.

check_guide.py <source folder>"""
import html.parser
import pathlib
import re
import sys


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.images, self.links, self.ids = [], [], set()

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "img":
            self.images.append(a.get("src", ""))
        if tag == "a" and "href" in a:
            self.links.append(a["href"])


def main():
    source = pathlib.Path(sys.argv[1])
    guide = source / "docs" / "guide"
    page = Page()
    text = (guide / "index.html").read_text(encoding="utf-8")
    page.feed(text)
    problems = []
    for src in page.images:
        file = guide / src
        if not file.is_file():
            problems.append(f"picture {src} is missing")
        elif file.read_bytes()[:8] != b"\x89PNG\r\n\x1a\n":
            problems.append(f"picture {src} is no PNG file")
    shown = {pathlib.PurePosixPath(s).name for s in page.images}
    for file in sorted((guide / "images").glob("*")):
        if file.name not in shown:
            problems.append(f"images/{file.name} is shown nowhere")
    for href in page.links:
        if href.startswith("#") and href[1:] not in page.ids:
            problems.append(f"link {href} has no target")
    # The menu commands the guide names, as the main window spells them.
    form = (source / "app" / "form_main.cpp").read_text(encoding="utf-8")
    menus = set(re.findall(r'QStringLiteral\("([^"]*\(&[A-Z]\)[^"]*)"\)', form))
    for caption in re.findall(r"([^\s>（、。→]+)\(<u>([A-Z])</u>\)", text):
        name = f"{caption[0]}(&{caption[1]})"
        if not any(m.startswith(name) for m in menus):
            problems.append(f"the menu command {name} is not the main window's")
    for p in problems:
        print(f"check_guide: {p}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Fails when a room reaches one it must not: includes go one way,
shell -> app -> platform, and pixel code (image/, import/, export/, ops/,
formats/) reaches none of them. A project include that leads, directly or
through other headers, into a forbidden room fails, and so does a call of
pf:: in pixel code. (Calls without an include, such as a function declared by
hand, are caught by the pixel_rooms_link test.)"""
import pathlib
import re
import sys

PIXEL_ROOMS = ("image", "import", "export", "ops", "formats")
# Each room and the rooms its files must not reach.
FORBIDDEN = {room: ("shell", "app", "output", "platform") for room in PIXEL_ROOMS}
FORBIDDEN.update({
    "app": ("shell",),
    "output": ("shell",),
    "platform": ("shell", "app", "output"),
})
# The viewer's entry puts the rooms together: it starts the shell on Qt.
ENTRY_POINTS = {"platform/qt/main.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
LINE_COMMENT = re.compile(r"//[^\n]*")
BLOCK_COMMENT = re.compile(r"/\*.*?\*/", re.DOTALL)


def code_of(path):
    text = path.read_text(encoding="utf-8", errors="replace")
    return LINE_COMMENT.sub("", BLOCK_COMMENT.sub("", text))


def forbidden_reached(root, start, forbidden, cache):
    """The files of forbidden rooms that start reaches through project includes."""
    reached, seen, todo = set(), {start}, [start]
    while todo:
        current = todo.pop()
        if current not in cache:
            cache[current] = INCLUDE.findall(code_of(root / current))
        for name in cache[current]:
            if not (root / name).is_file() or name in seen:
                continue
            seen.add(name)
            if name.split("/", 1)[0] in forbidden:
                reached.add(name)
            else:
                todo.append(name)
    return reached


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    cache, failures = {}, []
    for room, forbidden in FORBIDDEN.items():
        for path in sorted((root / room).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            name = path.relative_to(root).as_posix()
            if name in ENTRY_POINTS:
                continue
            faults = sorted(forbidden_reached(root, name, forbidden, cache))
            if room in PIXEL_ROOMS and re.search(r"\bpf::", code_of(path)):
                faults.append("pf::")
            if faults:
                failures.append(f"{name}: {', '.join(faults)}")
    for failure in failures:
        print(f"a room reaches one it must not: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

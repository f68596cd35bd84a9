#!/usr/bin/env python3
"""Fails when pixel code (image/, import/, export/, ops/, formats/) reaches
the application or the window system: a project include that leads, directly
or through other headers, into shell/, app/ or output/, or a call of pf::.
(Calls without an include, such as a function declared by hand, are caught
by the pixel_rooms_link test.)"""
import pathlib
import re
import sys

PIXEL_ROOMS = ("image", "import", "export", "ops", "formats")
APP_ROOMS = ("shell", "app", "output")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
LINE_COMMENT = re.compile(r"//[^\n]*")
BLOCK_COMMENT = re.compile(r"/\*.*?\*/", re.DOTALL)


def code_of(path):
    text = path.read_text(encoding="utf-8", errors="replace")
    return LINE_COMMENT.sub("", BLOCK_COMMENT.sub("", text))


def app_headers_reached(root, start, cache):
    """The shell/, app/ or output/ files start reaches through project includes."""
    reached, seen, todo = set(), {start}, [start]
    while todo:
        current = todo.pop()
        if current not in cache:
            cache[current] = INCLUDE.findall(code_of(root / current))
        for name in cache[current]:
            if not (root / name).is_file() or name in seen:
                continue
            seen.add(name)
            if name.split("/", 1)[0] in APP_ROOMS:
                reached.add(name)
            else:
                todo.append(name)
    return reached


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    cache, failures = {}, []
    for room in PIXEL_ROOMS:
        for path in sorted((root / room).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            name = path.relative_to(root).as_posix()
            faults = sorted(app_headers_reached(root, name, cache))
            if re.search(r"\bpf::", code_of(path)):
                faults.append("pf::")
            if faults:
                failures.append(f"{name}: {', '.join(faults)}")
    for failure in failures:
        print(f"pixel code reaches the application: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

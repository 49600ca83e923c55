#!/usr/bin/env python3
"""Checks that the notes' file tables and the source folders agree.

Every folder of rtl/, digest/, engine/ and ui/ that holds .h or .cpp files has
a file table in docs/ARCHITECTURE.md (under the layer's heading, or under a
line naming the folder, such as `ui/widgetset/`:), and ui/widgetset/README.md
has one for its own folder. Each table names every source file of its folder
and no file that is missing. A unit is named once: `X.h` stands for X.h and
X.cpp; a .cpp without a header (`main.cpp`) is named itself.

    python3 tests/docs/inventory.py [source folder]

prints what disagrees and exits 1, or exits 0 when all agree.
"""

import os
import re
import sys

LAYERS = ("rtl", "digest", "engine", "ui")
SOURCE = (".h", ".cpp")
# The notes and the folder a table stands for when no heading says it.
NOTES = (("docs/ARCHITECTURE.md", None), ("ui/widgetset/README.md", "ui/widgetset"))


def source_folders(root):
    """{folder: set of its .h/.cpp names}, folders relative to root."""
    folders = {}
    for layer in LAYERS:
        for path, dirs, files in os.walk(os.path.join(root, layer)):
            dirs.sort()
            names = {f for f in files if f.endswith(SOURCE)}
            if names:
                folders[os.path.relpath(path, root).replace(os.sep, "/")] = names
    return folders


def tables(text, default):
    """[(folder, line number, [names in the first cells])] of one note."""
    found = []
    folder = default
    current = None
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith("#"):
            # "## rtl: the run-time layer" starts a layer's tables; any
            # other heading ends them.
            heading = re.match(r"#+\s+`?([\w/]+?)/?`?(?::|\s*$)", line)
            name = heading.group(1) if heading else ""
            folder = name if name in LAYERS or "/" in name else default
            current = None
            continue
        named = re.fullmatch(r"`([\w/]+?)/?`:\s*", line.strip())
        if named:
            folder = named.group(1)
            current = None
            continue
        if not line.startswith("|"):
            current = None
            continue
        cells = line.strip().strip("|").split("|")
        names = re.findall(r"`([^`]+)`", cells[0])
        if current is None:
            if folder is None:
                continue
            current = (folder, number, [])
            found.append(current)
        current[2].extend(n for n in names if n.endswith(SOURCE))
    return found


def check(root):
    """The disagreements, one text each; empty when notes and folders agree."""
    folders = source_folders(root)
    problems = []
    covered = set()
    for note, default in NOTES:
        with open(os.path.join(root, note), encoding="utf-8") as f:
            text = f.read()
        for folder, number, names in tables(text, default):
            where = f"{note}:{number} (the table of {folder}/)"
            covered.add(folder)
            present = folders.get(folder, set())
            listed = set()
            for name in names:
                if name not in present:
                    problems.append(f"{where} names {folder}/{name}, which does not exist")
                listed.add(name)
                if name.endswith(".h"):
                    listed.add(name[:-2] + ".cpp")
            missing = present - listed
            for name in sorted(missing):
                if name.endswith(".cpp") and name[:-4] + ".h" in missing:
                    continue  # the unit is told once, by its header
                problems.append(f"{where} lacks {folder}/{name}")
    for folder in sorted(set(folders) - covered):
        problems.append(f"no note has a table of {folder}/ ({', '.join(sorted(folders[folder]))})")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    problems = check(root)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

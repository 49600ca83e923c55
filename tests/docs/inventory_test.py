#!/usr/bin/env python3
"""The inventory check on small trees of its own: it must find each kind of
disagreement, and nothing where notes and folders agree."""

import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import inventory  # noqa: E402

ARCHITECTURE = """# Notes

## Layers

| file | holds |
|---|---|
| `Stray.h` | outside a layer's heading: not a file table |

## rtl: the run-time layer

| file | holds |
|---|---|
| `Files.h` | files |
| `Lone.cpp` | a source without a header |

## digest: the digest library

| file | holds |
|---|---|
| `DGmd5.h` | MD5 |

## engine: the file engine

| file | holds |
|---|---|
| `classSplit.h`, `classJoin.h` | two operations in one row |

## ui: the application

| file | holds |
|---|---|
| `main.cpp` | the main block |

`ui/widgetset/`:

| file | holds |
|---|---|
| `Forms.h` | the window base |
| `Text.h` | a header without a source |

## Tests

| where | helpers |
|---|---|
| `tests/engine/EngineFixture.h` | not a layer's file |
"""

README = """# ui/widgetset

| file | what it gives |
|---|---|
| `Forms.h` | the window base |
| `Text.h` | texts |

## Describing a window

Prose naming `Other.h`, outside a table.
"""

FILES = ["rtl/Files.h", "rtl/Files.cpp", "rtl/Lone.cpp", "digest/DGmd5.h", "digest/DGmd5.cpp",
         "engine/classSplit.h", "engine/classSplit.cpp", "engine/classJoin.h", "engine/classJoin.cpp",
         "ui/main.cpp", "ui/widgetset/Forms.h", "ui/widgetset/Forms.cpp", "ui/widgetset/Text.h",
         "ui/forms/TFormMain.ui", "rtl/CMakeLists.txt"]


def without_row(text, name):
    return "\n".join(l for l in text.splitlines() if f"`{name}`" not in l) + "\n"


# (case, files added, files removed, ARCHITECTURE.md, README.md, problems expected)
CASES = [
    ("NotesAndFoldersAgree", [], [], ARCHITECTURE, README, []),
    ("FileMissingFromATable", ["engine/classCompare.h", "engine/classCompare.cpp"], [], ARCHITECTURE, README,
     ["docs/ARCHITECTURE.md (the table of engine/) lacks engine/classCompare.h"]),
    ("SourceWithoutHeaderMissing", ["digest/Extra.cpp"], [], ARCHITECTURE, README,
     ["docs/ARCHITECTURE.md (the table of digest/) lacks digest/Extra.cpp"]),
    ("RowRemoved", [], [], without_row(ARCHITECTURE, "DGmd5.h"), README,
     ["docs/ARCHITECTURE.md (the table of digest/) lacks digest/DGmd5.h"]),
    ("RowOfAFileThatIsGone", [], ["rtl/Lone.cpp"], ARCHITECTURE, README,
     ["docs/ARCHITECTURE.md (the table of rtl/) names rtl/Lone.cpp, which does not exist"]),
    ("HeaderNamedWhereOnlyTheSourceIs", [], ["rtl/Files.h"], ARCHITECTURE, README,
     ["docs/ARCHITECTURE.md (the table of rtl/) names rtl/Files.h, which does not exist"]),
    ("SecondNoteLacksAFile", [], [], ARCHITECTURE, without_row(README, "Text.h"),
     ["ui/widgetset/README.md (the table of ui/widgetset/) lacks ui/widgetset/Text.h"]),
    ("WindowLayerFileMissingFromBothNotes", ["ui/widgetset/Other.h"], [], ARCHITECTURE, README,
     ["docs/ARCHITECTURE.md (the table of ui/widgetset/) lacks ui/widgetset/Other.h",
      "ui/widgetset/README.md (the table of ui/widgetset/) lacks ui/widgetset/Other.h"]),
    ("FolderWithoutATable", ["ui/extra/Thing.h"], [], ARCHITECTURE, README,
     ["no note has a table of ui/extra/ (Thing.h)"]),
]


class InventoryTest(unittest.TestCase):
    def test_cases(self):
        for case, added, removed, architecture, readme, expected in CASES:
            with self.subTest(case), tempfile.TemporaryDirectory() as root:
                for name in set(FILES + added) - set(removed):
                    os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
                    open(os.path.join(root, name), "w").close()
                os.makedirs(os.path.join(root, "docs"), exist_ok=True)
                with open(os.path.join(root, "docs/ARCHITECTURE.md"), "w") as f:
                    f.write(architecture)
                with open(os.path.join(root, "ui/widgetset/README.md"), "w") as f:
                    f.write(readme)
                problems = inventory.check(root)
                self.assertEqual([re.sub(r":\d+ ", " ", p) for p in problems], expected)
                # A problem's line is the first row of the table it is about.
                for p in problems:
                    line = re.match(r"([^:]+):(\d+) ", p)
                    if line:
                        with open(os.path.join(root, line.group(1))) as f:
                            self.assertTrue(f.read().splitlines()[int(line.group(2)) - 1].startswith("| file |"), p)


if __name__ == "__main__":
    unittest.main()

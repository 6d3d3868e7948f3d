#!/usr/bin/env python3
"""Fails when a file of the player includes a header of a folder above its own.

The folders, lowest first; each may use only those before it, and source/ and
convert/ know nothing of each other."""
import pathlib
import re
import sys

LAYERS = [["base"], ["inputs"], ["source", "convert"], ["playback"], ["tile"], ["window"], ["app"]]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"(\w+)/[^"]+"', re.MULTILINE)


def violations(player: pathlib.Path):
    for path in sorted(player.rglob("*")):
        if path.suffix not in (".h", ".cpp") or path.parent.name not in RANK:
            continue
        folder = path.parent.name
        for used in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if used in RANK and used != folder and RANK[used] >= RANK[folder]:
                yield f"{path.relative_to(player)} includes {used}/"


def main() -> int:
    player = pathlib.Path(sys.argv[1])
    if not all((player / folder).is_dir() for folder in RANK):
        print(f"{player} lacks one of the folders {sorted(RANK)}")
        return 1
    found = list(violations(player))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

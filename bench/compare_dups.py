#!/usr/bin/env python3
"""compare_dups.py REPORT.tsv JDUPES.txt

Compares the groups of `tidewick-report duplicates` (rows with a drive path,
grouped by their hash and real size cells) with the groups `jdupes -r` prints
(host paths, one group per paragraph). Paths of drive Z: are host paths. Prints
the number of groups and files of each and whether the groups are the same;
exits 1 when they differ.
"""
import sys


def ours(path):
    groups = {}
    with open(path, encoding="utf-8") as report:
        next(report)
        for line in report:
            cells = line.rstrip("\n").split("\t")
            name, folder, digest, size = cells[1], cells[3], cells[5], cells[6]
            full = folder.rstrip("\\") + "\\" + name
            if not full.upper().startswith("Z:\\"):
                sys.exit(f"not on drive Z: {full}")
            groups.setdefault((digest, size), set()).add(full[2:].replace("\\", "/"))
    return {frozenset(files) for files in groups.values()}


def theirs(path):
    with open(path, encoding="utf-8") as text:
        paragraphs = text.read().strip().split("\n\n")
    return {frozenset(p.split("\n")) for p in paragraphs if p.strip()}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    a, b = ours(sys.argv[1]), theirs(sys.argv[2])
    print(f"tidewick: {len(a)} groups, {sum(map(len, a))} files")
    print(f"jdupes:   {len(b)} groups, {sum(map(len, b))} files")
    print("same groups" if a == b else f"groups differ: {len(a - b)} only ours, {len(b - a)} only theirs")
    sys.exit(0 if a == b else 1)


if __name__ == "__main__":
    main()

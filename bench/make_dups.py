#!/usr/bin/env python3
"""make_dups.py FOLDER [--files N] [--bytes B] [--seed S] [--no-big]

Builds a reproducible corpus for the duplicate finder in FOLDER (which must be
empty or missing): N files (default 10,000) of about B bytes in all (default
2.8e9) in nested folders, of which

  * most share their size with another file (sizes come from a small pool),
  * a quarter are exact copies of other files (some files get several copies),
  * a tenth are near-copies: same size, one byte changed at the start, in the
    middle or at the end,
  * a few are empty,
  * four are 64 MiB files, two of them equal (none with --no-big).

Every name carries an extension of the default duplicate groups, nothing is
hidden and there are no links, so every tool sees the same files. The same
arguments always give the same corpus.
"""
import argparse
import math
import os
import random
import sys

EXTENSIONS = [".txt", ".doc", ".pdf", ".xls", ".jpg", ".png", ".gif", ".zip", ".rar", ".mp3", ".wav",
              ".avi", ".mpg", ".exe", ".dll", ".cpp", ".h", ".iso"]
BIG = 64 << 20


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder")
    parser.add_argument("--files", type=int, default=10000)
    parser.add_argument("--bytes", type=float, default=2.8e9)
    parser.add_argument("--seed", type=int, default=42)
    parser.add_argument("--no-big", action="store_true", help="leave out the four 64 MiB files")
    args = parser.parse_args()

    root = os.path.abspath(args.folder)
    if os.path.exists(root) and os.listdir(root):
        sys.exit(f"{root} is not empty")
    rng = random.Random(args.seed)

    empties = 5
    copies = args.files // 4
    near = args.files // 10
    bigs = 0 if args.no_big else 4
    originals = args.files - empties - copies - near - bigs
    # Mean of the originals' sizes so that all files together come to about the bytes asked for.
    budget = args.bytes - bigs * BIG
    mean = budget / (originals + copies + near)

    # Nested folders: each hangs below a random earlier one.
    folders = [root]
    for i in range(max(1, args.files // 40)):
        folders.append(os.path.join(rng.choice(folders), f"d{i:04d}"))
    for folder in folders:
        os.makedirs(folder, exist_ok=True)

    counter = [0]

    def place(data):
        counter[0] += 1
        path = os.path.join(rng.choice(folders), f"f{counter[0]:05d}{rng.choice(EXTENSIONS)}")
        with open(path, "wb") as out:
            out.write(data)

    # A pool of sizes a fifth as large as the originals, log-uniform from 1 KiB,
    # scaled to the mean: most originals share their size with others.
    low = 1024
    high = low * 2
    while (high - low) / math.log(high / low) < mean:
        high *= 1.05
    pool = sorted({int(low * (high / low) ** rng.random()) for _ in range(max(2, originals // 5))})

    contents = []
    for _ in range(originals):
        data = rng.randbytes(rng.choice(pool))
        contents.append(data)
        place(data)
    for _ in range(copies):
        place(rng.choice(contents))
    for _ in range(near):
        data = bytearray(rng.choice(contents))
        where = rng.choice(("start", "middle", "end"))
        at = {"start": 0, "middle": len(data) // 2, "end": len(data) - 1}[where]
        data[at] ^= 0xFF
        place(bytes(data))
    for _ in range(empties):
        place(b"")
    if bigs:
        big = rng.randbytes(BIG)
        place(big)
        place(big)
        place(rng.randbytes(BIG))
        place(rng.randbytes(BIG))

    total = 0
    for folder, _, names in os.walk(root):
        total += sum(os.path.getsize(os.path.join(folder, n)) for n in names)
    print(f"files: {counter[0]}  bytes: {total}  folders: {len(folders)}")


if __name__ == "__main__":
    main()

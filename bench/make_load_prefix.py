#!/usr/bin/env python3
"""make_load_prefix.py PREFIX [--files N] [--keys K] [--seed S]

Builds a reproducible Wine-style prefix for load runs in PREFIX (which must be
empty or missing):

  * dosdevices/c: -> ../drive_c and z: -> / as Wine makes them (the program
    reaches its own folder through z:; the tools are given paths on C:),
  * drive_c with windows/system32, Program Files and users/root (the user the
    registry's shell folders name), N files in all (default 1,000,000):
      - two trees of make_tree.sh (Program Files\\Shared and the user's
        AppData\\Local\\Cache): about 5 % junk names the drive cleaner's default
        wildcards match, one file in ten 1..1000 bytes,
      - a duplicate corpus of make_dups.py (Documents\\Media, 20,000 files,
        about 400 MB, without its 64 MiB files),
      - 20,000 shortcut files (.lnk) on the Desktop, in the Start Menu and in
        Recent, a quarter of them pointing at programs that do not exist,
      - 1,000 programs (Program Files\\LoadVendorNNN\\ProductMM\\app.exe) the
        registry and the shortcuts name, and files in windows\\system32 up to N,
  * system.reg and user.reg in Wine's text format: the hives of
    tests/fixtures/wine-prefix plus generated keys up to K keys in all (default
    100,000, the two root keys counted): extension keys under Software\\Classes
    (a third of them empty, which the registry cleaner reports), and vendor
    trees under HKLM\\Software and HKCU\\Software whose string values name the
    programs above, their folders, and in one key of twenty a file that does not
    exist.

The same arguments give the same prefix. Takes about 2 minutes and 1.2 GB of disk.
"""
import argparse
import os
import random
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BASE_HIVES = os.path.join(HERE, "..", "tests", "fixtures", "wine-prefix")
USER = "root"
STAMP = "1796908203\n#time=1dd88a7c50ea4c8\n"

LNK_FILES = 20000
DUP_FILES = 20000
DUP_BYTES = 400e6
VENDORS = 100
PRODUCTS = 10


def tree_files(entries):
    """Files make_tree.sh makes for ENTRIES entries (one folder per 25, root included)."""
    return entries - max(1, entries // 25)


def shell_link(target):
    """A shortcut file whose LinkInfo holds the local path target (ANSI)."""
    volume = struct.pack("<IIII", 17, 3, 0x1234ABCD, 16) + b"\0"
    path = target.encode("cp1252") + b"\0"
    suffix = b"\0"
    header_size = 0x1C
    volume_at = header_size
    path_at = volume_at + len(volume)
    suffix_at = path_at + len(path)
    size = suffix_at + len(suffix)
    info = struct.pack("<IIIIIII", size, header_size, 1, volume_at, path_at, 0, suffix_at) + volume + path + suffix
    clsid = bytes.fromhex("0114020000000000C000000000000046")
    flags = 0x02 | 0x80  # HasLinkInfo, IsUnicode
    header = struct.pack("<I16sII8s8s8sIiIHHII", 0x4C, clsid, flags, 0x20, b"\0" * 8, b"\0" * 8, b"\0" * 8,
                         0, 0, 1, 0, 0, 0, 0)
    return header + info + struct.pack("<I", 0)


def reg_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def base_key_count():
    keys = set()
    for name, root in (("system.reg", "M"), ("user.reg", "U")):
        with open(os.path.join(BASE_HIVES, name), encoding="utf-8", errors="replace") as hive:
            for line in hive:
                if line.startswith("["):
                    parts = line[1:line.rindex("]")].split("\\\\")
                    for i in range(1, len(parts) + 1):
                        keys.add((root, "\\\\".join(parts[:i]).lower()))
    return len(keys) + 2  # the two root keys


def write_vendor_tree(out, top, vendor_prefix, leaves_per_product, rng, existing, counts):
    """Vendor, product and leaf keys below Software; returns the number of keys written."""
    written = 0
    for v in range(VENDORS):
        vendor = f"{vendor_prefix}{v:03d}"
        out.write(f"\n[{top}\\\\{vendor}] {STAMP}" + f'"Publisher"={reg_string("Load Vendor " + str(v))}\n')
        written += 1
        for p in range(PRODUCTS):
            product = f"Product{p:02d}"
            program = existing[(v * PRODUCTS + p) % len(existing)]
            folder = program.rsplit("\\", 1)[0]
            out.write(f"\n[{top}\\\\{vendor}\\\\{product}] {STAMP}"
                      f'"InstallLocation"={reg_string(folder)}\n"Program"={reg_string(program)}\n'
                      f'"Version"="1.{p}.{v}"\n')
            written += 1
            for leaf in range(leaves_per_product[v * PRODUCTS + p]):
                out.write(f"\n[{top}\\\\{vendor}\\\\{product}\\\\Settings{leaf:03d}] {STAMP}")
                out.write(f'"Path"={reg_string(program)}\n"Count"=dword:{leaf:08x}\n')
                if rng.randrange(20) == 0:
                    gone = f"C:\\Program Files\\{vendor}\\Gone{leaf:03d}\\module{counts['dead']}.dll"
                    out.write(f'"Module"={reg_string(gone)}\n')
                    counts["dead"] += 1
                else:
                    out.write(f'"Title"={reg_string("Settings " + str(leaf))}\n')
                written += 1
    return written


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("prefix")
    parser.add_argument("--files", type=int, default=1000000)
    parser.add_argument("--keys", type=int, default=100000)
    parser.add_argument("--seed", type=int, default=42)
    args = parser.parse_args()

    prefix = os.path.abspath(args.prefix)
    if os.path.exists(prefix) and os.listdir(prefix):
        sys.exit(f"{prefix} is not empty")
    rng = random.Random(args.seed)
    drive = os.path.join(prefix, "drive_c")
    home = os.path.join(drive, "users", USER)
    roaming = os.path.join(home, "AppData", "Roaming", "Microsoft", "Windows")
    for folder in ("windows/system32", "windows/Fonts", "Program Files", f"users/{USER}/Desktop",
                   f"users/{USER}/Documents", f"users/{USER}/AppData/Local",
                   f"users/{USER}/AppData/Roaming/Microsoft/Windows/Start Menu/Programs",
                   f"users/{USER}/AppData/Roaming/Microsoft/Windows/Recent", "users/Public/Desktop"):
        os.makedirs(os.path.join(drive, folder), exist_ok=True)
    os.makedirs(os.path.join(prefix, "dosdevices"), exist_ok=True)
    os.symlink("../drive_c", os.path.join(prefix, "dosdevices", "c:"))
    os.symlink("/", os.path.join(prefix, "dosdevices", "z:"))

    # The programs the registry and the shortcuts name.
    programs = []
    for v in range(VENDORS):
        for p in range(PRODUCTS):
            folder = os.path.join(drive, "Program Files", f"LoadVendor{v:03d}", f"Product{p:02d}")
            os.makedirs(folder)
            with open(os.path.join(folder, "app.exe"), "wb") as program:
                program.write(b"MZ" + bytes(rng.randrange(64, 512)))
            programs.append(f"C:\\Program Files\\LoadVendor{v:03d}\\Product{p:02d}\\app.exe")

    # Shortcuts: 1,000 on the Desktop, 4,000 in the Start Menu (one folder per
    # vendor), the rest in Recent; every fourth one points at a missing program.
    start_menu = os.path.join(roaming, "Start Menu", "Programs")
    for i in range(LNK_FILES):
        if i % 4 == 3:
            target = f"C:\\Program Files\\Removed{i % 97:02d}\\tool{i}.exe"
        else:
            target = programs[rng.randrange(len(programs))]
        if i < 1000:
            where = os.path.join(home, "Desktop")
        elif i < 5000:
            where = os.path.join(start_menu, f"LoadVendor{i % VENDORS:03d}")
        else:
            where = os.path.join(roaming, "Recent")
        os.makedirs(where, exist_ok=True)
        with open(os.path.join(where, f"Shortcut {i:05d}.lnk"), "wb") as link:
            link.write(shell_link(target))

    # Duplicates.
    media = os.path.join(home, "Documents", "Media")
    subprocess.run([sys.executable, os.path.join(HERE, "make_dups.py"), media, "--files", str(DUP_FILES),
                    "--bytes", str(DUP_BYTES), "--seed", str(args.seed), "--no-big"], check=True)

    # The bulk: two trees, then system32 up to the number of files asked for.
    rest = args.files - len(programs) - LNK_FILES - DUP_FILES
    system32 = max(0, rest // 50)
    tree_budget = rest - system32
    shared_entries = int(tree_budget * 0.45 / 0.96)
    cache_entries = int((tree_budget - tree_files(shared_entries)) / 0.96)
    while tree_files(cache_entries) < tree_budget - tree_files(shared_entries):
        cache_entries += 1
    while tree_files(cache_entries) > tree_budget - tree_files(shared_entries):
        cache_entries -= 1
    system32 = rest - tree_files(shared_entries) - tree_files(cache_entries)
    make_tree = os.path.join(HERE, "make_tree.sh")
    subprocess.run([make_tree, os.path.join(drive, "Program Files", "Shared"), str(shared_entries), "5",
                    str(args.seed)], check=True)
    subprocess.run([make_tree, os.path.join(home, "AppData", "Local", "Cache"), str(cache_entries), "5",
                    str(args.seed + 1)], check=True)
    for i in range(system32):
        with open(os.path.join(drive, "windows", "system32", f"lib{i:05d}.dll"), "wb") as library:
            library.write(b"MZ" if i % 10 else b"MZ" + bytes(i % 4096))

    # The registry.
    counts = {"dead": 0, "empty": 0}
    generated = args.keys - base_key_count()
    extensions = generated // 30
    # Software (HKLM) and Software (HKCU) each hold VENDORS + VENDORS * PRODUCTS
    # keys above their leaves, plus the extension keys in HKLM.
    leaves = generated - extensions - 2 * (VENDORS + VENDORS * PRODUCTS)
    if leaves < 0:
        sys.exit("--keys is too small for the generated trees")
    products = VENDORS * PRODUCTS
    machine_leaves = [leaves // 2 // products + (1 if i < (leaves // 2) % products else 0) for i in range(products)]
    user_total = leaves - leaves // 2
    user_leaves = [user_total // products + (1 if i < user_total % products else 0) for i in range(products)]

    with open(os.path.join(BASE_HIVES, "system.reg"), encoding="utf-8") as base:
        system_text = base.read()
    with open(os.path.join(prefix, "system.reg"), "w", encoding="utf-8", newline="\n") as out:
        out.write(system_text.rstrip("\n") + "\n")
        for e in range(extensions):
            out.write(f"\n[Software\\\\Classes\\\\.ld{e:05d}] {STAMP}")
            if e % 3 == 2:
                counts["empty"] += 1
            else:
                out.write(f'@="ldfile{e % 50}"\n')
        machine = write_vendor_tree(out, "Software", "LoadVendor", machine_leaves, rng, programs, counts)
    with open(os.path.join(BASE_HIVES, "user.reg"), encoding="utf-8") as base:
        user_text = base.read()
    with open(os.path.join(prefix, "user.reg"), "w", encoding="utf-8", newline="\n") as out:
        out.write(user_text.rstrip("\n") + "\n")
        user = write_vendor_tree(out, "Software", "LoadUser", user_leaves, rng, programs, counts)
    with open(os.path.join(BASE_HIVES, "userdef.reg"), encoding="utf-8") as base, \
            open(os.path.join(prefix, "userdef.reg"), "w", encoding="utf-8", newline="\n") as out:
        out.write(base.read())

    print(f"files: {args.files} (tree {tree_files(shared_entries) + tree_files(cache_entries)}, "
          f"duplicates corpus {DUP_FILES}, shortcuts {LNK_FILES} of which {LNK_FILES // 4} broken, "
          f"programs {len(programs)}, system32 {system32})")
    print(f"keys: {base_key_count() + extensions + machine + user} (generated {extensions + machine + user}: "
          f"{extensions} extensions of which {counts['empty']} empty, {counts['dead']} values naming missing files)")


if __name__ == "__main__":
    main()

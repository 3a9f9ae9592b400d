#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Plays question files through two builds of typwahl and compares what they show.

  compare.py OLD NEW [--random N] [--seed S] FILE_OR_FOLDER...

Each file (a fuzz corpus entry: the question file, optionally "--keys--" and the keys) is
played by both builds in plain mode with the clock frozen, and the frames, the messages on
standard error and the exit status must be identical. The old build is given the file as the
current reader reads it where the two are meant to differ: a line end after a last line without
one, and in a UTF-8 file the stand-ins for characters that CP437 lacks. With --random, N files
of random question blocks, junk lines, CR LF, Ctrl-Z, UTF-8 and limits just inside and outside
are compared as well. Prints the counts; exits 1 on the first difference, keeping its files.
"""
import os
import random
import subprocess
import sys
import tempfile

KEYS = b"--keys--"
LOOKALIKES = {}
for c in list(range(0x2010, 0x2016)) + [0x2212]:
    LOOKALIKES[c] = "-"
for c in range(0x2018, 0x201C):
    LOOKALIKES[c] = "'"
for c in range(0x201C, 0x2020):
    LOOKALIKES[c] = '"'
LOOKALIKES[0x2039] = "<"
LOOKALIKES[0x203A] = ">"
LOOKALIKES[0x2026] = "."


def cp437_lacks():
    """The characters the CP437 table has no byte for, as the old build saw them: those it
    turned into '?' from UTF-8 although they are no '?'."""
    glyphs = bytes(range(256)).decode("cp437")
    have = set(glyphs[0x80:]) | {chr(c) for c in range(0x80)}
    # The glyphs of control bytes stand for those bytes, except where the byte would act.
    for byte, glyph in enumerate("\u0020\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB"
                                 "\u25D9\u2642\u2640\u266A\u266B\u263C\u25BA\u25C4\u2195\u203C"
                                 "\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194"
                                 "\u25B2\u25BC"):
        if byte and byte not in (9, 10, 13, 26):
            have.add(glyph)
    have.add("\u2302")
    return have


HAVE = cp437_lacks()


def is_utf8_text(text):
    try:
        decoded = text.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return any(ord(c) >= 0x80 for c in decoded)


def as_read_now(data):
    """The file rewritten so that the old build reads it as the new one reads the original."""
    cut = data.find(b"\x1a")
    text, rest = (data, b"") if cut < 0 else (data[:cut], data[cut:])
    if is_utf8_text(text):
        out = []
        for i, c in enumerate(text.decode("utf-8")):
            if c in HAVE or (c == "\ufeff" and i == 0):  # only a leading mark is dropped
                out.append(c)
            else:
                out.append(LOOKALIKES.get(ord(c), "\u00bf"))
        text = "".join(out).encode("utf-8")
    if not text.replace(b"\r", b"").endswith(b"\n"):
        text += b"\n"
    return text + rest


def play(binary, folder, keys):
    result = subprocess.run([binary], cwd=folder, input=keys, capture_output=True, timeout=300,
                            env={"LC_ALL": "C.UTF-8", "FAKETIME": "2026-01-01 00:00:00",
                                 "LD_PRELOAD": FAKETIME, "PATH": os.environ["PATH"]})
    return result.returncode, result.stdout, result.stderr


def find_faketime():
    out = subprocess.run(["sh", "-c", "ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null"],
                         capture_output=True, text=True).stdout.split()
    if not out:
        sys.exit("libfaketime is needed (package faketime)")
    return out[0]


FAKETIME = find_faketime()


def compare(old, new, data, keys, name, work):
    old_dir = os.path.join(work, "old")
    new_dir = os.path.join(work, "new")
    for folder, content in ((old_dir, as_read_now(data)), (new_dir, data)):
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "typwahl.dat"), "wb") as f:
            f.write(content)
    old_run, new_run = play(old, old_dir, keys), play(new, new_dir, keys)
    if old_run != new_run:
        print("DIFFERENT: " + name)
        return False
    STATUSES[new_run[0]] = STATUSES.get(new_run[0], 0) + 1
    return True


STATUSES = {}


def random_file(rng):
    def text(n):
        alphabet = "abcdefgh ;?!äöüß–€…“”\r\x00" if rng.random() < 0.1 else "abcdefgh äöü;"
        return "".join(rng.choice(alphabet) for _ in range(n))

    wild = rng.random() < 0.2  # a file that goes for the limits

    def length():
        if not wild or rng.random() < 0.9:
            return rng.randrange(1, 40)
        return rng.choice([0, 79, 80, 254, 255, 509, 510, 511, rng.randrange(600)])

    lines = [";".join(text(rng.randrange(1, 22 if wild else 12))
                      for _ in range(rng.randrange(1, 52 if wild else 8)))]
    for _ in range(rng.randrange(0, 30)):
        kind = rng.random()
        if kind < 0.6:
            lines.append("?" + text(length()))
            for _ in range(rng.randrange(0 if wild else 1, 9 if wild else 8)):
                lines.append("!" + text(length()))
                if wild or rng.random() < 0.99:
                    lines.append(";".join(text(rng.randrange(0, 82 if wild else 12))
                                          for _ in range(rng.randrange(1, 32 if wild else 5))))
            if rng.random() < 0.95:
                lines.append("")
        elif kind < 0.7:
            lines.append(text(length()).lstrip("?!"))
        else:
            lines.extend([""] * rng.randrange(1, 5))
    end = rng.choice(["\n", "\r\n"])
    data = end.join(lines)
    if rng.random() < 0.7:
        data += end
    if rng.random() < 0.05:
        data += "\x1a" + text(20)
    raw = data.encode("utf-8") if rng.random() < 0.6 else data.encode("cp437", "replace")
    if rng.random() < 0.05:
        raw = b"\xef\xbb\xbf" + raw
    keys = bytes(rng.choice(b"0123456789x") for _ in range(rng.randrange(0, 40)))
    return raw, keys


def main():
    args = sys.argv[1:]
    if len(args) < 2:
        sys.exit(__doc__)
    old, new = os.path.abspath(args[0]), os.path.abspath(args[1])
    count, seed, paths = 0, 1, []
    i = 2
    while i < len(args):
        if args[i] == "--random":
            count = int(args[i + 1])
            i += 2
        elif args[i] == "--seed":
            seed = int(args[i + 1])
            i += 2
        else:
            paths.append(args[i])
            i += 1
    files = []
    for path in paths:
        if os.path.isdir(path):
            files += [os.path.join(path, f) for f in sorted(os.listdir(path))]
        else:
            files.append(path)
    compared = 0
    with tempfile.TemporaryDirectory() as work:
        for path in files:
            with open(path, "rb") as f:
                data = f.read()
            mark = data.find(KEYS)
            keys = b"" if mark < 0 else data[mark + len(KEYS):]
            data = data if mark < 0 else data[:mark]
            if not keys:
                keys = b"1" * 600
            if not compare(old, new, data, keys, path, tempfile.mkdtemp(dir=work)):
                sys.exit(1)
            compared += 1
        rng = random.Random(seed)
        for n in range(count):
            data, keys = random_file(rng)
            if not compare(old, new, data, keys, "random file %d (seed %d)" % (n, seed),
                           tempfile.mkdtemp(dir=work)):
                keep = tempfile.mkdtemp(prefix="typwahl-difference-")
                with open(os.path.join(keep, "typwahl.dat"), "wb") as f:
                    f.write(data)
                with open(os.path.join(keep, "keys"), "wb") as f:
                    f.write(keys)
                print("kept in " + keep)
                sys.exit(1)
            compared += 1
    print("%d files compared, all identical; exit status 0: %d, 1: %d"
          % (compared, STATUSES.get(0, 0), STATUSES.get(1, 0)))


if __name__ == "__main__":
    main()

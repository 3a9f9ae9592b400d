#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Plays question files through two builds of typwahl and compares what they show.

  compare.py OLD NEW [--check] [--random N] [--seed S] FILE_OR_FOLDER...

Each file (a fuzz corpus entry: the question file, optionally "--keys--" and the keys) is
played by both builds in plain mode with the clock frozen, and the frames, the messages on
standard error and the exit status must be identical. The old build is given the file as the
current reader reads it where the two are meant to differ: a line end after a last line without
one, and in a UTF-8 file the stand-ins for characters that CP437 lacks. With --random, N files
of random question blocks, junk lines, CR LF, Ctrl-Z, UTF-8 and limits just inside and outside
are compared as well. Prints the counts; exits 1 on the first difference, keeping its files.

With --check, the two builds run the authors' check instead, which is meant to report the same
in both: on each file alone in text, with -q and with --format=json, on standard input, and on
the files several at a time; standard output, standard error and the exit status must be
identical. The random files then also hold names built from the classes of line 1, so that
names that begin with a class, join several or carry blanks and ';' are common, and the texts
of questions and answers mix umlauts with characters that CP437 lacks and with controls.
"""
import os
import random
import shutil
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


def run_check(binary, args, folder, stdin=b"", locale="C.UTF-8"):
    result = subprocess.run([binary, "--check"] + args, cwd=folder, input=stdin,
                            capture_output=True, timeout=300,
                            env={"LC_ALL": locale, "PATH": os.environ["PATH"]})
    return result.returncode, result.stdout, result.stderr


CHECK_FORMS = [[], ["-q"], ["--format=json"], ["-q", "--format=json"]]


def compare_check(old, new, names, folder, what):
    """Both builds' check of the files `names` in `folder`: each form, and each file on standard
    input and in the C locale as well when there is one file."""
    runs = [(form + names, b"", "C.UTF-8") for form in CHECK_FORMS]
    if len(names) == 1:
        with open(os.path.join(folder, names[0]), "rb") as f:
            data = f.read()
        runs += [(["-"], data, "C.UTF-8"), (["--format=json", "-"], data, "C.UTF-8"),
                 (names, b"", "C")]
    for args, stdin, locale in runs:
        old_run = run_check(old, args, folder, stdin, locale)
        new_run = run_check(new, args, folder, stdin, locale)
        if old_run != new_run:
            print("DIFFERENT: %s (typwahl --check %s, LC_ALL=%s)" % (what, " ".join(args), locale))
            return False
    STATUSES[new_run[0]] = STATUSES.get(new_run[0], 0) + 1
    return True


def random_check_file(rng):
    """A random file whose class lines mostly name the classes of line 1: whole, cut, with more
    behind them, joined by ',', blanks or "und", in other letter case or with blanks at the
    ends."""
    raw, _ = random_file(rng)
    if rng.random() < 0.2:
        return raw
    text = raw.decode("utf-8", "replace")
    end = "\r\n" if "\r\n" in text else "\n"
    lines = text.split(end)
    classes = [c for c in lines[0].split(";") if c] or ["Nord"]

    def name():
        klasse = rng.choice(classes)
        kind = rng.random()
        if kind < 0.35:
            return klasse
        if kind < 0.55:
            return klasse + rng.choice(["x", "er", "abcdefghijklmnopqrst", " ", "  "])
        if kind < 0.7:
            join = rng.choice([",", ", ", "\t", " ", " und ", ",,"])
            return join.join([klasse] + [rng.choice(classes) for _ in range(rng.randrange(1, 3))])
        if kind < 0.8:
            return klasse[: rng.randrange(0, len(klasse) + 1)]
        if kind < 0.9:
            return rng.choice([" ", ";", ""]) + klasse.swapcase()
        return klasse[:19] + rng.choice(["", "z", klasse])

    for i in range(1, len(lines)):
        if lines[i].startswith(("?", "!")) and rng.random() < 0.2:
            # Umlauts among characters that CP437 lacks and controls, at every byte's place.
            lines[i] = lines[i][0] + "".join(rng.choice("aäöüßx ł€–\x01\x7f\t")
                                             for _ in range(rng.randrange(0, 40)))
    for i in range(2, len(lines)):
        if lines[i - 1].startswith("!") and rng.random() < 0.8:
            lines[i] = ";".join(name() for _ in range(rng.randrange(1, 12)))
    if rng.random() < 0.1:
        lines[0] = ";".join(classes + [rng.choice(classes)[:3]])
    return end.join(lines).encode("utf-8" if rng.random() < 0.7 else "cp437", "replace")


def main_check(old, new, count, seed, files):
    """The --check mode."""
    compared = 0
    with tempfile.TemporaryDirectory() as work:
        def each(names, folder, what):
            if not compare_check(old, new, names, folder, what):
                keep = tempfile.mkdtemp(prefix="typwahl-difference-")
                for name in names:
                    shutil.copy(os.path.join(folder, name), keep)
                print("kept in " + keep)
                sys.exit(1)

        batch = []
        for path in files:
            folder, name = os.path.split(os.path.abspath(path))
            each([name], folder, path)
            batch.append(os.path.abspath(path))
            compared += 1
        for start in range(0, len(batch), 7):
            each(batch[start:start + 7], work, "files %d to %d" % (start, start + 6))
        rng = random.Random(seed)
        names = []
        for n in range(count):
            name = "random%d.dat" % n
            with open(os.path.join(work, name), "wb") as f:
                f.write(random_check_file(rng))
            each([name], work, "random file %d (seed %d)" % (n, seed))
            names.append(name)
            compared += 1
            if len(names) == 5:
                each(names, work, "random files %d to %d (seed %d)" % (n - 4, n, seed))
                names = []
    print("%d files checked, all identical; exit status 0: %d, 1: %d, 3: %d"
          % (compared, STATUSES.get(0, 0), STATUSES.get(1, 0), STATUSES.get(3, 0)))


def main():
    args = sys.argv[1:]
    if len(args) < 2:
        sys.exit(__doc__)
    old, new = os.path.abspath(args[0]), os.path.abspath(args[1])
    count, seed, paths, check = 0, 1, [], False
    i = 2
    while i < len(args):
        if args[i] == "--check":
            check = True
            i += 1
        elif args[i] == "--random":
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
    if check:
        main_check(old, new, count, seed, files)
        return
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

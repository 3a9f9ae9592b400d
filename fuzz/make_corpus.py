#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/.

Each seed is a question file, optionally followed by "--keys--" and the keys typed at it (see
fuzz/input.h). Besides well-formed quizzes there is every limit of the file once just inside
and once just outside, line ends, Ctrl-Z, both encodings and some junk. Seeds named regress-*
are reproducers of faults found by fuzzing or by comparing two versions' frames on the
fuzzers' corpora; this script leaves them alone:
  regress-nul-in-last-answer  an answer of 300 characters on the file's last line, with a
                              zero byte in it, must be refused as too long
  regress-utf8-section-sign   U+00A7 and U+00B6 have CP437 glyphs (0x15, 0x14) and are
                              shown, not '?'; U+25D9, U+266A, U+2192 and U+25CB stand for the
                              bytes 0x0A, 0x0D, 0x1A and 0x09 and must not become a line
                              feed, a carriage return, Ctrl-Z or a tab in the text
"""
import os
import random

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
KEYS = b"--keys--"


def quiz(classes, questions, keys=None):
    """classes: names; questions: [(text, [(answer, [names])])]."""
    lines = [";".join(classes)]
    for text, answers in questions:
        lines.append("?" + text)
        for answer, names in answers:
            lines.append("!" + answer)
            lines.append(";".join(names))
        lines.append("")
    data = "\n".join(lines).encode("latin-1")
    return data if keys is None else data + KEYS + keys


def one_question(answer_count=2, answer="Ja", names=("Nord",)):
    return [("Frage", [(answer, list(names))] * answer_count)]


def seeds():
    s = {}
    travel = ["Abenteurer", "Geniesser", "Kulturfreund", "Sonnenanbeter"]
    questions = [
        ("Wohin reisen Sie am liebsten?",
         [("In die Berge.", ["Abenteurer"]), ("Ans Meer.", ["Sonnenanbeter"]),
          ("In eine alte Stadt.", ["Kulturfreund;Geniesser"])]),
        ("Was essen Sie im Urlaub?",
         [("Was der Markt hat.", ["Geniesser"]), ("Was schnell geht.", ["Abenteurer"])]),
        ("Wie lange bleiben Sie?",
         [("Ein Wochenende.", ["Kulturfreund"]), ("Drei Wochen.", ["Sonnenanbeter", "Geniesser"]),
          ("Bis das Geld aus ist.", ["Abenteurer", "Abenteurer"])]),
    ]
    s["play-all"] = quiz(travel, questions, b"123")
    s["play-end-early"] = quiz(travel, questions, b"20")
    s["play-ignored-keys"] = quiz(travel, questions, b"x9 \x1b[A\xff84\n1")
    s["play-no-keys"] = quiz(travel, questions)
    s["comments-and-prefixes"] = (
        b"Nord;Nordost;A;;B;\nEin Kommentar vor der ersten Frage.\n\n?Wohin?\n!Hoch\n"
        b"Nordost;Nord;Nordwest;Anzahl\n!Nirgends\n\n\nNoch ein Kommentar\n?Und?\n!Ja\n;B;;\n"
        + KEYS + b"21")
    s["no-questions"] = b"Nord;Ost\nnur Kommentare\n" + KEYS + b"1"
    s["empty"] = b""
    s["only-class-line"] = b"Nord;Ost"
    s["question-without-answers"] = b"Nord\n?Frage\n\n?Noch eine\n!a\nNord\n"
    s["answer-without-class-line-at-end"] = b"Nord\n?Frage\n!a" + KEYS + b"1"
    s["comment-where-answer-belongs"] = b"Nord\n?Frage\n!a\nNord\nKommentar\n"
    s["question-inside-answers"] = b"Nord\n?Frage\n!a\n?Nord\n!b\nNord\n" + KEYS + b"11"
    s["seven-answers"] = quiz(["Nord", "Ost"], one_question(7), b"7")

    # Every limit just inside and just outside.
    s["line-510"] = quiz(["Nord"], [("x" * 509, [("a", ["Nord"])])], b"1")
    s["line-511"] = quiz(["Nord"], [("x" * 510, [("a", ["Nord"])])], b"1")
    s["comment-511"] = b"Nord\n" + b"k" * 511 + b"\n?F\n!a\nNord\n"
    s["classes-48"] = quiz(["K%02d" % i for i in range(48)], one_question(names=["K47"]), b"1")
    s["classes-49"] = quiz(["K%02d" % i for i in range(49)], one_question(names=["K48"]), b"1")
    many = lambda n: [("F%d" % i, [("a", ["Nord"]), ("b", ["Ost"])]) for i in range(n)]
    s["questions-500"] = quiz(["Nord", "Ost"], many(500), b"12" * 250)
    s["questions-501"] = quiz(["Nord", "Ost"], many(501), b"1")
    s["answers-8"] = quiz(["Nord", "Ost"], one_question(8), b"8")
    s["answer-254"] = quiz(["Nord"], one_question(1, "a" * 254), b"1")
    s["answer-255"] = quiz(["Nord"], one_question(1, "a" * 255), b"1")
    s["names-29"] = quiz(["Nord", "Ost"], one_question(1, names=["Nord"] * 29), b"1")
    s["names-30"] = quiz(["Nord", "Ost"], one_question(1, names=["Nord"] * 30), b"1")
    s["name-79"] = quiz(["Nord"], one_question(1, names=["Nord" + "x" * 75]), b"1")
    s["name-80"] = quiz(["Nord"], one_question(1, names=["Nord" + "x" * 76]), b"1")
    s["class-name-19"] = quiz(["K" * 19, "L" * 19], one_question(1, names=["K" * 19]), b"1")
    s["class-name-20"] = quiz(["K" * 20, "L" * 21], one_question(1, names=["L" * 25]), b"1")
    s["long-words"] = quiz(["Nord"], [("w" * 100 + " kurz " + "v" * 200,
                                       [("u" * 90 + " " + "t" * 80, ["Nord"])])], b"1")

    # Line ends, Ctrl-Z and encodings.
    small = quiz(["Nord", "Ost"], [("Wohin?", [("Hoch", ["Nord"]), ("Rechts", ["Ost"])])])
    s["crlf"] = small.replace(b"\n", b"\r\n") + KEYS + b"2"
    s["cr-inside-lines"] = small.replace(b"o", b"o\r") + KEYS + b"1"
    s["ctrl-z-ends"] = small + b"\x1a?Nach dem Ende\n!x\nNord\n" + KEYS + b"11"
    s["ctrl-z-mid-line"] = b"Nord;Ost\n?Wo\x1ahin\n!a\nNord\n"
    cp437 = ("Gen\x84\x94\x81\x8e\x99\x9a\xe1;Ost\n?F\x81r wen?\n!F\x81r S\x94hne\n"
             "Gen\x84\x94\x81\x8e\x99\x9a\xe1\n").encode("latin-1")
    s["cp437"] = cp437 + KEYS + b"1"
    utf8 = "Genießer;Öko;Über\n?Für wen – und warum €?\n!Für Söhne\nGenießer;Über\n!Für Töchter\nÖko\n"
    s["utf8"] = utf8.encode("utf-8") + KEYS + b"2"
    s["utf8-bom-crlf"] = b"\xef\xbb\xbf" + utf8.replace("\n", "\r\n").encode("utf-8") + KEYS + b"1"
    s["utf8-four-bytes"] = "Nord\n?F 😀 \U0010FFFF\n!a\nNord\n".encode("utf-8") + KEYS + b"1"
    s["utf8-then-ctrl-z-junk"] = utf8.encode("utf-8") + b"\x1a\xff\xfe\xc0\x80"
    s["utf8-broken-at-end"] = utf8.encode("utf-8") + b"\xc3"
    s["utf8-overlong"] = b"Nord\n?F\xe0\x80\xaf\n!a\nNord\n"
    s["utf8-surrogate"] = b"Nord\n?F\xed\xa0\x80\n!a\nNord\n"
    s["utf8-beyond-10ffff"] = b"Nord\n?F\xf4\x90\x80\x80\n!a\nNord\n"
    s["last-answer-without-line-end"] = b"Nord\n?F\n!a\nNord\n!b" + KEYS + b"2"
    s["last-class-line-without-line-end"] = b"Nord;Ost\n?F\n!a\nNord\n!b\nOst" + KEYS + b"2"
    s["utf8-stand-ins"] = ("Nord;S\u00fcd\n\u2013 Kommentar \u201eso\u201c \u2026\n\n"
                           "?F \u2039a\u203a \u2212\n!a\n\u20acuro;Nord\n\n"
                           "\u2014\n").encode("utf-8") + KEYS + b"1"
    # Long runs: empty lines counted in bulk, and UTF-8 checked in blocks of 16 bytes.
    s["empty-line-runs"] = (b"Nord\n" + b"\n" * 300 + b"\r\n" * 50 + b"\r\r\n\n?F\n!a\nNord\n"
                            + b"\n" * 77 + b"?G\n!b\n\n" + b"\n" * 9) + KEYS + b"11"
    s["utf8-long-lines"] = ("Nord;S\u00fcd\n?" + "\u00e4b" * 90 + "\u20ac" + "\u00fc" * 81 + "\n!"
                            + "x\u00f6" * 120 + "\nNord;" + "\u00df" * 79 + "\n").encode("utf-8") + KEYS + b"1"
    s["nul-bytes"] = b"No\0rd;Ost\n?F\0rage\n!a\0b\nNo\0rd\n" + KEYS + b"1"
    rng = random.Random(437)
    s["junk"] = bytes(rng.randrange(256) for _ in range(600))
    s["junk-lines"] = b"\n".join(bytes(rng.randrange(256) for _ in range(rng.randrange(40)))
                                 for _ in range(40))
    return s


def main():
    os.makedirs(HERE, exist_ok=True)
    for name in os.listdir(HERE):
        if not name.startswith("regress-"):
            os.remove(os.path.join(HERE, name))
    for name, data in seeds().items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()

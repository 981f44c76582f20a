#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Run by hand when a target's input layout changes; the files it writes are committed.
The seeds come from the real samples in testdata/ and the tests' fixtures, each wrapped
in the input layout of its target (see the comment at the top of each *_fuzz.cpp).
"""
import os
import shutil
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")
TESTDATA = os.path.join(ROOT, "testdata")


def data(*names):
    with open(os.path.join(TESTDATA, *names), "rb") as f:
        return f.read()


def first_lines(blob, n):
    return b"".join(blob.splitlines(keepends=True)[:n])


def crlf(lines):
    return b"".join(line + b"\r\n" for line in lines)


# The example blocks of an MPC element listing (the block reader's test fixtures).
COMET = [
    b"C/1995 O1",
    b"T 1997 Mar.  9.5 TT",
    b"q   0.91        (2000.0)",
    b"                Peri.  130.5",
    b"                Node   282.5",
    b"e   0.99        Incl.   89.5",
    b"Ref. example reference",
]
MINOR_PLANET = [
    b"(1) Ceres",
    b"Epoch 2004 Dec. 19.0 TT = JDT 2453358.5",
    b"M  60.5          (2000.0)",
    b"n   0.214        Peri.   73.9",
    b"a   2.767        Node    80.5",
    b"e   0.079        Incl.   10.6",
    b"P   4.60   H  3.34  G  0.12",
    b"Ref. example reference",
]
COMET_ANSWERS = b"1995 O1\n5.5\n\n"
MINOR_PLANET_ANSWERS = b"1\n"

CERES = (b"00001    3.4   0.15 K205V 162.68631   73.73161   80.28698   10.58862  0.0775571  0.21406009"
         b"   2.7676569  0 MPO492748  6751 115 1801-2019 0.60 M-v 30h Williams   0000      (1) Ceres  "
         b"            20190915")

NUMBER_TEXTS = [
    b"", b"   ", b"  12", b"12 ", b"+5", b"-5", b"- 5", b"+-5", b"-", b".", b"5.", b".5", b"-.5",
    b"..", b"1.2.3", b"1,5", b"007", b"1e3", b"2.5E-2", b"1.E2", b".E5", b"E5", b"1E", b"1E+",
    b"1Ex", b"1E$A", b"1E-$a", b"1E4999", b"1E-4999", b"1E4933", b"1E-4990", b"\t5",
    b"3.4 ", b"0.15", b"2.7676569", b"-0.12", b"1.7976931348623157e308", b"4.9406564584124654e-324",
    b"3.4028235e38", b"1.4e-45", b"0.1" + b"0" * 830 + b"1", b"9" * 40,
]

GET_VAL = [
    (2, b"q   0.914"), (2, b"a -1.5"), (2, b"e  "), (9, b"x 12"), (2, b"w 1.2.3"), (2, b"n . "),
    (6, b"Peri.  110.28xyz"), (1, b"5"), (34, b"Epoch 2004 Dec. 19.0 TT = JDT 2453358.5"),
    (12, b"T 1997 Mar.  9.5 TT"), (2, b"T 1997 Mar.  9.5 TT"), (14, b"P   4.60   H  3.34  G  0.12"),
    (-3, b"  7.5"), (32767, b"1"), (2, b"q " + b"1" * 300),
]

# Line-reading cases of the text layer, and real files with their own line ends.
TEXTS = [
    b"abc\r\ndef\r\n", b"abc\rdef", b"abc\ndef\r\n", b"abc\x1adef\r\n", b"", b"last\r\n\r\n",
    b"ab", b"a\r\n", b"a\x1ab", b"x" * 300 + b"\r\nnext\r\n", b"\r\n\n\r\r\n",
]


def put(target, name, blob):
    directory = os.path.join(CORPUS, target)
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, name), "wb") as f:
        f.write(blob)


def text_file_seed(flags, offset, script, text):
    return bytes([flags, offset, len(script)]) + script + text


def gzip_seed(mode, offset, split, level, script, payload):
    return bytes([mode, offset, split, level, len(script)]) + script + payload


def main():
    if os.path.isdir(CORPUS):
        shutil.rmtree(CORPUS)
    blocks = crlf(COMET) + b"\r\n" + crlf(MINOR_PLANET)
    elenin = data("blocks", "starjs-C2010X1-Elenin.txt")
    garradd = data("blocks", "starjs-C2009P1-Garradd.txt")
    skyfield = data("mpcorb", "skyfield-MPCORB.excerpt.DAT")
    first12 = data("mpcorb", "skychart-2019-10-13-first12.DAT")
    compressed = data("mpcorb", "skychart-2019-10-13-first12.DAT.gz")

    for k, text in enumerate(NUMBER_TEXTS):
        put("number_text", "rule-%02d" % k, text)
    put("number_text", "mpcorb-line", CERES)

    for k, (i, line) in enumerate(GET_VAL):
        put("get_val", "case-%02d" % k, (i & 0xFFFF).to_bytes(2, "little") + line)

    # Scripts: every kind of read once, lines of several maximums, then the drain.
    script = bytes([0, 1, 2, 3, 6, 254, 1, 1, 0, 3])
    for k, text in enumerate(TEXTS):
        put("text_file", "rule-%02d" % k, text_file_seed(k % 3, 0, script if k % 2 else b"", text))
    put("text_file", "blocks-crlf", text_file_seed(0, 0, b"", blocks))
    put("text_file", "blocks-lf", text_file_seed(2, 0, script, blocks.replace(b"\r\n", b"\n")))
    put("text_file", "mpcorb", text_file_seed(1, 0, b"", skyfield))
    # A CR at the end of the first block, its LF in the next one.
    put("text_file", "crlf-across-blocks", text_file_seed(4, 3, b"", b"ab\r\ncd\r\n"))
    put("text_file", "line-across-blocks", text_file_seed(5, 1, b"", skyfield))

    put("gzip", "raw-mpcorb", gzip_seed(0, 0, 0, 0, b"", compressed[2:]))
    put("gzip", "blocks", gzip_seed(1, 0, 0, 6, script, blocks))
    put("gzip", "two-members", gzip_seed(1 | 2 << 3, 0, 128, 1, b"", skyfield))
    put("gzip", "stored", gzip_seed(1 | 1 << 3, 0, 0, 0, b"", skyfield))
    put("gzip", "across-blocks", gzip_seed(1 | 4, 2, 0, 9, b"", b"ab\r\ncd\r\n"))
    put("gzip", "truncated", gzip_seed(2, 7, 0, 6, b"", skyfield))
    put("gzip", "truncated-second", gzip_seed(2, 0, 200, 6, b"", blocks))
    put("gzip", "trailing-bytes", gzip_seed(3, 0, 0, 3, b"", blocks + b"junk"))
    for k, text in enumerate(TEXTS[:6]):
        put("gzip", "rule-%02d" % k, gzip_seed(1 | (k % 3) << 3, 0, 0, 6, script, text))

    for name in ["skyfield-MPCORB.excerpt.DAT", "nebulosa-MPCORB.dat", "findorb-neoexchange-433.DAT",
                 "findorb-neoexchange-2011HP.DAT", "findorb-neoexchange-LSCTLZZ.DAT",
                 "findorb-Astrometrica-MPCORB.DAT", "skychart-2005-06-04-first12.DAT"]:
        put("mpcorb", name, data("mpcorb", name))
    put("mpcorb", "header-and-lines", first_lines(first12, 48))
    put("mpcorb", "crlf", CERES + b"\r\n" + CERES.replace(b"00001", b"K01A12B") + b"\r\n")
    put("mpcorb", "170-and-171", CERES[:170] + b"\n" + CERES[:171] + b"\n")
    put("mpcorb", "no-designation-zero-motion",
        b" " + CERES[1:] + b"\n" + CERES[:80] + b" 0.00000000" + CERES[91:] + b"\n")
    put("mpcorb", "ctrl-z-and-nul", CERES.replace(b"Williams", b"Wil\x1a\x00ams") + b"\n\x1a" + CERES)
    # The extended form of cycles from 620, whose readable designations pass ten characters.
    put("mpcorb", "extended-forms", b"".join(
        packed.ljust(7) + CERES[7:166] + readable.ljust(28) + CERES[194:] + b"\n"
        for packed, readable in [(b"_QC0000", b"2026 CA620"), (b"_QC0aEM", b"2026 CZ6190"),
                                 (b"_QCzzzz", b"2026 CL591673"), (b"I99C00A", b"A899 CA")]))

    put("elems", "comet", COMET_ANSWERS + b"\0" + crlf(COMET))
    put("elems", "minor-planet", MINOR_PLANET_ANSWERS + b"\0" + crlf(MINOR_PLANET))
    put("elems", "both", COMET_ANSWERS + MINOR_PLANET_ANSWERS + b"\0" + blocks)
    put("elems", "both-lf", COMET_ANSWERS + MINOR_PLANET_ANSWERS + b"\0" + blocks.replace(b"\r\n", b"\n"))
    put("elems", "elenin", b"2010 X1\n11.5\n6\n\0" + elenin)
    put("elems", "garradd", b"2009 P1\n-1.5\n7.25\n\0" + garradd)
    put("elems", "findorb", b"1996 XX1\n\0" + data("blocks", "findorb-elem_out-examples.txt"))
    put("elems", "refused-magnitudes", b"X\n200\n-1e1\n4\n51\n50\n\0" + crlf(COMET))
    put("elems", "from-reference",
        COMET_ANSWERS + b"\0" + crlf(COMET[:6] + [b"From 2058 observations", b"  2010 Dec. 10 from Xyz"]))
    put("elems", "cut-after-q", COMET_ANSWERS + b"\0" + crlf(COMET[:3]))
    put("elems", "cut-after-e", MINOR_PLANET_ANSWERS + b"\0" + crlf(MINOR_PLANET[:6]))
    put("elems", "sept", COMET_ANSWERS + b"\0" + crlf([COMET[0], b"T 1997 Sept. 9.5 TT"] + COMET[2:]))
    put("elems", "no-answers", crlf(COMET))

    for name in ["CometEls.txt", "skychart-Cometsample-2019-10-13.dat", "skychart-Cometsample-2006-02-16.dat"]:
        put("cometels", name, first_lines(data("cometels", name), 12))
    put("cometels", "one-line", first_lines(data("cometels", "CometEls.txt"), 1).rstrip(b"\n"))
    put("cometels", "blocks", blocks)

if __name__ == "__main__":
    sys.exit(main())

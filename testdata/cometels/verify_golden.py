#!/usr/bin/env python3
"""Recomputes every comet line of the files here from its columns, in exact rational and
50-digit decimal arithmetic, and compares the result with the golden files: the console
lines and the ELM files (name, tab, contents, in byte order of the names). Prints what
differs and a count; exit status 1 when anything differs. Run from testdata/cometels/."""
import datetime
import os
import re
import sys
from decimal import Decimal as D, ROUND_HALF_EVEN, ROUND_HALF_UP, getcontext
from fractions import Fraction as F

getcontext().prec = 50
PI = D('3.14159265358979323846264338327950288419716939937510')
NUMBER = re.compile(r'[+-]?(\d+\.?\d*|\.\d*)([eE][+-]?\d+)?')


def number(field):
    """The number of a field without its blanks at both ends; None when it is refused."""
    text = field.strip(' ')
    if not NUMBER.fullmatch(text):
        return None
    return F(float(text))  # the double nearest to the text


def single(x):
    """x rounded to the nearest single-precision number, ties to even (normal range)."""
    if x == 0:
        return F(0)
    sign, x = (-1 if x < 0 else 1), abs(x)
    exponent = x.numerator.bit_length() - x.denominator.bit_length()
    while F(2) ** exponent > x:
        exponent -= 1
    while F(2) ** (exponent + 1) <= x:
        exponent += 1
    ulp = F(2) ** (exponent - 23)
    return sign * round(x / ulp) * ulp  # round() on a Fraction ties to even


def julian_date(y, m, d, hour, minute):
    """JD of day d of month m of year y (Gregorian), hour and minute, in single precision
    the way the hours and the day with its fraction are held."""
    h = single(int(hour) + single(minute) / 60)
    day = single(int(d) + h / 24)
    first = datetime.date(int(y), int(m), 1) - datetime.date(1970, 1, 1)
    return F(2440587.5) + first.days - 1 + day


def fixed(x, width, decimals):
    """x as the ELM line writes it: 18 significant digits, then half away from zero."""
    x = D(x.numerator) / D(x.denominator) if isinstance(x, F) else x
    digits = abs(x).adjusted() + 1
    text = abs(x).quantize(D(1).scaleb(digits - 18), rounding=ROUND_HALF_EVEN)
    text = str(text.quantize(D(1).scaleb(-decimals), rounding=ROUND_HALF_UP))
    return (('-' if x < 0 else '') + text).rjust(width)


def object_name(text):
    name, blanks = '', 0
    for c in text:
        if c == ' ':
            blanks += 1
            if blanks == 2:
                break
        else:
            name += c
            if c == ')':
                break
    return name[:10]


def designation(text):
    if ' (' in text:
        return text[:text.index(' (')].rstrip(' ')
    numbered = re.match(r'\d+[A-Z](-[A-Z]+)?/', text)
    return numbered.group(0)[:-1] if numbered else text


def file_name(name):
    return ''.join(c for c in name if c.isdigit() or 'A' <= c <= 'Z')[:8] + '.ELM'


def radians(field):
    degrees = number(field)
    return D(0) if degrees is None else D(degrees.numerator) / D(degrees.denominator) * PI / 180


def convert(path):
    """The console lines and the ELM files, by name, of one comet file."""
    text = open(path, 'rb').read().decode('latin-1')
    console, files, source = '', {}, ''
    for line in text.replace('\r', '\n').split('\n'):
        line = line[:255]
        if len(line) < 100:
            continue
        full = line[102:158].strip(' ')
        name = object_name(full)
        console += ' Reading data for ' + name + '... \n'
        yr, mo, day = number(line[14:18]), number(line[19:21]), number(line[22:29])
        q, e, H, G = number(line[30:39]), number(line[41:49]), number(line[90:95]), number(line[96:100])
        if None in (yr, mo, day, q, e, H, G):
            console += '(skipped)\n'
            continue
        # The day split as the reader does it, each product rounded to double precision.
        hours = F(float((day - int(day)) * 24))
        Tp = julian_date(yr, mo, int(day), int(hours), F(float((hours - int(hours)) * 60)))
        if line[81:89].strip(' '):
            JDEpoch = julian_date(*(number(line[a:b]) or 0 for a, b in ((81, 85), (85, 87), (87, 89))), 0, 0)
        else:
            JDEpoch = Tp
        m0, kmag = single(F(D(line[90:95].strip(' ')))), single(G * F(5, 2))
        v = 10000 * kmag + abs(m0)
        reference = line[159:].strip(' \0')
        if reference:
            source = ('Ref. ' + reference)[:80]
        elm = (name.ljust(10) + designation(full)[:10].rjust(10) + '1' + fixed(Tp, 16, 7)
               + fixed(q, 13, 9) + fixed(e, 10, 7)
               + ''.join(fixed(radians(line[c:c + 8]), 11, 8) for c in (71, 51, 61))  # i, w, o
               + fixed(-v if m0 < 0 else v, 10, 1) + fixed(D(2000), 7, 1) + fixed(JDEpoch, 14, 5)
               + ' ' + source + '\r\n')
        files[file_name(name)] = elm
    return console, ''.join(n + '\t' + files[n] for n in sorted(files))


differ = 0
for sample in sorted(os.listdir('golden')):
    if not sample.endswith('.console.txt'):
        continue
    sample = sample[:-len('.console.txt')]
    console, files = convert(sample)
    for kind, expected in (('console', console), ('files', files)):
        golden = open(os.path.join('golden', sample + '.' + kind + '.txt'), 'rb').read().decode('latin-1')
        got, want = golden.split('\n'), expected.split('\n')
        for k in range(max(len(got), len(want))):
            g = got[k] if k < len(got) else None
            w = want[k] if k < len(want) else None
            if g != w:
                differ += 1
                print(sample, kind, 'line', k + 1, repr(g), repr(w), sep='\n  ')
    print(sample + ':', console.count('\n'), 'lines,', files.count('\n'), 'files checked')
print(differ, 'lines differ')
sys.exit(1 if differ else 0)

#!/usr/bin/env python3
"""Recomputes every orbit line of the excerpts here from its columns, in 50-digit decimal
arithmetic, and compares the ELM line with the golden file. Prints each line that differs
and a count; exit status 1 when any differs. Run from testdata/mpcorb/."""
import datetime
import os
import struct
import sys
from decimal import Decimal as D, ROUND_HALF_UP, getcontext

getcontext().prec = 50
PI = D('3.14159265358979323846264338327950288419716939937510')


def number(field):
    """The number of a field without its trailing blanks; None when it is refused."""
    text = field.rstrip(' ').lstrip(' ')
    if not text or ' ' in text:
        return None
    try:
        return D(text)
    except ArithmeticError:
        return None


def packed_digit(c):
    return ord(c) - 48 if c.isdigit() else (ord(c) - 55) % 256


def julian_date(y, m, d):  # Gregorian dates at 0h
    return D('2440587.5') + (datetime.date(y, m, d) - datetime.date(1970, 1, 1)).days


def single(x):  # the value as stored in single precision
    return D(struct.unpack('f', struct.pack('f', float(x)))[0])


def fixed(x, width, decimals):
    text = str(abs(x).quantize(D(1).scaleb(-decimals), rounding=ROUND_HALF_UP))
    return (('-' if x < 0 else '') + text).rjust(width)


def elm_line(line):
    short_name = ''
    for c in line[:10]:
        if not (c.isascii() and c.isalnum() or c == '~'):
            break
        short_name += c
    k = 165
    while k < len(line) and line[k] == ' ':
        k += 1
    name = ''
    while k < len(line) and len(name) < 10 and (line[k] in ' (' or line[k].isdigit()
                                                 or 'A' <= line[k] <= 'Z'):
        name += line[k]
        k += 1
    if name.startswith('(') and len(name) < 10:
        name += ')'
    H, G = number(line[8:13]), number(line[14:19])
    m0 = single(H) if H not in (None, 0) else single(14)
    kmag = single(G) if G not in (None, 0) else single(D('0.15'))
    year = int(number(line[21:23]) or 0) + 100 * packed_digit(line[20])
    jd = julian_date(year, packed_digit(line[23]), packed_digit(line[24]))
    M, n = number(line[26:35]) or D(0), number(line[80:91])
    e, a = number(line[70:79]) or D(0), number(line[92:103]) or D(0)
    v = 10000 * kmag + abs(m0)
    source = ('From ' + line[117:122].strip(' \0') + ' Observations, '
              + line[127:136].strip(' \0'))
    radians = [number(line[c:c + 9]) * PI / 180 for c in (59, 37, 48)]  # i, w, o
    return (name.rstrip(' ').ljust(10) + short_name.rjust(10) + '0'
            + fixed(jd - M / n, 16, 7) + fixed((1 - e) * a, 13, 9) + fixed(e, 10, 7)
            + ''.join(fixed(r, 11, 8) for r in radians)
            + fixed(-v if m0 < 0 else v, 10, 1) + fixed(D(2000), 7, 1) + fixed(jd, 14, 5)
            + ' ' + source + '\r\n'), short_name


checked = differ = 0
for excerpt in sorted(os.listdir('golden')):
    text = open(excerpt, 'rb').read().decode('latin-1')
    for line in text.replace('\r', '\n').split('\n'):
        line = line[:255]
        if len(line) <= 170:
            continue
        expected, short_name = elm_line(line)
        golden = open(os.path.join('golden', excerpt, short_name), 'rb').read().decode('latin-1')
        checked += 1
        if golden != expected:
            differ += 1
            print(excerpt, short_name, repr(golden), repr(expected), sep='\n  ')
print(checked, 'lines checked,', differ, 'differ')
sys.exit(1 if differ else 0)

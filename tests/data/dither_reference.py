#!/usr/bin/env python3
"""Reference for dither_exact_test.cpp: the expected 1-bit rows of the six
dithering algorithms on the test's 11 x 6 gray picture, worked out here from
the algorithms' description alone (no code of the program is used).

Run it to print the C++ table the test holds:  python3 dither_reference.py
"""
import math
import struct

WIDTH, HEIGHT = 11, 6

MATRIX = [
    [0, 32, 8, 40, 2, 34, 10, 42],
    [48, 16, 56, 24, 50, 18, 58, 26],
    [12, 44, 4, 36, 14, 46, 6, 38],
    [60, 28, 52, 20, 62, 30, 54, 22],
    [3, 35, 11, 43, 1, 33, 9, 41],
    [51, 19, 59, 27, 49, 17, 57, 25],
    [15, 47, 7, 39, 13, 45, 5, 37],
    [63, 31, 55, 23, 61, 29, 53, 21],
]


def gray(x, y):
    """The test picture, y counting rows in memory order (bottom row first)."""
    if (x + 2 * y) % 7 == 0:
        return 255
    if y >= 3:  # levels close together, where the noise and the errors tell
        return 100 + (7 * x + 3 * y) % 60
    return (37 * x + 91 * y + 17 * x * y) % 256


def f32(value):
    """A value stored as a 32-bit float."""
    return struct.unpack('<f', struct.pack('<f', value))[0]


class Random:
    def __init__(self):
        self.state = 1

    def next(self):
        self.state = (self.state * 1103515245 + 12345) % 2**32
        return self.state & 0x7fffffff


def tone(g, printer):
    return math.trunc(math.sqrt(g) * 15.98) if printer else g


def dither(algorithm, printer, threshold, random_factor, white_light_grey):
    threshold = f32(threshold)
    random_factor = f32(random_factor)
    rnd = Random()
    scale = 4.047 * threshold / 127.5
    scaled = [[math.trunc(v * scale) for v in row] for row in MATRIX]
    current = [0.0] * WIDTH
    following = [0.0] * WIDTH
    rows = []
    for y in range(HEIGHT):
        bits = []
        error = 0.0
        for x in range(WIDTH):
            v = tone(gray(x, y), printer)
            black = False
            if algorithm == 0:
                black = v <= threshold
            elif algorithm == 1:
                r = rnd.next()
                black = v <= 255 * r / 2147483647
            elif algorithm == 2:
                black = v <= scaled[y % 8][x % 8]
            elif algorithm == 3:
                r = rnd.next()
                t = (2 * random_factor) * r / 2147483647 + v - random_factor
                black = t <= scaled[y % 8][x % 8]
            elif algorithm == 4:
                if x == 0:
                    error = 0.0
                level = v + error
                black = level <= 127.5
                error = f32(level if black else level - 255)
            elif algorithm == 5:
                level = current[x] + v
                black = level <= 127.5
                e = f32(level if black else level - 255)
                last_row = y == HEIGHT - 1
                last_column = x == WIDTH - 1
                if not last_row:
                    following[x] = f32(following[x] + 0.375 * e)
                    if not last_column:
                        current[x + 1] = f32(current[x + 1] + 0.375 * e)
                        following[x + 1] = f32(following[x + 1] + 0.25 * e)
                elif not last_column:
                    current[x + 1] = f32(current[x + 1] + 0.375 * e)
            if v == 255 and not white_light_grey:
                black = False
            bits.append(1 if black else 0)
        if algorithm == 5:
            current, following = following, [0.0] * WIDTH
        rows.append(bits)
    return rows


def packed(bits):
    row_size = (WIDTH + 31) // 32 * 4
    out = [0] * row_size
    for x, bit in enumerate(bits):
        if bit:
            out[x // 8] |= 0x80 >> (x % 8)
    return out


CASES = [
    # algorithm, printer, threshold, random factor, white light grey
    (0, False, 127.5, 10.0, True),
    (0, True, 100.0, 10.0, False),
    (1, False, 127.5, 10.0, True),
    (2, False, 127.5, 10.0, True),
    (2, False, 200.0, 10.0, False),
    (3, False, 127.5, 10.0, True),
    (3, False, 127.5, 40.0, False),
    (4, False, 127.5, 10.0, True),
    (4, True, 127.5, 10.0, False),
    (5, False, 127.5, 10.0, True),
    (5, True, 127.5, 10.0, False),
]

if __name__ == '__main__':
    for algorithm, printer, threshold, factor, light in CASES:
        rows = dither(algorithm, printer, threshold, factor, light)
        text = ', '.join('{' + ', '.join('0x%02X' % b for b in packed(r)) + '}' for r in rows)
        print('{%d, %s, %.1ff, %.1ff, %s, {%s}},' % (
            algorithm, 'true' if printer else 'false', threshold, factor,
            'true' if light else 'false', text))

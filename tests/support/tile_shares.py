#!/usr/bin/env python3
"""For a binary 8-bit PPM laid out as a grid of square tiles, prints one line
per tile: its number (row by row from the top left) and the share of its
pixels, above a strip kept for its label, that differ from the background
colour by more than 12 in any channel. A tile with nothing drawn on it shows
0; a model drawn on it a good part of it.

Usage: tile_shares.py FILE TILE COLUMNS COUNT LABEL_STRIP R G B"""
import sys

from ppm import read_ppm

path, tile, columns, count, strip, *background = sys.argv[1:]
tile, columns, count, strip = int(tile), int(columns), int(count), int(strip)
bg = [int(v) for v in background]
width, _, pixels = read_ppm(path)
for n in range(count):
    x0, y0 = (n % columns) * tile, (n // columns) * tile
    drawn = 0
    for y in range(y0, y0 + tile - strip):
        row = pixels[(y * width + x0) * 3:(y * width + x0 + tile) * 3]
        for x in range(0, 3 * tile, 3):
            drawn += (abs(row[x] - bg[0]) > 12 or abs(row[x + 1] - bg[1]) > 12 or abs(row[x + 2] - bg[2]) > 12)
    print(n, round(drawn / (tile * (tile - strip)), 4))

#!/usr/bin/env python3
"""Counts pixels of one kind in a binary 8-bit PPM screenshot: "yellow" (the
on-screen menu's selected row) or "light" (white or grey text, as the message
box's lines). Without a region it looks at the lower half of the picture.

Usage: count_pixels.py yellow|light FILE [X Y WIDTH HEIGHT]"""
import sys

from ppm import read_ppm

kind = sys.argv[1]
width, height, pixels = read_ppm(sys.argv[2])
if len(sys.argv) == 7:
    x0, y0, w, h = (int(v) for v in sys.argv[3:7])
else:
    x0, y0, w, h = 0, height // 2, width, height - height // 2
x1, y1 = min(width, x0 + w), min(height, y0 + h)
x0, y0 = max(0, x0), max(0, y0)
count = 0
for y in range(y0, y1):
    row = pixels[y * width * 3:(y + 1) * width * 3]
    for x in range(x0 * 3, x1 * 3, 3):
        r, g, b = row[x], row[x + 1], row[x + 2]
        if kind == "yellow":
            count += r > 200 and g > 200 and b < 110
        else:
            count += r > 120 and abs(r - g) < 8 and abs(g - b) < 8
print(count)

#!/usr/bin/env python3
# A valid TIFF of 16384 x 16384 RGB zeros in 64-row deflate strips: 789 KB
# that decode to 768 MB. Usage: make_big_tiff.py <output>
import struct, sys, zlib

side, rows = 16384, 64
strip = zlib.compress(bytes(side * 3 * rows), 9)
count = side // rows
entries = [  # tag, type, count, value
    (256, 4, 1, side), (257, 4, 1, side), (258, 3, 3, None), (259, 3, 1, 8), (262, 3, 1, 2),
    (273, 4, count, None), (277, 3, 1, 3), (278, 4, 1, rows), (279, 4, count, None), (284, 3, 1, 1)]
ifd_at = 8
ifd_size = 2 + 12 * len(entries) + 4
extra_at = ifd_at + ifd_size
bits_at = extra_at
offsets_at = bits_at + 6
counts_at = offsets_at + 4 * count
data_at = counts_at + 4 * count
out = bytearray(b'II*\x00' + struct.pack('<I', ifd_at))
out += struct.pack('<H', len(entries))
for tag, kind, n, value in entries:
    if tag == 258: value = bits_at
    if tag == 273: value = offsets_at
    if tag == 279: value = counts_at
    if kind == 3 and n == 1:
        out += struct.pack('<HHIHH', tag, kind, n, value, 0)
    else:
        out += struct.pack('<HHII', tag, kind, n, value)
out += struct.pack('<I', 0)
out += struct.pack('<HHH', 8, 8, 8)
out += b''.join(struct.pack('<I', data_at + i * len(strip)) for i in range(count))
out += b''.join(struct.pack('<I', len(strip)) for i in range(count))
out += strip * count
open(sys.argv[1], 'wb').write(out)

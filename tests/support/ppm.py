"""Reads a binary 8-bit PPM (P6, maximum 255), as `convert` and `import`
write them, for the scripts that count pixels in screenshots and sheets."""
import sys


def read_ppm(path):
    """(width, height, pixels): pixels holds three bytes a pixel, row by row
    from the top left. Exits with a message for any other kind of file."""
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit("expected an 8-bit binary PPM")
    return int(fields[1]), int(fields[2]), data[pos:]

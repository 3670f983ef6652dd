#!/usr/bin/env python3
# What the virtual X server's screen shows in a window, read from the screen file Xvfb keeps with
# -fbdir (XWD format), so idle_cpu.sh can tell where the game is without asking the X server anything.
#   look.py SCREEN WX WY WW WH X Y W H   the checksum of a rectangle given in stage units (the 640 x 960
#                                        stage shown "show all" in the window at WX WY, WW x WH pixels)
import struct
import sys
import zlib


def main(argv):
    path = argv[1]
    wx, wy, ww, wh, x, y, w, h = (float(a) for a in argv[2:10])
    data = open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    header_size, width, height, bytes_per_line, colours = header[0], header[4], header[5], header[12], header[19]
    pixels = header_size + colours * 12
    s = min(ww / 640, wh / 960)
    left, top = wx + (ww - 640 * s) / 2, wy + (wh - 960 * s) / 2
    x0, y0 = int(left + x * s), int(top + y * s)
    x1, y1 = min(width, int(left + (x + w) * s)), min(height, int(top + (y + h) * s))
    sum_ = 0
    for row in range(max(0, y0), y1):
        at = pixels + row * bytes_per_line
        sum_ = zlib.crc32(data[at + 4 * max(0, x0):at + 4 * x1], sum_)
    print(sum_)


if __name__ == "__main__":
    main(sys.argv)

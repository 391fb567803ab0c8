#!/usr/bin/env python3
"""png_to_ico.py IN.png OUT.ico: an icon file holding the PNG as its one image (Windows Vista and later
read PNG-compressed icon images), for the program's file icon."""
import struct
import sys

png = open(sys.argv[1], "rb").read()
if png[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit("png_to_ico.py: not a PNG file: " + sys.argv[1])
width, height = struct.unpack(">II", png[16:24])
if width > 256 or height > 256:
    sys.exit("png_to_ico.py: an icon image is at most 256 x 256")
header = struct.pack("<HHH", 0, 1, 1)
entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), 6 + 16)
open(sys.argv[2], "wb").write(header + entry + png)

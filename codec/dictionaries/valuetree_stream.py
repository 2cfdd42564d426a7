#!/usr/bin/env python3
"""Turns an XML tree into the engine's binary ValueTree stream (the form the preset and sample-map
dictionaries see at run time: trees are compressed as binary streams, never as XML).

Attribute values become typed values the way the engine holds them: whole numbers that fit 32 bits
are integers, numbers with a fraction are doubles, everything else is text.

    python3 valuetree_stream.py OUT_DIR in.xml...   # writes OUT_DIR/<name>.bin for each input
"""

import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

INT = re.compile(r"^-?[0-9]+$")
DOUBLE = re.compile(r"^-?[0-9]+\.[0-9]+(e-?[0-9]+)?$")


def compressed_int(value):
    magnitude = -value if value < 0 else value
    data = b""
    while magnitude > 0:
        data += bytes([magnitude & 0xFF])
        magnitude >>= 8
    return bytes([len(data) | (0x80 if value < 0 else 0)]) + data


def string(text):
    return text.encode("utf-8") + b"\0"


def var(text):
    if INT.match(text) and -2**31 <= int(text) < 2**31:
        return compressed_int(5) + b"\x01" + struct.pack("<i", int(text))
    if DOUBLE.match(text):
        return compressed_int(9) + b"\x04" + struct.pack("<d", float(text))
    data = string(text)
    return compressed_int(len(data) + 1) + b"\x05" + data


def tree(element):
    out = string(element.tag) + compressed_int(len(element.attrib))
    for name, value in element.attrib.items():
        out += string(name) + var(value)
    out += compressed_int(len(element))
    for child in element:
        out += tree(child)
    return out


def main(out_dir, *sources):
    for source in sources:
        name = os.path.splitext(os.path.basename(source))[0] + ".bin"
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(tree(ET.parse(source).getroot()))
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

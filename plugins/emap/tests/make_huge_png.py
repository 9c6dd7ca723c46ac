"""Writes a PNG of SIDE x SIDE pixels of one colour (RGB, 8 bits): a file under
1 MB that decodes to SIDE * SIDE * 4 bytes. Usage: make_huge_png.py PATH SIDE"""
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    path, side = sys.argv[1], int(sys.argv[2])
    packer = zlib.compressobj(9)
    row = b"\0" + b"\x40\x80\x40" * side
    data = [packer.compress(row) for _ in range(side)]
    data.append(packer.flush())
    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", b"".join(data)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Reads what the release checks want to know of a 32-bit Windows executable (PE32):

    pe_info.py FILE

prints, one a line: machine=0x14c, symbols=N (entries of the COFF symbol table, 0 once
stripped), resource_types=3,14,16,24 (the numeric resource types, sorted), and file_version=A.B.C.D
and product_version=A.B.C.D from the fixed part of the version record (VS_FIXEDFILEINFO).
"""
import struct
import sys

RT_VERSION = 16
FIXED_FILE_INFO_SIGNATURE = 0xFEEF04BD


class Image:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, sections, _, self.symbol_table, self.symbols, optional_size,
         _) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x10B:
            raise ValueError("not a PE32 image")
        # Data directory 2 (resources) of a PE32 optional header.
        self.resource_rva, self.resource_size = struct.unpack_from("<II", data, optional + 96 + 2 * 8)
        self.sections = []
        for i in range(sections):
            header = optional + optional_size + 40 * i
            virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", data, header + 8)
            self.sections.append((rva, max(virtual_size, raw_size), raw_offset))

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("address 0x%x is in no section" % rva)

    def directory(self, relative):
        """The (id or name, is-directory, relative offset) entries of a resource directory."""
        base = self.offset(self.resource_rva)
        named, numbered = struct.unpack_from("<HH", self.data, base + relative + 12)
        entries = []
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, base + relative + 16 + 8 * i)
            entries.append((None if name & 0x80000000 else name, bool(target & 0x80000000), target & 0x7FFFFFFF))
        return entries

    def resource_types(self):
        if not self.resource_rva:
            return []
        return sorted(kind for kind, _, _ in self.directory(0) if kind is not None)

    def first_resource(self, kind):
        """The bytes of the first resource of a type (its first name, its first language)."""
        for entry_kind, _, target in self.directory(0):
            if entry_kind == kind:
                while True:
                    _, is_directory, target = self.directory(target)[0]
                    if not is_directory:
                        break
                base = self.offset(self.resource_rva)
                rva, size = struct.unpack_from("<II", self.data, base + target)
                start = self.offset(rva)
                return self.data[start:start + size]
        return None


def fixed_versions(record):
    """File and product version of a VS_VERSIONINFO block: its key, padded, then the fixed part."""
    key = "VS_VERSION_INFO\0".encode("utf-16-le")
    if record[6:6 + len(key)] != key:
        raise ValueError("no VS_VERSION_INFO key")
    fixed = (6 + len(key) + 3) & ~3
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", record, fixed)
    if signature != FIXED_FILE_INFO_SIGNATURE:
        raise ValueError("no VS_FIXEDFILEINFO")
    text = lambda ms, ls: "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    return text(file_ms, file_ls), text(product_ms, product_ls)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], "rb") as f:
        image = Image(f.read())
    print("machine=0x%x" % image.machine)
    print("symbols=%d" % image.symbols)
    print("resource_types=%s" % ",".join(str(kind) for kind in image.resource_types()))
    record = image.first_resource(RT_VERSION)
    if record is not None:
        file_version, product_version = fixed_versions(record)
        print("file_version=%s" % file_version)
        print("product_version=%s" % product_version)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

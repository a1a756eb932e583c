#!/usr/bin/env python3
"""Writes the portable zip: portable_zip.py OUT.zip NAME=FILE...

Each member's name is stored in GBK, as Windows' own zip folders write and read names on a
Chinese system (code page 936), and again in UTF-8 in an "Info-ZIP Unicode Path" extra field
(0x7075), which 7-Zip, unzip and other readers prefer. Members are dated from SOURCE_DATE_EPOCH
when it is set, so that the same files give the same zip.
"""
import os
import struct
import sys
import time
import zipfile
import zlib


class GbkZipInfo(zipfile.ZipInfo):
    def _encodeFilenameFlags(self):
        # No UTF-8 flag: the name's bytes are the code page's, as a Chinese Windows expects.
        return self.filename.encode("gbk"), self.flag_bits


def unicode_path_field(name):
    gbk_name = name.encode("gbk")
    data = struct.pack("<BI", 1, zlib.crc32(gbk_name)) + name.encode("utf-8")
    return struct.pack("<HH", 0x7075, len(data)) + data


def main(argv):
    if len(argv) < 3 or not all("=" in member for member in argv[2:]):
        sys.stderr.write(__doc__)
        return 2
    stamp = time.gmtime(int(os.environ.get("SOURCE_DATE_EPOCH", time.time())))
    with zipfile.ZipFile(argv[1], "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for member in argv[2:]:
            name, path = member.split("=", 1)
            info = GbkZipInfo(name, date_time=stamp[:6])
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            if not name.isascii():
                info.extra = unicode_path_field(name)
            with open(path, "rb") as f:
                archive.writestr(info, f.read())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

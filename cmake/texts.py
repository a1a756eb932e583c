"""Writes a folder's texts (its texts.txt, in UTF-8) as the program's code-page-936 bytes.

    texts.py LIST HEADER

LIST holds one text a line, 'kName TEXT': the constant's name, one space, and the text to the
end of the line. Blank lines and lines starting with '#' are skipped. A text neither starts nor
ends with white space and holds no control character (a line break is written in the code,
between two texts), so an editor cannot change it unseen. HEADER gets, in namespace brisel,

    inline constexpr char kName[] = "\\xCF\\xC2\\xD4\\xD8";  // 下载

the bytes spelled as escapes, so that the header is ASCII and every compiler, whatever its
execution character set, gives the same bytes. A character that code page 936 lacks is refused.
The header is not written again when its content is unchanged.
"""
import os
import re
import sys

NAME = re.compile(r"k[A-Z][A-Za-z0-9]*\Z")
HEX_DIGITS = set("0123456789abcdefABCDEF")


def read_texts(path):
    texts = []
    names = set()
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            where = f"{path}:{number}"
            if not line.strip() or line.startswith("#"):
                continue
            name, space, text = line.partition(" ")
            if not NAME.match(name):
                sys.exit(f"{where}: '{name}' is not a constant's name (kName)")
            if name in names:
                sys.exit(f"{where}: {name} is listed twice")
            if not space or not text:
                sys.exit(f"{where}: {name} has no text")
            if text != text.strip() or text.endswith("\\"):
                sys.exit(f"{where}: the text of {name} starts or ends with white space or a backslash")
            if any(ord(c) < 0x20 or ord(c) == 0x7F for c in text):
                sys.exit(f"{where}: the text of {name} holds a control character")
            try:
                encoded = text.encode("gbk")
            except UnicodeEncodeError as error:
                sys.exit(f"{where}: code page 936 has no '{error.object[error.start]}' (in {name})")
            names.add(name)
            texts.append((name, text, encoded))
    return texts


def c_literal(encoded):
    """The bytes as an ASCII C++ literal; a hex escape followed by a hex digit closes the literal."""
    out = []
    escaped = False
    for byte in encoded:
        c = chr(byte)
        if byte >= 0x80:
            out.append("\\x%02X" % byte)
            escaped = True
            continue
        if escaped and c in HEX_DIGITS:
            out.append('" "')
        escaped = False
        out.append("\\" + c if c in '"\\' else c)
    return '"' + "".join(out) + '"'


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    list_path, header_path = argv[1], argv[2]
    folder = os.path.basename(os.path.dirname(list_path))
    lines = [
        f"// Made by cmake/texts.py from {folder}/texts.txt: its texts as the program's",
        "// code-page-936 bytes. Edit the list, not this file.",
        "#pragma once",
        "",
        "namespace brisel {",
        "",
    ]
    for name, text, encoded in read_texts(list_path):
        lines.append(f"inline constexpr char {name}[] = {c_literal(encoded)};  // {text}")
    lines += ["", "}  // namespace brisel", ""]
    content = "\n".join(lines)
    try:
        with open(header_path, encoding="utf-8") as f:
            if f.read() == content:
                return 0
    except OSError:
        pass
    os.makedirs(os.path.dirname(header_path), exist_ok=True)
    with open(header_path, "w", encoding="utf-8") as f:
        f.write(content)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Copies source folders, spelling the non-ASCII characters of narrow literals as GBK escapes.

    gbk_literals.py SOURCE_ROOT OUTPUT_ROOT FOLDER...

The program's texts are GBK: its narrow literals ("下载失败") are written in UTF-8 and GCC
compiles them to GBK with -fexec-charset. Clang knows only UTF-8 as the execution character
set, so a clang build (the fuzz build) compiles this copy instead, in which every such
character of a narrow string or character literal is written as octal escapes of its GB18030
bytes ("\\317\\302..."), which give the same bytes under any compiler. Everything else is
copied as it stands: comments, identifiers, and the u"", U"", L"" and u8"" literals, which the
compiler encodes itself. Files whose copy is unchanged are not rewritten, so a build after a
new copy compiles only what changed. A narrow raw literal holding a non-ASCII character is
refused: it has no escapes.
"""
import os
import re
import sys

IDENTIFIER = re.compile(r"[A-Za-z_\u0080-\U0010FFFF][A-Za-z0-9_\u0080-\U0010FFFF]*")
PP_NUMBER = re.compile(r"\.?[0-9](?:[eEpP][+-]|'[0-9A-Za-z_]|[0-9A-Za-z_.])*")
PREFIXES = {"u8", "u", "U", "L", "R", "u8R", "uR", "UR", "LR"}


class SourceError(Exception):
    pass


def escape(character):
    return "".join("\\%03o" % byte for byte in character.encode("gb18030"))


def transcode(source, name):
    out = []
    i = 0
    n = len(source)
    while i < n:
        c = source[i]
        if source.startswith("//", i):
            end = source.find("\n", i)
            end = n if end < 0 else end
        elif source.startswith("/*", i):
            end = source.find("*/", i + 2)
            end = n if end < 0 else end + 2
        elif c.isdigit() or (c == "." and i + 1 < n and source[i + 1].isdigit()):
            end = PP_NUMBER.match(source, i).end()
        elif IDENTIFIER.match(source, i):
            end = IDENTIFIER.match(source, i).end()
            word = source[i:end]
            if word in PREFIXES and end < n and source[end] in "\"'":
                out.append(word)
                i = end
                end = literal_end(source, i, "R" in word, name)
                literal = source[i:end]
                if "R" in word:
                    if word == "R" and any(ord(ch) > 0x7F for ch in literal):
                        raise SourceError("%s: a narrow raw literal holds a non-ASCII character" % name)
                out.append(literal)
                i = end
                continue
        elif c in "\"'":
            end = literal_end(source, i, False, name)
            out.append("".join(escape(ch) if ord(ch) > 0x7F else ch for ch in source[i:end]))
            i = end
            continue
        else:
            end = i + 1
        out.append(source[i:end])
        i = end
    return "".join(out)


def literal_end(source, i, raw, name):
    """The index just after the literal whose opening quote is at i."""
    quote = source[i]
    if raw:
        open_paren = source.find("(", i)
        closing = ")" + source[i + 1:open_paren] + '"'
        end = source.find(closing, open_paren)
        if open_paren < 0 or end < 0:
            raise SourceError("%s: an unterminated raw literal" % name)
        return end + len(closing)
    j = i + 1
    while j < len(source) and source[j] != quote:
        if source[j] == "\n":
            raise SourceError("%s: a line ends inside a literal" % name)
        j += 2 if source[j] == "\\" else 1
    if j >= len(source):
        raise SourceError("%s: an unterminated literal" % name)
    return j + 1


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    source_root, output_root, folders = argv[1], argv[2], argv[3:]
    try:
        for folder in folders:
            for directory, _, files in os.walk(os.path.join(source_root, folder)):
                for file_name in files:
                    path = os.path.join(directory, file_name)
                    relative = os.path.relpath(path, source_root)
                    with open(path, "rb") as f:
                        content = f.read()
                    if file_name.endswith((".cpp", ".h", ".inc")) or file_name.endswith(".h.in"):
                        content = transcode(content.decode("utf-8"), relative).encode("utf-8")
                    target = os.path.join(output_root, relative)
                    os.makedirs(os.path.dirname(target), exist_ok=True)
                    try:
                        with open(target, "rb") as f:
                            if f.read() == content:
                                continue
                    except OSError:
                        pass
                    with open(target, "wb") as f:
                        f.write(content)
    except SourceError as error:
        sys.stderr.write("gbk_literals.py: %s\n" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

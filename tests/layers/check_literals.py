#!/usr/bin/env python3
"""Names every narrow literal of the C++ sources that holds a character beyond ASCII.

Usage: check_literals.py SOURCE_DIR

The sources are UTF-8 and the program's texts are code-page-936 bytes. A narrow literal ("下载"
or '中') would take the bytes that the compiler's execution character set gives it, so the
program's texts are named constants made from the folders' texts.txt (cmake/texts.py), and a
test writes its texts as u8"" (made the program's with Gbk(), tests/support/gbk.h) or u"".
Comments, u8"", u"", U"" and L"" literals, and escapes ("\\xCF\\xC2") are fine.
"""
import pathlib
import re
import sys

FOLDERS = ("platform", "values", "automation", "regex", "http", "json", "app", "tests", "bench", "fuzz")
SUFFIXES = (".h", ".cpp", ".inc", ".h.in")
IDENTIFIER = re.compile(r"[A-Za-z_\u0080-\U0010FFFF][A-Za-z0-9_\u0080-\U0010FFFF]*")
PP_NUMBER = re.compile(r"\.?[0-9](?:[eEpP][+-]|'[0-9A-Za-z_]|[0-9A-Za-z_.])*")
ENCODING_PREFIXES = {"u8", "u", "U", "L"}


class SourceError(Exception):
    pass


def literal_end(source, i, raw):
    """The index just after the literal whose opening quote is at i."""
    if raw:
        open_paren = source.find("(", i)
        closing = ")" + source[i + 1:open_paren] + '"'
        end = source.find(closing, open_paren) if open_paren >= 0 else -1
        if end < 0:
            raise SourceError("an unterminated raw literal")
        return end + len(closing)
    quote = source[i]
    j = i + 1
    while j < len(source) and source[j] != quote:
        if source[j] == "\n":
            raise SourceError("a line ends inside a literal")
        j += 2 if source[j] == "\\" else 1
    if j >= len(source):
        raise SourceError("an unterminated literal")
    return j + 1


def narrow_literals_beyond_ascii(source):
    """(offset, literal) of each narrow string or character literal holding a non-ASCII character."""
    found = []
    i, n = 0, len(source)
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
            raw = word.endswith("R")
            prefix = word[:-1] if raw else word
            if end < n and source[end] in "\"'" and (prefix in ENCODING_PREFIXES or (raw and prefix == "")):
                literal_stop = literal_end(source, end, raw)
                if prefix == "" and not source[end:literal_stop].isascii():
                    found.append((i, source[i:literal_stop]))
                end = literal_stop
        elif c in "\"'":
            end = literal_end(source, i, False)
            if not source[i:end].isascii():
                found.append((i, source[i:end]))
        else:
            end = i + 1
        i = end
    return found


def main():
    root = pathlib.Path(sys.argv[1])
    problems = []
    count = 0
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if not path.name.endswith(SUFFIXES):
                continue
            count += 1
            relative = path.relative_to(root).as_posix()
            source = path.read_text(encoding="utf-8")
            try:
                found = narrow_literals_beyond_ascii(source)
            except SourceError as error:
                problems.append(f"{relative}: {error}")
                continue
            for offset, literal in found:
                line = source.count("\n", 0, offset) + 1
                problems.append(f"{relative}:{line}: a narrow literal beyond ASCII: {literal}")
    for problem in problems:
        print(problem)
    print(f"{count} files checked: {len(problems)} narrow literals beyond ASCII")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

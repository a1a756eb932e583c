"""Writes the files made from the product's facts (cmake/product.cmake) into one folder:

product.h                 the version and the names for the code and the resource script
product.env               the same for the release scripts, as shell assignments
changelog                 the Debian changelog, from the release history
appstream-releases.xml    the AppStream <releases> element, from the release history

A file whose content is unchanged is not written again, so nothing is rebuilt for nothing.
"""
import argparse
import datetime
import os
import shlex
import sys
from xml.sax.saxutils import escape


def read_releases(path):
    """[(version, date, [notes])], newest first, as the file lists them."""
    releases = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("- "):
                if not releases:
                    sys.exit(f"{path}:{number}: a note before any release")
                releases[-1][2].append(line[2:])
                continue
            parts = line.split()
            if len(parts) != 2:
                sys.exit(f"{path}:{number}: expected 'VERSION YYYY-MM-DD', got '{line}'")
            try:
                date = datetime.date.fromisoformat(parts[1])
            except ValueError:
                sys.exit(f"{path}:{number}: not a date: '{parts[1]}'")
            releases.append((parts[0], date, []))
    for version, _, notes in releases:
        if not notes:
            sys.exit(f"{path}: release {version} has no notes")
    return releases


def utf16_escapes(text):
    """The text as a wide string literal's body, its non-ASCII characters as \\x escapes so that
    the resource script and the headers stay ASCII. An escape runs on over hex digits, so a hex
    digit right after one is escaped too."""
    body, escaped = "", False
    for c in text:
        escaped = ord(c) >= 0x80 or c in '"\\' or (escaped and c in "0123456789abcdefABCDEF")
        body += f"\\x{ord(c):04x}" if escaped else c
    return body


def wrap(text, width=72, indent="    "):
    lines, line = [], ""
    for word in text.split():
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = f"{line} {word}" if line else word
    lines.append(line)
    return ("\n" + indent).join(lines)


def write_if_changed(path, content):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == content:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)


def main():
    p = argparse.ArgumentParser()
    for name in ("out", "releases", "version", "title", "name", "name-en", "publisher", "maintainer", "app-id"):
        p.add_argument("--" + name, required=True)
    a = p.parse_args()

    releases = read_releases(a.releases)
    if not releases or releases[0][0] != a.version:
        sys.exit(f"{a.releases}: the newest release must be {a.version}, the version in project(); "
                 "add its entry at the top")

    parts = (a.version.split(".") + ["0", "0", "0", "0"])[:4]
    header = f"""#pragma once
// Generated from cmake/product.cmake and project(): the program's version and names, for the
// resource script and the code alike. The names are wide string literals written in UTF-16
// escapes, so that the resource script stays ASCII; the prefix makes the literal: BRISEL_TITLE(L)
// in the resource script, BRISEL_TITLE(u) in the code.
#define BRISEL_VERSION_MAJOR {parts[0]}
#define BRISEL_VERSION_MINOR {parts[1]}
#define BRISEL_VERSION_PATCH {parts[2]}
#define BRISEL_VERSION_BUILD {parts[3]}
#define BRISEL_VERSION_TEXT "{a.version}"
// The window's title: "{a.title}".
#define BRISEL_TITLE(prefix) prefix##"{utf16_escapes(a.title)}"
// The product's name: "{a.name}".
#define BRISEL_PRODUCT_NAME(prefix) prefix##"{utf16_escapes(a.name)}"
"""
    facts = {
        "VERSION": a.version,
        "WINDOW_TITLE": a.title,
        "PRODUCT_NAME": a.name,
        "PRODUCT_NAME_EN": a.name_en,
        "PUBLISHER": a.publisher,
        "APP_ID": a.app_id,
    }
    env = "# Generated from cmake/product.cmake: the product's facts for the release scripts.\n" + "".join(
        f"BRISEL_{key}={shlex.quote(value)}\n" for key, value in facts.items())

    changelog = ""
    for version, date, notes in releases:
        stamp = datetime.datetime.combine(date, datetime.time(12, 0), datetime.timezone.utc)
        changelog += f"brisel ({version}) unstable; urgency=medium\n\n"
        changelog += "".join(f"  * {wrap(note)}\n" for note in notes)
        changelog += f"\n -- {a.maintainer}  {stamp.strftime('%a, %d %b %Y %H:%M:%S +0000')}\n\n"
    changelog = changelog.rstrip("\n") + "\n"

    appstream = "<releases>\n"
    for version, date, notes in releases:
        appstream += f'    <release version="{escape(version)}" date="{date.isoformat()}">\n      <description>\n'
        appstream += "".join(f"        <p>{escape(note)}</p>\n" for note in notes)
        appstream += "      </description>\n    </release>\n"
    appstream += "  </releases>"

    os.makedirs(a.out, exist_ok=True)
    write_if_changed(os.path.join(a.out, "product.h"), header)
    write_if_changed(os.path.join(a.out, "product.env"), env)
    write_if_changed(os.path.join(a.out, "changelog"), changelog)
    write_if_changed(os.path.join(a.out, "appstream-releases.xml"), appstream)


if __name__ == "__main__":
    main()

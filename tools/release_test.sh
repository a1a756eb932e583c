#!/usr/bin/env bash
# Makes a demo release (for a service on 127.0.0.1) into build/release-test/dist and checks each
# artefact as a user gets it: the setup program installs silently under Wine in a prefix of its
# own, the installed program shows its window, the uninstaller takes away everything the setup
# put there; the portable zip's program starts, carries its version record and imports only
# system DLLs; the Debian package passes lintian, is installed with apt-get, shows its window
# with its icon and leaves nothing behind when removed; every checksum matches.
#
# Needs root (apt-get). Draws on DISPLAY, or on a virtual display of its own when there is none.
# Prints one line a check and ends with "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
source tools/lib.sh

work="$PWD/build/release-test"
dist="$work/dist"
service="http://127.0.0.1:8080"
rm -rf "$work"
mkdir -p "$work"

passed=0
failed=0
# check NAME COMMAND...: runs the command, prints one line and counts it.
check() {
  local name="$1"
  shift
  if "$@" >>"$work/checks.log" 2>&1; then
    echo "ok: $name"
    passed=$((passed + 1))
  else
    echo "FAILED: $name (see $work/checks.log)"
    failed=$((failed + 1))
  fi
}

started=()
xvfb=""
cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
  WINEPREFIX="$work/wine" wineserver -k 2>/dev/null
  if [ -n "$installed_deb" ]; then DEBIAN_FRONTEND=noninteractive apt-get remove -y -q brisel >/dev/null 2>&1; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; fi
}
installed_deb=""
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  brisel_start_xvfb 120
  xvfb="$BRISEL_XVFB_PID"
fi

# Wine as tools/wine-run.sh runs it, in a fresh prefix; no menu entries are written to the
# host's own menus.
wine_in_prefix() {
  (WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=" && brisel_wine_environment "$work/wine" && exec "$@")
}

# window_shown PID: the program shows a window with the title (kept in window_id).
window_shown() {
  local pid="$1" window=""
  for _ in $(seq 1 120); do
    window=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  echo "window: ${window:-none}"
  window_id="$window"
  [ -n "$window" ]
}

# end_program PID: ends the program (under Wine: every program of the prefix) and waits until
# its window is gone.
end_program() {
  kill "$1" 2>/dev/null
  wine_in_prefix wineserver -k 2>/dev/null
  wait "$1" 2>/dev/null
  for _ in $(seq 1 40); do
    [ -z "$(xdotool search --name "^$title\$" 2>/dev/null)" ] && return 0
    sleep 0.25
  done
  return 1
}

echo "=== release: demo release for $service"
if ! BRISEL_DIST="$dist" bash tools/release.sh --demo "$service" >"$work/release.log" 2>&1; then
  echo "FAILED: tools/release.sh --demo $service (the end of $work/release.log:)"
  tail -n 20 "$work/release.log"
  echo "0 passed, 1 failed"
  exit 1
fi
# The product's facts as the release's own build wrote them.
source build/release-windows/generated/product.env
version="$BRISEL_VERSION"
title="$BRISEL_WINDOW_TITLE"
setup="brisel-$version-setup.exe"
portable="brisel-$version-win32.zip"
package="brisel_${version}_amd64.deb"

echo "=== release: checksums"
listed() { [ "$(cut -d' ' -f3 "$dist/SHA256SUMS" | sort | tr '\n' ' ')" = "$(printf '%s\n' "$setup" "$portable" "$package" | sort | tr '\n' ' ')" ]; }
check "SHA256SUMS lists the three artefacts" listed
check "every artefact matches SHA256SUMS (sha256sum -c)" bash -c "cd '$dist' && sha256sum -c SHA256SUMS"

echo "=== release: portable zip"
mkdir -p "$work/portable"
members() {
  (cd "$work/portable" && LC_ALL=C.UTF-8 unzip -q "$dist/$portable") &&
    [ "$(cd "$work/portable" && LC_ALL=C.UTF-8 ls | tr '\n' ' ')" = "brisel.exe 使用说明.txt " ]
}
check "the zip holds brisel.exe and 使用说明.txt, named so under a Chinese and a UTF-8 reader" members
exe="$work/portable/brisel.exe"
notes() {
  python3 - "$work/portable/使用说明.txt" "$service" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
text = data.decode("utf-8-sig")
assert data.startswith(b"\xef\xbb\xbf") and "\r\n" in text and "\n" not in text.replace("\r\n", "")
assert "使用方法" in text and sys.argv[2] in text, text
EOF
}
check "使用说明.txt is Chinese UTF-8 text with a BOM and CR LF lines, naming the service" notes
python3 tools/pe_info.py "$exe" >"$work/pe_info.txt" 2>&1
pe_fact() { grep -qx "$1" "$work/pe_info.txt"; }
while IFS='|' read -r fact meaning; do
  check "brisel.exe: $meaning ($fact)" pe_fact "$fact"
done <<EOF
machine=0x14c|a 32-bit x86 executable
file_version=$version|its version record's file version
product_version=$version|its version record's product version
symbols=0|stripped
resource_types=3,14,16,24|its icon, version record and manifest
EOF
imports() {
  local dll bad=0
  while read -r dll; do
    case "${dll,,}" in
      kernel32.dll | user32.dll | gdi32.dll | comctl32.dll | shell32.dll | ole32.dll | oleaut32.dll | \
        msvcrt.dll | advapi32.dll | ws2_32.dll | shlwapi.dll | uuid.dll | version.dll | crypt32.dll | bcrypt.dll)
        echo "import $dll" ;;
      *) echo "import $dll: not a system DLL"; bad=1 ;;
    esac
  done < <(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
  return $bad
}
check "brisel.exe imports only system DLLs" imports
wine_in_prefix wineboot -i >/dev/null 2>&1
wine_in_prefix wine "$exe" >/dev/null 2>&1 &
pid=$!
started+=("$pid")
check "the zip's brisel.exe shows its window under Wine" window_shown "$pid"
check "the zip's brisel.exe ends when asked" end_program "$pid"

echo "=== release: setup program under Wine"
drive_c="$work/wine/drive_c"
(cd "$drive_c" && find . | sort) >"$work/before-setup.txt"
check "$setup /S installs silently" wine_in_prefix wine "$dist/$setup" /S
wine_in_prefix timeout 120 wineserver -w
(cd "$drive_c" && find . | sort) >"$work/after-setup.txt"
comm -13 "$work/before-setup.txt" "$work/after-setup.txt" >"$work/installed.txt"
instdir="$drive_c/Program Files/Brisel"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$BRISEL_PRODUCT_NAME.lnk"
check "the installed brisel.exe is the zip's" cmp "$instdir/brisel.exe" "$exe"
check "the uninstaller is installed beside it" test -f "$instdir/uninstall.exe"
points_at_program() { grep -aq 'C:\\Program Files\\Brisel\\brisel.exe' "$shortcut"; }
check "the Start-menu shortcut \"$BRISEL_PRODUCT_NAME\" opens the installed program" points_at_program
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brisel'
# reg.exe writes in the ANSI code page (936).
wine_in_prefix wine reg query "$key" 2>&1 | iconv -f GBK -t UTF-8 | tr -d '\r' >"$work/uninstall-key.txt"
registry_value() {
  grep -P "^\s+$1\s+$2\s+" "$work/uninstall-key.txt" | sed -E "s/^\s+$1\s+$2\s+//" | grep -qxF -- "$3"
}
size_kb=$(( ($(stat -c %s "$instdir/brisel.exe") + $(stat -c %s "$instdir/uninstall.exe")) / 1024 ))
while IFS='|' read -r name type value; do
  check "uninstall entry $name = $value" registry_value "$name" "$type" "$value"
done <<EOF
DisplayName|REG_SZ|$BRISEL_PRODUCT_NAME
DisplayVersion|REG_SZ|$version
Publisher|REG_SZ|$BRISEL_PUBLISHER
DisplayIcon|REG_SZ|C:\\Program Files\\Brisel\\brisel.exe,0
InstallLocation|REG_SZ|C:\\Program Files\\Brisel
UninstallString|REG_SZ|"C:\\Program Files\\Brisel\\uninstall.exe"
QuietUninstallString|REG_SZ|"C:\\Program Files\\Brisel\\uninstall.exe" /S
NoModify|REG_DWORD|0x1
NoRepair|REG_DWORD|0x1
EstimatedSize|REG_DWORD|$(printf '0x%x' "$size_kb")
EOF
wine_in_prefix wine 'C:\Program Files\Brisel\brisel.exe' >/dev/null 2>&1 &
pid=$!
started+=("$pid")
check "the installed brisel.exe shows its window under Wine" window_shown "$pid"
check "the installed brisel.exe ends when asked" end_program "$pid"
# The uninstaller copies itself away and returns at once; the copy ends with the prefix's last
# program.
check "uninstall.exe /S runs" wine_in_prefix wine 'C:\Program Files\Brisel\uninstall.exe' /S
wine_in_prefix timeout 120 wineserver -w
left=()
while read -r path; do
  [ -e "$drive_c/$path" ] && left+=("$path")
done <"$work/installed.txt"
nothing_left() { printf 'left: %s\n' "${left[@]}"; [ "${#left[@]}" -eq 0 ] && [ -s "$work/installed.txt" ]; }
check "the uninstaller removes every file and folder the setup made ($(wc -l <"$work/installed.txt") paths)" nothing_left
key_gone() { ! wine_in_prefix wine reg query "$key"; }
check "the uninstaller removes the uninstall entry" key_gone
wine_in_prefix wineserver -k

echo "=== release: Debian package"
deb="$dist/$package"
lintian_clean() {
  lintian "$deb" >"$work/lintian.txt" 2>&1
  cat "$work/lintian.txt"
  ! grep -q '^E:' "$work/lintian.txt"
}
check "lintian finds no error" lintian_clean
warnings=$(grep -c '^W:' "$work/lintian.txt")
[ "$warnings" -eq 0 ] || echo "   lintian warnings ($warnings): $(grep '^W:' "$work/lintian.txt" | tr '\n' ' ')"
dpkg-deb -x "$deb" "$work/deb"
desktop="usr/share/applications/$BRISEL_APP_ID.desktop"
metainfo="usr/share/metainfo/$BRISEL_APP_ID.metainfo.xml"
check "the desktop entry passes desktop-file-validate" desktop-file-validate "$work/deb/$desktop"
check "the AppStream metadata passes appstreamcli validate --no-net" appstreamcli validate --no-net "$work/deb/$metainfo"
entry_has() { grep -qxF "$1" "$work/deb/$desktop"; }
for line in "Name[zh_CN]=$BRISEL_PRODUCT_NAME" "Exec=brisel" "Icon=$BRISEL_APP_ID" "Categories=Network;Utility;"; do
  check "desktop entry: $line" entry_has "$line"
done
png_size() {
  python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1" |
    grep -qx "$2"
}
for size in 16 32 48 64 128 256; do
  check "hicolor icon ${size}x${size}" png_size "$work/deb/usr/share/icons/hicolor/${size}x${size}/apps/$BRISEL_APP_ID.png" "${size}x${size}"
done
for path in usr/bin/brisel usr/share/doc/brisel/copyright usr/share/doc/brisel/changelog.gz; do
  check "the package holds /$path" test -s "$work/deb/$path"
done
# The release history is written once (packaging/releases.txt): the changelog and the AppStream
# metadata list each of its releases, newest first, with its date.
history() { grep -E '^[0-9.]+ [0-9]{4}-[0-9]{2}-[0-9]{2}$' packaging/releases.txt; }
changelog_history() {
  diff <(history | cut -d' ' -f1) <(zcat "$work/deb/usr/share/doc/brisel/changelog.gz" | sed -n 's/^brisel (\(.*\)) unstable.*/\1/p') &&
    [ "$(zcat "$work/deb/usr/share/doc/brisel/changelog.gz" | head -n 1)" = "brisel ($version) unstable; urgency=medium" ]
}
appstream_history() {
  diff <(history) <(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)">.*/\1 \2/p' "$work/deb/$metainfo")
}
check "the changelog lists the release history, $version first" changelog_history
check "the AppStream metadata lists the release history" appstream_history

if dpkg-query -W -f='${Status}' brisel 2>/dev/null | grep -q "install ok installed"; then
  echo "   a brisel package was installed already: removing it first"
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -q brisel >/dev/null 2>&1
fi
# Which of the package's paths the system had before; removal must leave exactly those.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | grep -v '^$' >"$work/deb-paths.txt"
while read -r path; do [ -e "$path" ] && echo "$path"; done <"$work/deb-paths.txt" >"$work/existed.txt"
installed_deb=yes
check "apt-get install -y ./$package" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb"
/usr/bin/brisel >/dev/null 2>&1 &
pid=$!
started+=("$pid")
window_id=""
check "/usr/bin/brisel shows its window" window_shown "$pid"
# _NET_WM_ICON is a list of images: width, height, then width*height pixels.
icon_sizes() {
  xprop -id "$window_id" -f _NET_WM_ICON 32c ' = $0+' _NET_WM_ICON | python3 -c '
import re, sys
numbers = [int(n) for n in re.findall(r"\d+", sys.stdin.read().partition("=")[2])]
sizes, i = [], 0
while i + 1 < len(numbers):
    sizes.append("%dx%d" % (numbers[i], numbers[i + 1]))
    i += 2 + numbers[i] * numbers[i + 1]
print(" ".join(sizes))
assert "16x16" in sizes and "32x32" in sizes, sizes'
}
check "the window carries the icon (_NET_WM_ICON, 16x16 and 32x32)" icon_sizes
check "/usr/bin/brisel ends when asked" end_program "$pid"
dpkg -L brisel >"$work/dpkg-list.txt"
check "apt-get remove -y brisel" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q brisel
installed_deb=""
left=()
while read -r path; do
  [ -e "$path" ] && ! grep -qxF "$path" "$work/existed.txt" && left+=("$path")
done <"$work/dpkg-list.txt"
nothing_left() {
  printf 'left: %s\n' "${left[@]}"
  [ "${#left[@]}" -eq 0 ] && [ -s "$work/dpkg-list.txt" ] && ! dpkg-query -W -f='${Status}\n' brisel 2>/dev/null | grep -q "ok installed"
}
check "removal leaves nothing of the package ($(wc -l <"$work/dpkg-list.txt") paths of dpkg -L)" nothing_left

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# Runs a Windows test program under Wine at one display scale, in a Wine prefix of its own (made on
# first use; the shared prefix keeps 96 DPI):
#
#     dpi_scale.sh PREFIX DPI COMMAND...
#
# Wine 8 takes the DPI from LogPixels under HKEY_CURRENT_USER\Control Panel\Desktop, or, when that
# is missing, under HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts; each
# process reads it when it starts. The prefix's wineserver is ended before and after, so that no
# window of another scale is left in it. The command learns the DPI from BRISEL_DPI.
set -euo pipefail
prefix="$1"
dpi="$2"
shift 2
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/lib.sh"
brisel_wine_environment "$prefix"
if [ ! -f "$prefix/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
fi
wineserver -k 2>/dev/null || true
wineserver -w
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
status=0
BRISEL_DPI="$dpi" "$@" || status=$?
wineserver -k 2>/dev/null || true
wineserver -w
exit "$status"

#!/usr/bin/env bash
# Runs a Windows program under Wine the way the tests expect: the Chinese locale (ANSI code
# page 936), a prefix of the project's own, and no debug chatter.
export WINEPREFIX="${WINEPREFIX:-${HOME:-/root}/.wine-brisel}"
export LC_ALL="${BRISEL_WINE_LOCALE:-zh_CN.UTF-8}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"

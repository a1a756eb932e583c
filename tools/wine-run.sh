#!/usr/bin/env bash
# Runs a Windows program under Wine the way the tests expect: the Chinese locale (ANSI code
# page 936), a prefix of the project's own, and no debug chatter.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
brisel_wine_environment
exec wine "$@"

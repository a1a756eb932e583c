#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, as root (or through sudo), and
# generates the Chinese locale that the Windows build is tested under. Quick when all is there.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

LINUX_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-translations-l10n libx11-dev libgtest-dev
  libbenchmark-dev duktape-dev libcurl4-openssl-dev fonts-wqy-microhei xvfb xauth python3 openssl ca-certificates
  tinyproxy locales
  nlohmann-json3-dev clang-14 libclang-rt-14-dev llvm-14)
WINDOWS_PACKAGES=(g++-mingw-w64-i686-posix mingw-w64-i686-dev wine wine32:i386)
# Making the setup program, the zip and the Debian package, and checking them.
RELEASE_PACKAGES=(nsis zip dpkg-dev fakeroot lintian desktop-file-utils appstream imagemagick xdotool
  x11-utils)

# "linux": the Linux build alone; "all" (the default): both builds; "release": both builds and
# what making and checking the release artefacts takes.
want=("${LINUX_PACKAGES[@]}")
if [ "${1:-all}" != "linux" ]; then want+=("${WINDOWS_PACKAGES[@]}"); fi
if [ "${1:-all}" = "release" ]; then want+=("${RELEASE_PACKAGES[@]}"); fi

missing=()
for package in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine takes its ANSI code page (936) from zh_CN.UTF-8; without it non-ASCII names are mangled.
# de_DE.UTF-8 writes numbers with a decimal comma: the automation and JSON suites run under it too.
for wanted in zh_CN de_DE; do
  if ! locale -a 2>/dev/null | grep -qi "^$wanted\.utf-\?8$"; then
    $SUDO sed -i "s/^# *$wanted.UTF-8 UTF-8/$wanted.UTF-8 UTF-8/" /etc/locale.gen
    grep -q "^$wanted.UTF-8 UTF-8" /etc/locale.gen || echo "$wanted.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    generate=1
  fi
done
if [ -n "${generate:-}" ]; then $SUDO locale-gen >/dev/null; fi

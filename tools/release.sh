#!/usr/bin/env bash
# Builds every release artefact into dist/ for one download service:
#
#   SERVICE_BASE_URL=https://your.service.host bash tools/release.sh
#   SERVICE_BASE_URL=https://your.service.host SERVICE_KEY_PIN='sha256//...;sha256//...' bash tools/release.sh
#   bash tools/release.sh --demo http://127.0.0.1:8080     (a demo release for a local service)
#
# dist/brisel-VERSION-setup.exe   the Windows setup program (NSIS)
# dist/brisel-VERSION-win32.zip   the portable Windows program with its usage notes
# dist/brisel_VERSION_amd64.deb   the Debian 12 package
# dist/SHA256SUMS                 their checksums
#
# The service's address is built into the program, so a release is made for one service, and
# only for an https:// one: the download verifies the service's certificate (or, with
# SERVICE_KEY_PIN, checks the service's key against the pins) before it sends the user's link. The
# optimised builds live in build/release-windows and build/release-linux, apart from the test
# builds. BRISEL_DIST names another folder for the artefacts than dist/ (the release test's
# demo release goes there, so that it never replaces a real release).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: SERVICE_BASE_URL=https://host bash tools/release.sh" >&2
  echo "       bash tools/release.sh --demo http://127.0.0.1:PORT" >&2
  exit 2
}

placeholder="https://wenku.brisel.example"
if [ "${1:-}" = "--demo" ]; then
  [ "$#" -eq 2 ] || usage
  service="$2"
  # A demo release is for trying the artefacts against a service on this machine only.
  if ! [[ "$service" =~ ^http://(127\.0\.0\.1|localhost)(:[0-9]+)?$ ]]; then
    echo "tools/release.sh: a demo release takes a local address, http://127.0.0.1:PORT; got '$service'" >&2
    exit 2
  fi
else
  [ "$#" -eq 0 ] || usage
  service="${SERVICE_BASE_URL:-}"
  if [ -z "$service" ] || [ "$service" = "$placeholder" ]; then
    echo "tools/release.sh: set SERVICE_BASE_URL to the download service's address." >&2
    echo "The address is built into the program; a release for the placeholder $placeholder" >&2
    echo "could download nothing. For a demo release against a local service, use" >&2
    echo "  bash tools/release.sh --demo http://127.0.0.1:8080" >&2
    exit 2
  fi
  if [[ "$service" != https://* ]]; then
    echo "tools/release.sh: the download service's address must be https://; got '$service'" >&2
    echo "Over plain http anyone on the user's network could answer in the service's place." >&2
    exit 2
  fi
fi
pins="${SERVICE_KEY_PIN:-}"

bash tools/setup.sh release

# The optimised Windows build is configured first: its configure step writes the product's facts
# (version and names, from cmake/product.cmake) that name the artefacts.
cmake --preset release-windows "-DSERVICE_BASE_URL=$service" "-DSERVICE_KEY_PIN=$pins" >/dev/null
source build/release-windows/generated/product.env
version="$BRISEL_VERSION"
# Two jobs: other builds may share the machine.
jobs=2
setup="brisel-$version-setup.exe"
portable="brisel-$version-win32.zip"
package="brisel_${version}_amd64.deb"
dist="${BRISEL_DIST:-dist}"
mkdir -p "$dist"
dist="$(cd "$dist" && pwd)"
rm -f "$dist/$setup" "$dist/$portable" "$dist/$package" "$dist/SHA256SUMS"
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}"

echo "=== Windows build for $service"
cmake --build build/release-windows -j"$jobs" --target brisel
stage=build/release-windows/stage
rm -rf "$stage"
mkdir -p "$stage"
i686-w64-mingw32-strip -o "$stage/brisel.exe" build/release-windows/app/brisel.exe
sed -e "s|@VERSION@|$version|g" -e "s|@PRODUCT_NAME@|$BRISEL_PRODUCT_NAME|g" -e "s|@SERVICE_BASE_URL@|$service|g" \
  packaging/windows/usage-notes.zh.txt |
  sed 's/$/\r/' | { printf '\xef\xbb\xbf'; cat; } >"$stage/usage-notes.txt"  # Notepad: BOM and CR LF

echo "=== Windows setup program and portable zip"
makensis -V2 -INPUTCHARSET UTF8 "-DVERSION=$version" "-DPRODUCT_NAME=$BRISEL_PRODUCT_NAME" \
  "-DPUBLISHER=$BRISEL_PUBLISHER" "-DPROGRAM=$PWD/$stage/brisel.exe" \
  "-DICON=$PWD/platform/windows/brisel.ico" "-DOUTFILE=$dist/$setup" packaging/windows/brisel.nsi
python3 packaging/windows/portable_zip.py "$dist/$portable" "brisel.exe=$stage/brisel.exe" \
  "使用说明.txt=$stage/usage-notes.txt"

echo "=== Linux build and Debian package for $service"
# With Debian's hardening flags, as a package built by Debian's own tools would have.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake --preset release-linux "-DSERVICE_BASE_URL=$service" "-DSERVICE_KEY_PIN=$pins" \
  "-DCMAKE_C_FLAGS=$(flags CPPFLAGS) $(flags CFLAGS)" "-DCMAKE_CXX_FLAGS=$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)" >/dev/null
cmake --build build/release-linux -j"$jobs"
(cd build/release-linux && cpack -G DEB -B package >/dev/null)
cp "build/release-linux/package/$package" "$dist/"

(cd "$dist" && sha256sum "$setup" "$portable" "$package" >SHA256SUMS)
echo "=== Release $version for $service in $dist:"
if [ -n "$pins" ]; then
  echo "pinned: the download accepts only a service key matching $pins"
else
  echo "not pinned: the download accepts a service certificate that the user's system trusts"
fi
(cd "$dist" && ls -l "$setup" "$portable" "$package" SHA256SUMS)

#!/usr/bin/env bash
# What a packager and a desktop check: the desktop entry and the metainfo validate, a DESTDIR
# install's program makes the metainfo's screenshots byte for byte, and the Debian package
# builds, is lintian-clean and its program makes them too. Run as root on Debian (CI does).
set -euo pipefail
cd "$(dirname "$0")/.."
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

desktop-file-validate data/org.quinzelot.Quinzelot.desktop
appstreamcli validate --no-net data/org.quinzelot.Quinzelot.metainfo.xml

make -s install BUILD=build-install DESTDIR="$stage/install" PREFIX=/usr
desktop-file-validate "$stage/install/usr/share/applications/org.quinzelot.Quinzelot.desktop"
tools/check-screenshots.sh "$stage/install/usr/bin/quinzelot" .
echo "The installed program makes the screenshots byte for byte."

make -s deb
version=$(dpkg-parsechangelog -S Version)
architecture=$(dpkg --print-architecture)
# Lintian may say only that a first upload closes no bugs.
complaints=$(lintian --pedantic "../quinzelot_${version}_${architecture}.changes" 2>&1 |
    grep -E '^[EW]: ' | grep -v ' initial-upload-closes-no-bugs' || true)
if [ -n "$complaints" ]; then
    echo "lintian:" >&2
    echo "$complaints" >&2
    exit 1
fi
dpkg-deb -x "../quinzelot_${version}_${architecture}.deb" "$stage/deb"
tools/check-screenshots.sh "$stage/deb/usr/games/quinzelot" .
echo "The packaged program makes the screenshots byte for byte; lintian has no complaint."

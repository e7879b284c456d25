#!/usr/bin/env bash
# Unpacks Debian's own zlib and libpng sources into DEST (DEST/zlib, DEST/libpng), for the
# browser build, which compiles them with emcc so that its PNG files are byte for byte those of
# the native build. Adds a deb-src entry for the Debian mirror the machine already uses when
# apt has none. Needs root for that and dpkg-dev for apt-get source.
# Usage: debian-png-sources.sh DEST
set -euo pipefail
dest=${1:?usage: debian-png-sources.sh DEST}
[ -f "$dest/zlib/deflate.c" ] && [ -f "$dest/libpng/png.c" ] && exit 0

sources_entry=/etc/apt/sources.list.d/quinzelot-deb-src.sources
has_deb_src() {
    grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}
if ! has_deb_src; then
    # The mirror of the machine's own Debian entry: deb822 "URIs:" or a one-line "deb URL".
    mirror=$(grep -hsE '^URIs:' /etc/apt/sources.list.d/debian.sources | head -1 | awk '{print $2}')
    if [ -z "$mirror" ]; then
        mirror=$(grep -hsE '^deb +(\[[^]]*\] +)?http' /etc/apt/sources.list | grep -v security |
                 head -1 | sed -E 's/^deb +(\[[^]]*\] +)?([^ ]+).*/\2/')
    fi
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    if [ -z "$mirror" ] || [ -z "$codename" ]; then
        echo "debian-png-sources.sh: cannot tell which Debian mirror this machine uses" >&2
        exit 1
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "debian-png-sources.sh: apt has no deb-src entry; as root, add one for $mirror $codename" >&2
        exit 1
    fi
    printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$mirror" "$codename" "$codename" >"$sources_entry"
    apt-get update -q
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -q zlib libpng1.6 >/dev/null)
mkdir -p "$dest"
rm -rf "$dest/zlib" "$dest/libpng"
mv "$work"/zlib-*/ "$dest/zlib"
mv "$work"/libpng1.6-*/ "$dest/libpng"

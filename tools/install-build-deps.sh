#!/usr/bin/env bash
# Installs what debian/control's Build-Depends names and is missing. As root it runs apt-get;
# otherwise it says what is missing and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
dpkg-checkbuilddeps >/dev/null 2>&1 && exit 0
if [ "$(id -u)" -eq 0 ]; then
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q ./
else
    dpkg-checkbuilddeps || true
    echo "Install them with: sudo apt-get build-dep ./" >&2
    exit 1
fi

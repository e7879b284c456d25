#!/usr/bin/env bash
# --version, the newest entry of NEWS, the Debian changelog, the metainfo's newest release and the
# manual page name the same version.
#   tools/check-version.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$1
source_dir=$2
news=$(sed -n 's/^Quinzelot \([0-9][0-9.]*\) .*/\1/p' "$source_dir/NEWS" | head -n 1)
program_says=$("$program" --version)
debian=$(sed -n '1s/^quinzelot (\([0-9.]*\)).*/\1/p' "$source_dir/debian/changelog")
metainfo=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' \
    "$source_dir/data/org.quinzelot.Quinzelot.metainfo.xml" | head -n 1)
man_page=$(sed -n 's/^\.TH .* "Quinzelot \([0-9.]*\)".*/\1/p' "$source_dir/data/quinzelot.6")
status=0
[ -n "$news" ] || { echo "NEWS names no version" >&2; exit 1; }
[ "$program_says" = "quinzelot $news" ] ||
    { echo "--version says '$program_says'; NEWS says $news" >&2; status=1; }
[ "$debian" = "$news" ] || { echo "debian/changelog says '$debian'; NEWS says $news" >&2; status=1; }
[ "$metainfo" = "$news" ] || { echo "the metainfo says '$metainfo'; NEWS says $news" >&2; status=1; }
[ "$man_page" = "$news" ] || { echo "the manual page says '$man_page'; NEWS says $news" >&2; status=1; }
exit $status

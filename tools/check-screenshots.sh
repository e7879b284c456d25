#!/usr/bin/env bash
# The committed screenshots of the metainfo are what the program makes of their script now.
#   tools/check-screenshots.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$1
source_dir=$2
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
python3 "$source_dir/tools/make_screenshots.py" "$program" "$fresh"
status=0
for picture in "$fresh"/*.png; do
    name=$(basename "$picture")
    if ! cmp "$picture" "$source_dir/data/screenshots/$name"; then
        status=1
    fi
done
if [ $status -ne 0 ]; then
    echo "run: tools/make_screenshots.py build/quinzelot data/screenshots" >&2
fi
exit $status

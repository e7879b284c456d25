#!/usr/bin/env bash
# The committed icons and the window's icon pixels are what tools/gen_icons.py draws now.
#   tools/check-icons.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
python3 "$source_dir/tools/gen_icons.py" "$fresh"
status=0
diff -r "$fresh/data/icons" "$source_dir/data/icons" || status=1
diff "$fresh/platform/sdl/window_icon_pixels.cpp" \
    "$source_dir/platform/sdl/window_icon_pixels.cpp" || status=1
if [ $status -ne 0 ]; then
    echo "the icons differ from tools/gen_icons.py's; run: tools/gen_icons.py ." >&2
fi
exit $status

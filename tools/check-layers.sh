#!/usr/bin/env bash
# Fails when a file includes a header of a layer it may not see. Calls go one way:
# game -> services -> the platform seam; each host sees the seam, the host library and its own
# folder (and PNG files where it writes pictures); clips see the seam and the host library;
# the window's test hooks see the window; app/, tests/, bench/, fuzz/ and soak/ see all.
# Usage: check-layers.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

# The folders each layer may include from, by the layer's folder.
allowed_of() {
    case $1 in
        game) echo "game services platform/seam" ;;
        services) echo "services platform/seam" ;;
        platform/seam) echo "platform/seam" ;;
        platform/host) echo "platform/seam platform/host" ;;
        platform/png) echo "platform/seam platform/host platform/png" ;;
        platform/headless) echo "platform/seam platform/host platform/png platform/headless" ;;
        platform/sdl) echo "platform/seam platform/host platform/png platform/sdl" ;;
        platform/sdl/testing) echo "platform/seam platform/host platform/sdl platform/sdl/testing" ;;
        platform/web) echo "platform/seam platform/host platform/web" ;;
        platform/video) echo "platform/seam platform/host platform/video" ;;
        *) return 1 ;;
    esac
}
# System headers that only one layer may see.
system_header_owner() {
    case $1 in
        SDL*) echo "platform/sdl" ;;
        png.h) echo "platform/png" ;;
        emscripten*) echo "platform/web" ;;
        libav* | libsw*) echo "platform/video" ;;
        *) echo "" ;;
    esac
}

status=0
layers="game services platform/seam platform/host platform/png platform/headless platform/sdl
        platform/sdl/testing platform/web
        platform/video"
for layer in $layers; do
    [ -d "$layer" ] || continue
    allowed=$(allowed_of "$layer")
    while IFS= read -r -d '' file; do
        line_number=0
        while IFS= read -r line; do
            line_number=$((line_number + 1))
            if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
                header=${BASH_REMATCH[1]}
                folder=${header%/*}
                [ "$folder" != "$header" ] || continue
                ok=0
                for permitted in $allowed; do
                    [ "$folder" = "$permitted" ] && ok=1
                done
                if [ $ok -eq 0 ]; then
                    echo "$file:$line_number: $layer may not include \"$header\""
                    status=1
                fi
            elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
                owner=$(system_header_owner "${BASH_REMATCH[1]}")
                if [ -n "$owner" ] && [ "$owner" != "$layer" ] && [[ $layer != "$owner"/* ]]; then
                    echo "$file:$line_number: only $owner may include <${BASH_REMATCH[1]}>"
                    status=1
                fi
            fi
        done <"$file"
    done < <(find "$layer" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
done
exit $status

#!/usr/bin/env bash
# Fails on a use of a standard library feature that the browser build's compiler (Debian's
# emscripten and its libc++) lacks, in the code that build compiles. The browser build itself is
# the final word; this says so in a second, before anyone waits for it.
# Usage: check-portable.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"
folders="game services platform/seam platform/host platform/headless platform/web app"
missing='std::ranges::[a-z_]+[[:space:]]*\(|std::bit_cast|std::jthread|std::source_location|std::format[[:space:]]*\(|mallinfo2'
status=0
for folder in $folders; do
    [ -d "$folder" ] || continue
    if grep -n -E "$missing" -r --include='*.h' --include='*.cpp' "$folder"; then
        status=1
    fi
done
[ $status -eq 0 ] || echo "the browser build's C++ library lacks these; use the classic algorithms (std::fill, std::copy, ...) or wrap the feature in one place" >&2
exit $status

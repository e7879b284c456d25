#!/usr/bin/env bash
# Checks a program built without the window (-DQUINZELOT_WITH_SDL=OFF): it links no SDL, plays a
# scenario headless as the full build does, and asked for the window says in one line that it
# has none, with a non-zero status.
# Usage: check-headless-only.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
scenario=$(dirname "$(realpath "$0")")/../tests/scenarios/title_screen
fail() {
    echo "$program: $1" >&2
    exit 1
}

if ldd "$program" | grep -q 'libSDL2'; then
    fail "links SDL"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$scenario/script" "$work/script"
(cd "$work" && "$program" --headless script) || fail "cannot play headless"
cmp -s "$work/title.txt" "$scenario/expected/title.txt" || fail "plays headless otherwise"

status=0
message=$("$program" 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "asked for the window, it ended with status 0"
[ "$(wc -l <<<"$message")" -eq 1 ] && [[ $message == *"has no window"* ]] ||
    fail "asked for the window, it said: $message"
echo "$program: plays headless; asked for the window it says: $message (status $status)"

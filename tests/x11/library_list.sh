#!/usr/bin/env bash
# The window remembers the libraries it loaded, for the next start to read ahead: under a real
# X server the first start writes the list, a start that finds the same list leaves it, and a
# list that is wrong (junk lines, missing files, a folder, a pipe) neither stops nor slows the
# start and is written anew.
#
#   library_list.sh PROGRAM
#
# No timing is asserted: each wait polls for what it waits for, for up to a minute.
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$(realpath "$0")")/x_session.sh"

list="$XDG_CACHE_HOME/quinzelot/window-libraries"
end_game() {
    kill -TERM "$game"
    wait "$game" || fail "the game ended with status $?"
}
names_the_window() {
    grep -q '/libSDL2[^/]*\.so' "$list" || fail "the list names no SDL: $(cat "$list")"
    grep -qx "$(dirname "$program")/quinzelot-window.so" "$list" ||
        fail "the list names no window module: $(cat "$list")"
    while read -r library; do
        [ -f "$library" ] || fail "the list names $library, which is no file"
    done <"$list"
}

start_game --scale 1
names_the_window
end_game
written=$(stat -c %i "$list")

start_game --scale 1
end_game
[ "$(stat -c %i "$list")" = "$written" ] || fail "a start rewrote a list that was right"

mkfifo "$work/pipe"
printf 'junk\n/nowhere/libgone.so.1\n%s\n%s\n\n' "$work/pipe" "$work" >"$list"
start_game --scale 1
names_the_window
end_game
! grep -q 'gone\|junk\|pipe' "$list" || fail "the wrong list was kept: $(cat "$list")"
echo "The list of the window's libraries was written, kept while right, and mended."

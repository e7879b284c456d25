#!/usr/bin/env bash
# The window's display taken away while a game is recorded: the window destroyed from outside
# (as `xdotool windowclose` does) and the X server killed, each on a server of its own. Each
# time the program must say so in its own one line (no block of Xlib's), end with status 1 and
# leave a recording that ends with the wait to the moment the game ended.
# Usage: display_faults.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
# shellcheck source=x_session.sh
. "$(dirname "$(realpath "$0")")/x_session.sh"
failed=0

# $1: the fault (close or kill), $2: the line expected; on the session started last. The
# game's stderr goes to game.log, which `fail` shows.
try() {
    local fault=$1 expected=$2
    # After a lost display SDL is left open on purpose (its closing calls would wait forever),
    # so what SDL holds is still held at exit: not a leak of ours.
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy \
        "$program" --record "$work/$fault.rec" >/dev/null 2>"$work/game.log" &
    game=$!
    pids+=("$game")
    # The recording is made when the game starts, after its window is up and mapped (SDL waits
    # for a window it makes to be mapped, and one destroyed before would keep it waiting).
    window=""
    wait_for "$patience" "the game's window" game_window_shows
    xdotool mousemove --window "$window" 40 40 >/dev/null 2>&1 || true
    sleep 0.5
    if [ "$fault" = close ]; then
        xdotool windowclose "$window"
    else
        kill "$x_server"
    fi
    local status=0
    wait "$game" || status=$?
    if [ "$status" != 1 ] || [ "$(cat "$work/game.log")" != "$expected" ]; then
        echo "$fault: status $status, stderr:"; cat "$work/game.log"; failed=1
    fi
    if ! tail -1 "$work/$fault.rec" | grep -q '^wait [0-9]*clk$'; then
        echo "$fault: the recording does not end with the wait to the end:"; cat "$work/$fault.rec"
        failed=1
    fi
}
game_window_shows() {
    kill -0 "$game" 2>/dev/null || fail "the game ended before its window showed"
    grep -q '^clock' "$work/$fault.rec" 2>/dev/null || return 1
    window=$(xdotool search --onlyvisible --name '^Quinzelot$' 2>/dev/null | head -1) || true
    [ -n "$window" ]
}

try close "quinzelot: the game ended: the window was destroyed from outside"
start_x_session
try kill "quinzelot: the game ended: the connection to the X server was lost"
exit $failed

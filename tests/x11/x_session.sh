# A display of our own with a window manager, for the tests that drive the real window under X.
# Sourced by them; it skips the test (status 77) where the tools are not installed
# (needs_x11_tools.sh). It sets DISPLAY and `work` (a fresh folder, removed at exit, with
# game.log for the game's output), and gives `fail MESSAGE` and `wait_for SECONDS WHAT
# CONDITION...`; background processes put into `pids` are ended at exit. `start_x_session`
# starts another server with its window manager and sets DISPLAY and `x_server` to it, for a
# test that takes its server away. `start_game ARGUMENTS` starts `program` (the script's to set)
# and waits for its window (`game`, `window`); `focus_game` waits for the window to have the
# focus.
# shellcheck source=needs_x11_tools.sh
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/needs_x11_tools.sh"

# A sanitizer build: the leaks of the system's own libraries in a real X session are not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$(realpath "${BASH_SOURCE[0]}")")/leaks.supp"

work=$(mktemp -d)
# The window's caches (the compose table, the list of its libraries) in a folder of the test's.
export XDG_CACHE_HOME="$work/cache"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "$1" >&2
    if [ -f "$work/game.log" ]; then
        cat "$work/game.log" >&2
    fi
    exit 1
}

# How long a wait goes on before it gives up: only a broken build takes this long, however
# loaded the machine.
patience=180

# Polls `condition` every 0.1 s for up to `seconds`; fails with `what` after that.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    for ((tries = 0; tries < seconds * 10; tries++)); do
        if "$@"; then
            return 0
        fi
        sleep 0.1
    done
    fail "gave up after ${seconds} s waiting for $what"
}

# A display of our own: Xvfb picks a free number and writes it once it takes clients. Without
# -noreset it would start over each time its last client left, and a window manager that came
# in just then would find no server.
start_x_session() {
    local display_file
    display_file=$(mktemp "$work/display.XXXXXX")
    Xvfb -displayfd 3 -noreset -screen 0 "${X_SCREEN_SIZE:-1024x768}x24" -nolisten tcp \
        3>"$display_file" 2>"$work/xvfb.log" &
    x_server=$!
    pids+=("$x_server")
    wait_for "$patience" "the X server" test -s "$display_file"
    export DISPLAY=":$(cat "$display_file")"
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    window_manager=$!
    pids+=("$window_manager")
    # The window manager must be in charge before the window maps, or the map it missed is
    # never answered; its own window shows that it is.
    wait_for "$patience" "the window manager" window_manager_runs
}
window_manager_runs() {
    kill -0 "$window_manager" 2>/dev/null || fail "openbox ended: $(cat "$work/openbox.log")"
    xdotool search --class Openbox >/dev/null 2>&1
}
start_x_session

game=
window=
find_window() {
    kill -0 "$game" 2>/dev/null || fail "the game ended before its window showed"
    window=$(xdotool search --onlyvisible --pid "$game" --name '^Quinzelot$' 2>/dev/null |
        head -n 1)
    [ -n "$window" ]
}
start_game() {
    SDL_AUDIODRIVER=dummy "$program" "$@" >>"$work/game.log" 2>&1 &
    game=$!
    pids+=("$game")
    wait_for "$patience" "the game's window" find_window
}
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]; }
activate() { xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true; is_active; }
focus_game() { wait_for "$patience" "the window manager to give the window the focus" activate; }

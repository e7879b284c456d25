#!/usr/bin/env bash
# The window's CPU as a player leaves it: the game runs in a real window under Xvfb with openbox
# (software renderer, SDL's dummy audio driver) and is brought to each state in turn, where its
# process is watched for SECONDS. Prints, per state and run, the whole process's share of one
# core, and per thread its share and its wake-ups a second (voluntary and forced context
# switches), with the load average at the end; and the X server's share over the same time,
# which the window's drawing costs outside the process.
#
#   window_cpu.sh PROGRAM [SECONDS [RUNS [STATE...]]]
#
# States: prompt (the difficulty prompt), title (waiting for the start click), still (a round,
# the pointer still), moving (a round, the pointer moved by XTest at about 250 Hz), capturing (as
# moving, with a clip captured by Ctrl+F8 meanwhile: its cost is the difference), bare (an SDL
# window that only takes its events 60 times a second, with the dummy audio device open: what
# SDL and the X server cost here on their own; the benchmark program beside PROGRAM, in
# bench/quinzelot_bench, runs it).
set -euo pipefail
program=$(realpath "$1")
seconds=${2:-20}
runs=${3:-3}
shift $(($# < 3 ? $# : 3))
states=("$@")
[ ${#states[@]} -gt 0 ] || states=(prompt title still moving)
# shellcheck source=../tests/x11/x_session.sh
X_SCREEN_SIZE=1280x1024 . "$(dirname "$(realpath "$0")")/../tests/x11/x_session.sh"
cd "$work"

ticks_per_second=$(getconf CLK_TCK)

# utime + stime of the whole process (threads that ended included), in clock ticks.
process_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# One line per thread: id, name, nanoseconds on a CPU, context switches.
thread_counts() {
    local task
    for task in /proc/"$1"/task/*; do
        printf '%s %s %s %s\n' "${task##*/}" "$(tr ' ' _ <"$task/comm")" \
            "$(cut -d' ' -f1 "$task/schedstat")" \
            "$(awk '/ctxt_switches/ { n += $2 } END { print n }' "$task/status")"
    done
}

# Watches `pid` for `seconds` and prints the figures of `label`.
watch_process() {
    local pid=$1 label=$2 before_ticks after_ticks server_before server_after
    thread_counts "$pid" >before
    before_ticks=$(process_ticks "$pid")
    server_before=$(process_ticks "$x_server")
    sleep "$seconds"
    after_ticks=$(process_ticks "$pid")
    server_after=$(process_ticks "$x_server")
    thread_counts "$pid" >after
    awk -v label="$label" -v seconds="$seconds" -v load="$(cut -d' ' -f1 /proc/loadavg)" \
        -v whole="$((after_ticks - before_ticks))" -v hz="$ticks_per_second" \
        -v server="$((server_after - server_before))" '
        NR == FNR { ns[$1] = $3; switches[$1] = $4; next }
        ($1 in ns) {
            line = line sprintf("  %s %.2f %% %d/s", $2, ($3 - ns[$1]) / seconds / 1e7,
                                ($4 - switches[$1]) / seconds)
        }
        END {
            printf "%-8s load %5.1f  whole process %.2f %%  |%s  | Xvfb %.2f %%\n", label, load,
                   whole / hz / seconds * 100, line, server / hz / seconds * 100
        }' before after
}

window=
find_window() {
    kill -0 "$game" 2>/dev/null || fail "the program ended before its window showed"
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$window" ]
}

# Starts the program and waits until its window has the focus.
start() {
    XDG_VIDEOS_DIR=$work SDL_AUDIODRIVER=dummy "$program" --scale 3 >game.log 2>&1 &
    game=$!
    pids+=("$game")
    wait_for "$patience" "the window" find_window '^Quinzelot$'
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    xdotool mousemove --window "$window" 480 360
    sleep 1
}

stop() {
    kill -TERM "$game"
    wait "$game" || true
}

# About 250 moves a second to and fro across the game's picture for `seconds`, in one xdotool.
move_pointer() {
    local moves=$((seconds * 250)) args=() i
    for ((i = 0; i < moves; i++)); do
        args+=(mousemove --window "$window" $((300 + (i % 64) * 6)) 400 sleep 0.004)
    done
    xdotool "${args[@]}" &
}

for ((run = 1; run <= runs; run++)); do
    for state in "${states[@]}"; do
        case $state in
            bare)
                QUINZELOT_BARE_SECONDS=$((seconds + 3)) SDL_AUDIODRIVER=dummy \
                    "$(dirname "$program")/bench/quinzelot_bench" \
                    --benchmark_filter=BM_BareSdlWindow >game.log 2>&1 &
                game=$!
                pids+=("$game")
                wait_for "$patience" "the bare window" find_window '^bare$'
                sleep 1
                watch_process "$game" bare
                wait "$game" || true
                continue
                ;;
            prompt)
                start
                watch_process "$game" prompt
                ;;
            title)
                start
                xdotool type 1
                xdotool key Return
                sleep 1
                watch_process "$game" title
                ;;
            still | moving | capturing)
                start
                xdotool type 1
                xdotool key Return
                sleep 1
                xdotool mousemove --window "$window" 320 470 click 1
                sleep 2 # the targets take about 0.7 s to place
                if [ "$state" = capturing ]; then
                    xdotool key ctrl+F8
                    sleep 1
                fi
                if [ "$state" != still ]; then
                    move_pointer
                    mover=$!
                fi
                watch_process "$game" "$state"
                if [ "$state" != still ]; then
                    wait "$mover" || true
                fi
                ;;
            *) fail "unknown state: $state" ;;
        esac
        stop
    done
done

#!/usr/bin/env bash
# Runs every fuzz target of BUILD_DIR over its committed seeds in fuzz/corpus/NAME/.
#
# With SECONDS, each target runs that long from a random seed, exploring anew every time.
# With --smoke SEED, each runs the number of inputs fuzz/smoke-runs gives it (about 15 s of a
# desktop core each) from the random seed SEED, without re-reading its corpus on a timer and with
# address randomisation off where the host allows: a build run again from the same place tries the
# same inputs (libFuzzer also takes values from compared addresses, which move with the build's
# path and the environment), so that a failure in CI comes from a change of the code, not luck.
#
# New inputs and crash files go to a fresh temporary directory, never into the repository; after
# a crash that directory is kept and named, so the input can become a test.
# Usage: fuzz/run-fuzzers.sh BUILD_DIR SECONDS
#        fuzz/run-fuzzers.sh BUILD_DIR --smoke SEED
set -euo pipefail
usage() {
    echo "usage: $0 BUILD_DIR SECONDS | $0 BUILD_DIR --smoke SEED" >&2
    exit 2
}
is_count() { [[ $1 =~ ^[0-9]+$ ]]; }
smoke_runs_file=fuzz/smoke-runs
seed=
seconds=
if [ $# -eq 2 ] && is_count "$2"; then
    seconds=$2
elif [ $# -eq 3 ] && [ "$2" = --smoke ] && is_count "$3"; then
    seed=$3
else
    usage
fi
build_dir=$1
cd "$(dirname "$0")/.."
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
launch=()
if [ -n "$seed" ] && setarch "$(uname -m)" -R true 2>/dev/null; then
    launch=(setarch "$(uname -m)" -R)
fi

# The smoke run's number of inputs for target $1, from fuzz/smoke-runs.
smoke_runs() {
    local runs
    runs=$(awk -v name="$1" '$1 == name { print $2 }' "$smoke_runs_file")
    if ! is_count "$runs"; then
        echo "$smoke_runs_file: no number of runs for $1" >&2
        exit 1
    fi
    echo "$runs"
}

failed=()
for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    target="$build_dir/fuzz/$name"
    if [ ! -x "$target" ]; then
        echo "$name: no fuzz target at $target (build with QUINZELOT_FUZZ=ON)" >&2
        exit 1
    fi
    if [ -n "$seed" ]; then
        runs=$(smoke_runs "$name")
        budget=(-runs="$runs" -seed="$seed" -reload=0)
        describe="for $runs runs from seed $seed"
    else
        budget=(-max_total_time="$seconds")
        describe="for ${seconds}s"
    fi
    work=$(mktemp -d "${TMPDIR:-/tmp}/quinzelot-$name.XXXXXX")
    mkdir -p "$work/corpus" "$work/crashes"
    options=("${budget[@]}" -timeout=10 -print_final_stats=1
             -artifact_prefix="$work/crashes/")
    if [ -f "fuzz/$name.dict" ]; then
        options+=(-dict="fuzz/$name.dict")
    fi
    echo "== $name $describe"
    started=$SECONDS
    if "${launch[@]}" "$target" "${options[@]}" "$work/corpus" "fuzz/corpus/$name" >"$work/log" 2>&1; then
        executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
        # The corpus libFuzzer ends with: the distinct inputs that each add coverage.
        corpus=$(sed -n 's/.*DONE.* corp: \([0-9]*\)\/.*/\1/p' "$work/log" | tail -n 1)
        echo "$name: $executions executions in $((SECONDS - started)) s," \
             "corpus of $corpus distinct inputs, no crash"
        rm -rf "$work"
    else
        tail -n 40 "$work/log" >&2
        echo "$name: FAILED; log, new inputs and crash files kept in $work" >&2
        failed+=("$name")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz targets that failed: ${failed[*]}" >&2
    exit 1
fi

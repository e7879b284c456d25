#!/usr/bin/env bash
# Runs every fuzz target of BUILD_DIR over its committed seeds in fuzz/corpus/NAME/, either for
# SECONDS each from a random seed, exploring anew every time, or for RUNS inputs each from the
# random seed SEED with address randomisation off where the host allows: then every run tries the
# same inputs, but for the few the fuzzer derives from compared heap addresses, and a failure
# comes from a change of the code, not from luck. New inputs and crash files go to a fresh temporary directory, never into the
# repository; after a crash that directory is kept and named, so the input can become a test.
# Usage: fuzz/run-fuzzers.sh BUILD_DIR SECONDS
#        fuzz/run-fuzzers.sh BUILD_DIR --runs RUNS --seed SEED
set -euo pipefail
usage() {
    echo "usage: $0 BUILD_DIR SECONDS | $0 BUILD_DIR --runs RUNS --seed SEED" >&2
    exit 2
}
is_count() { [[ $1 =~ ^[0-9]+$ ]]; }
launch=()
if [ $# -eq 2 ] && is_count "$2"; then
    budget=(-max_total_time="$2")
    describe="for ${2}s"
elif [ $# -eq 5 ] && [ "$2" = --runs ] && is_count "$3" && [ "$4" = --seed ] && is_count "$5"; then
    budget=(-runs="$3" -seed="$5")
    describe="for $3 runs from seed $5"
    if setarch "$(uname -m)" -R true 2>/dev/null; then
        launch=(setarch "$(uname -m)" -R)
    fi
else
    usage
fi
build_dir=$1
cd "$(dirname "$0")/.."
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

failed=()
for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    target="$build_dir/fuzz/$name"
    if [ ! -x "$target" ]; then
        echo "$name: no fuzz target at $target (build with QUINZELOT_FUZZ=ON)" >&2
        exit 1
    fi
    work=$(mktemp -d "${TMPDIR:-/tmp}/quinzelot-$name.XXXXXX")
    mkdir -p "$work/corpus" "$work/crashes"
    options=("${budget[@]}" -timeout=10 -print_final_stats=1
             -artifact_prefix="$work/crashes/")
    if [ -f "fuzz/$name.dict" ]; then
        options+=(-dict="fuzz/$name.dict")
    fi
    echo "== $name $describe"
    if "${launch[@]}" "$target" "${options[@]}" "$work/corpus" "fuzz/corpus/$name" >"$work/log" 2>&1; then
        executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
        # The corpus libFuzzer ends with: the distinct inputs that each add coverage.
        corpus=$(sed -n 's/.*DONE.* corp: \([0-9]*\)\/.*/\1/p' "$work/log" | tail -n 1)
        echo "$name: $executions executions, corpus of $corpus distinct inputs, no crash"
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

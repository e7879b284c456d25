#!/usr/bin/env bash
# Runs every fuzz target of BUILD_DIR for SECONDS each over its committed seeds in
# fuzz/corpus/NAME/. New inputs and crash files go to a fresh temporary directory, never into the
# repository; after a crash that directory is kept and named, so the input can become a test.
# Usage: fuzz/run-fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR SECONDS" >&2
    exit 2
fi
build_dir=$1
seconds=$2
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
    options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
             -artifact_prefix="$work/crashes/")
    if [ -f "fuzz/$name.dict" ]; then
        options+=(-dict="fuzz/$name.dict")
    fi
    echo "== $name for ${seconds}s"
    if "$target" "${options[@]}" "$work/corpus" "fuzz/corpus/$name" >"$work/log" 2>&1; then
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

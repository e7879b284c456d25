#!/usr/bin/env bash
# Fails when the program holds any of the window's test hooks (platform/sdl/testing), which only
# the tests and the benchmarks may link.
# Usage: check-no-test-hooks.sh PROGRAM
set -euo pipefail
program=$1
symbols=$(nm -C "$program")
# A program without its symbols would pass whatever it held.
if ! grep -q 'run_quinzelot' <<<"$symbols"; then
    echo "$program: no symbols to look at (stripped?)"
    exit 1
fi
if hooks=$(grep -E 'sdl_testing::' <<<"$symbols"); then
    echo "$program holds test hooks:"
    echo "$hooks"
    exit 1
fi

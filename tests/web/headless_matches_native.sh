#!/usr/bin/env bash
# Runs every scenario of tests/scenarios with the native program and with the emcc build under
# Node, each in a fresh folder, and fails unless both leave the same files byte for byte, with
# the same exit status, standard output and standard error.
# Usage: headless_matches_native.sh NATIVE_PROGRAM WEB_PROGRAM_JS SCENARIOS_DIR
set -uo pipefail
native=$(realpath "$1")
web=$(realpath "$2")
scenarios=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs one scenario in DIR with the program given as the remaining arguments.
run_in() {
    local scenario=$1 dir=$2
    shift 2
    mkdir -p "$dir"
    cp "$scenario/script" "$dir/script"
    local arguments=(--headless script)
    if [ -f "$scenario/args" ]; then
        while IFS= read -r line; do
            [ -n "$line" ] && arguments+=("$line")
        done <"$scenario/args"
    fi
    (cd "$dir" && "$@" "${arguments[@]}" >.stdout 2>.stderr </dev/null; echo $? >.status)
}

passed=0
failed=0
for scenario in "$scenarios"/*/; do
    name=$(basename "$scenario")
    run_in "$scenario" "$work/$name/native" "$native"
    run_in "$scenario" "$work/$name/web" node --no-experimental-fetch "$web"
    if difference=$(diff -r "$work/$name/native" "$work/$name/web" 2>&1); then
        echo "PASS $name ($(ls -A "$work/$name/native" | wc -l) files)"
        passed=$((passed + 1))
    else
        echo "FAIL $name"
        echo "$difference" | head -20 | sed 's/^/    /'
        failed=$((failed + 1))
    fi
done
echo "headless: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]

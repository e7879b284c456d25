#!/usr/bin/env python3
"""Which source lines and branches of the project each fuzz target's corpus reaches.

Runs every input of fuzz/corpus/NAME/ once through BUILD_DIR/fuzz/NAME, a target built with
clang's source-based coverage (make fuzz-coverage builds one), and prints, for each file of the
project that the corpus enters, its line and branch coverage, then each function never called,
each stretch of code never run in a function that was, and each condition that never went one of
its two ways. When a long fuzzing run adds no edges, this tells a corpus that already reaches all
it can from one that is stuck.

Usage: fuzz/coverage.py BUILD_DIR [NAME...]   (every target in fuzz/ by default)
"""

import json
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
# Only the project's own code is reported: not the targets' decoding and checks, nor the
# standard library.
REPORTED_FOLDERS = ("game/", "services/", "platform/")
# Region kinds of llvm-cov's export: 0 is plain code (the others are macro expansions, skipped
# code and gaps, which have no code of their own).
CODE_REGION = 0


def llvm_tool(name):
    """llvm-cov or llvm-profdata of the same version as the clang that built the target."""
    version = subprocess.run(["clang++", "-dumpversion"], capture_output=True, text=True,
                             check=True).stdout.split(".")[0]
    return f"{name}-{version}"


def exported_coverage(target, corpus, work):
    raw = work / "corpus.profraw"
    data = work / "corpus.profdata"
    environment = dict(os.environ, LLVM_PROFILE_FILE=str(raw),
                       ASAN_OPTIONS="halt_on_error=1:detect_leaks=0")
    run = subprocess.run([str(target), "-runs=0", str(corpus)], env=environment,
                         capture_output=True, text=True)
    if run.returncode != 0 or not raw.exists():
        sys.exit(f"{target}: the corpus run failed:\n{run.stderr[-2000:]}")
    subprocess.run([llvm_tool("llvm-profdata"), "merge", "-o", str(data), str(raw)], check=True)
    export = subprocess.run([llvm_tool("llvm-cov"), "export", "-format=text",
                             f"-instr-profile={data}", str(target)],
                            capture_output=True, text=True, check=True)
    return json.loads(export.stdout)["data"][0]


def project_path(filename):
    try:
        relative = pathlib.Path(filename).resolve().relative_to(ROOT).as_posix()
    except ValueError:
        return None
    return relative if relative.startswith(REPORTED_FOLDERS) else None


def demangled(names):
    result = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True,
                            check=True)
    return result.stdout.splitlines()


def gaps(functions):
    """(file, line, what) for each function, code region and branch side the corpus missed."""
    found = set()
    uncalled = []
    for function in functions:
        files = [project_path(name) for name in function["filenames"]]
        if function["count"] == 0:
            first = function["regions"][0]
            if files[first[5]]:
                uncalled.append((files[first[5]], first[0], function["name"]))
            continue
        for line, column, _, _, count, file_id, _, kind in function["regions"]:
            if count == 0 and kind == CODE_REGION and files[file_id]:
                found.add((files[file_id], line, f"column {column}: never run"))
        for line, column, _, _, taken, not_taken, file_id, _, _ in function["branches"]:
            if files[file_id] and (taken == 0) != (not_taken == 0):
                way = "true" if taken == 0 else "false"
                found.add((files[file_id], line, f"column {column}: condition never {way}"))
    for (path, line, _), name in zip(uncalled, demangled([name for *_, name in uncalled])):
        found.add((path, line, f"never called: {name}"))
    return sorted(found)


def report(build_dir, name):
    target = build_dir / "fuzz" / name
    corpus = ROOT / "fuzz" / "corpus" / name
    with tempfile.TemporaryDirectory(prefix=f"quinzelot-{name}-coverage.") as work:
        data = exported_coverage(target, corpus, pathlib.Path(work))
    print(f"== {name} over {len(list(corpus.iterdir()))} inputs of fuzz/corpus/{name}")
    missed = gaps(data["functions"])
    for entry in sorted(data["files"], key=lambda entry: entry["filename"]):
        path = project_path(entry["filename"])
        summary = entry["summary"]
        if not path or summary["functions"]["covered"] == 0:
            continue
        lines, branches = summary["lines"], summary["branches"]
        print(f"{path}: lines {lines['covered']}/{lines['count']}"
              f" ({lines['percent']:.1f}%), branches {branches['covered']}/{branches['count']}")
        for gap_path, line, what in missed:
            if gap_path == path:
                print(f"  {path}:{line}: {what}")


def main():
    if len(sys.argv) < 2:
        sys.exit(f"usage: {sys.argv[0]} BUILD_DIR [NAME...]")
    build_dir = pathlib.Path(sys.argv[1]).resolve()
    names = sys.argv[2:] or sorted(path.stem for path in (ROOT / "fuzz").glob("*_fuzz.cpp"))
    for name in names:
        report(build_dir, name)


if __name__ == "__main__":
    main()

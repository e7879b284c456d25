#!/usr/bin/env bash
# The manual page names the options that --help names, no more and no fewer, and groff and man
# format it without a warning.
#   tools/check-man-page.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$1
page=$2/data/quinzelot.6
help_options=$("$program" --help | grep -oE '^ +-[^ ]+(, +-[^ ]+)*' | grep -oE -- '-[-a-zA-Z0-9]+' |
    sort -u)
# The tags of the paragraphs in OPTIONS: the line after each .TP up to the next section.
page_options=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" | sed -n '/^\.TP/{n;p}' |
    sed 's/\\-/-/g' | grep -oE -- '(^| )-[-a-zA-Z0-9]+' | tr -d ' ' | sort -u)
status=0
if [ "$help_options" != "$page_options" ]; then
    echo "the options of --help (<) and of $page (>) differ:" >&2
    diff <(echo "$help_options") <(echo "$page_options") >&2 || true
    status=1
fi
warnings=$( { groff -ww -z -man "$page" 2>&1; MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null; } )
if [ -n "$warnings" ]; then
    echo "$page: formatting warnings:" >&2
    echo "$warnings" >&2
    status=1
fi
exit $status

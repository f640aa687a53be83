#!/bin/bash
# The installed program carries no test driver: no symbol that an
# automation library defines is defined in the program's binary.
# Usage: no_automation_in_program.sh PROGRAM AUTOMATION_LIBRARY...
set -euo pipefail
program=$1
shift
defined=$(nm --defined-only "$program" | awk 'NF == 3 { print $3 }' | sort -u)
for library in "$@"; do
    # Strong definitions only (code and data); inline and template code
    # (weak) is shared with everything that uses the same headers.
    driver=$(nm --defined-only -g "$library" | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' |
             sort -u)
    if [ -z "$driver" ]; then
        echo "no symbols found in $library" >&2
        exit 1
    fi
    found=$(comm -12 <(echo "$defined") <(echo "$driver") || true)
    if [ -n "$found" ]; then
        echo "$(basename "$program") defines symbols of $(basename "$library"):" >&2
        echo "$found" | c++filt | head -20 >&2
        exit 1
    fi
    echo "$(echo "$driver" | wc -l) symbols of $(basename "$library"), none in $(basename "$program")"
done

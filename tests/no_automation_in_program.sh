#!/bin/bash
# The installed program carries no test driver: no symbol that the
# automation library defines is defined in the program's binary.
# Usage: no_automation_in_program.sh PROGRAM AUTOMATION_LIBRARY
set -euo pipefail
program=$1
library=$2
# Strong definitions only (code and data); inline and template code (weak)
# is shared with everything that uses the same headers.
driver=$(nm --defined-only -g "$library" | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' | sort -u)
if [ -z "$driver" ]; then
    echo "no symbols found in $library" >&2
    exit 1
fi
found=$(nm --defined-only "$program" | awk 'NF == 3 { print $3 }' | sort -u |
        comm -12 - <(echo "$driver") || true)
if [ -n "$found" ]; then
    echo "the program defines symbols of the automation library:" >&2
    echo "$found" | c++filt | head -20 >&2
    exit 1
fi
echo "$(echo "$driver" | wc -l) automation symbols, none in $(basename "$program")"

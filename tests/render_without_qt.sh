#!/bin/bash
# lumvex-render runs on the headless backend: no Qt library is among what
# the dynamic loader maps for it, and a figure run maps none either.
#
#   render_without_qt.sh LUMVEX_RENDER
set -euo pipefail
render=$1
if ldd "$render" | grep -i "libQt"; then
    echo "FAIL: lumvex-render is linked with Qt" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
LD_DEBUG=libs "$render" --png "$work/f.png" temp=3000 menu=302 2>"$work/libs.txt"
if grep -i 'calling init: .*libQt' "$work/libs.txt"; then
    echo "FAIL: a figure run of lumvex-render loaded Qt" >&2
    exit 1
fi
echo "lumvex-render: no Qt library loaded"

#!/usr/bin/env bash
# bench/dialog-cycles.sh [BUILD_DIR]: prints the figures of dialog_cycles for
# the current kestrin (10,000 arm/close cycles) and, for comparison in the
# same run, for the design before closed dialogs were released (built from
# the parent of the commit that added the release; BEFORE_REV overrides;
# 1,000 cycles, since every dialog it opens stays on the server).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-tests}
bench=$build/bench/dialog_cycles
[ -x "$bench" ] || { echo "build first: $bench is missing" >&2; exit 1; }

rev=${BEFORE_REV:-}
if [ -z "$rev" ]; then
    release=$(git -C "$top" log --format=%H --grep='^Dialogs: destroy a closed' | tail -n 1)
    [ -n "$release" ] && rev=$release^
fi
if [ -n "$rev" ]; then
    before=$(mktemp -d)
    trap 'rm -rf "$before"' EXIT
    mkdir -p "$before/src" "$before/bin"
    git -C "$top" show "$rev:src/kestrin.cpp" >"$before/src/kestrin.cpp"
    git -C "$top" show "$rev:src/kestrin.h" >"$before/src/kestrin.h"
    # Named kestrin so that its windows carry the same WM_CLASS instance.
    g++ -std=c++17 -O2 -g -o "$before/bin/kestrin" "$before/src/kestrin.cpp" -lXm -lXt -lX11
    echo "== before: $(git -C "$top" log -1 --format='%h %s' "$rev")"
    "$bench" --cycles "${BEFORE_CYCLES:-1000}" --every 250 --binary "$before/bin/kestrin"
    echo
fi
echo "== now: $(git -C "$top" log -1 --format='%h %s')"
"$bench" --cycles "${CYCLES:-10000}" --every 1000 --binary "$build/kestrin"

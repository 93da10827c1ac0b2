#!/usr/bin/env bash
# check_layers_test.sh TOP: scripts/check-layers passes on the tree's src/,
# and fails, naming the file, on a copy of it with one call up a layer.
set -euo pipefail
top=${1:?usage: check_layers_test.sh TOP}
check=$top/scripts/check-layers
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$check" "$top/src" || { echo "FAIL: the tree's own src/ does not pass"; exit 1; }

failures=0
# A case: the file to change, the line to add to it.
while IFS='|' read -r file line; do
    rm -rf "$tmp/src"
    cp -r "$top/src" "$tmp/src"
    printf '%s\n' "$line" >>"$tmp/src/$file"
    if out=$("$check" "$tmp/src" 2>&1); then
        echo "FAIL: $file with '$line' passes"
        failures=$((failures + 1))
    elif ! grep -q "^check-layers: $file:" <<<"$out"; then
        echo "FAIL: $file with '$line': the message does not name it: $out"
        failures=$((failures + 1))
    else
        echo "ok: $file with '$line': $out"
    fi
done <<'CASES'
fonts/glyphmap.cpp|#include "windows/appdata.h"
fonts/counts.h|#include "toolkit/selection.h"
fonts/xlfd.cpp|#include <Xm/Xm.h>
fonts/fontatoms.cpp|#include <X11/Intrinsic.h>
toolkit/selection.cpp|#include "windows/glyphwindow.h"
windows/fontlist.cpp|#include "windows/application.h"
windows/sample/size.cpp|static void up() { endKestrin(); }
windows/fontlist.cpp|static XtCallbackProc arm = fontButtonArmCallback;
CASES
[ "$failures" -eq 0 ] || exit 1
echo "every case caught"

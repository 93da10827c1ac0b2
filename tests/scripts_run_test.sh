#!/usr/bin/env bash
# scripts_run_test.sh TOP BUILD: runs scripts/run where no X display can be
# opened and checks what it leaves: one line on standard output naming a PNG
# of the main window with the sample dialog beside it, of the size that the
# arguments give the two windows, and no Xvfb or kestrin still running.
#
# "No display at all" is made real, and safe for the displays of others, in
# new network and mount namespaces: abstract sockets are per network
# namespace and a tmpfs hides /tmp/.X11-unix.  Exit 77 (skipped) where that
# is not permitted.
set -euo pipefail
top=${1:?usage: scripts_run_test.sh TOP BUILD}
build=${2:?usage: scripts_run_test.sh TOP BUILD}

isolate=(unshare --net --mount -- sh -c
    'mkdir -p /tmp/.X11-unix && mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && exec "$@"' sh)
if ! "${isolate[@]}" true 2>/dev/null; then
    echo "SKIP: unshare --net --mount is not permitted; without it \":0\" may be a foreign display"
    exit 77
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/kestrin-run-test.XXXXXX")
mark=kestrin-run-test-$$-$RANDOM
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Processes the run left behind: everything started under it carries $mark.
leftovers() {
    local p
    for p in /proc/[0-9]*; do
        { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qx "KESTRIN_RUN_TEST_MARK=$mark" &&
            echo "${p#/proc/}"
    done
    return 0
}
cleanup() {
    local pid
    for pid in $(leftovers); do kill -9 "$pid" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT

# Its own build directory, configured without the tests, so that the run
# builds kestrin only and leaves the tree under test alone.
cmake -S "$top" -B "$build" -DBUILD_TESTING=OFF >/dev/null

mkdir "$tmp/home" "$tmp/tmp"
status=0
env -u DISPLAY -u XENVIRONMENT -u XAPPLRESDIR -u XUSERFILESEARCHPATH \
    HOME="$tmp/home" TMPDIR="$tmp/tmp" XFILESEARCHPATH="$tmp/%N%S" LANG=C \
    KESTRIN_BUILD_DIR="$build" KESTRIN_RUN_TEST_MARK="$mark" \
    timeout 200 "${isolate[@]}" "$top/scripts/run" \
    -geometry 320x200+0+0 -xrm '*fontbox.width: 400' -xrm '*fontbox.height: 150' \
    >"$tmp/out" 2>"$tmp/err" || status=$?

[ "$status" -eq 0 ] || fail "scripts/run ended with status $status"
[ "$(wc -l <"$tmp/out")" -eq 1 ] || fail "standard output is not one line"
png=$(head -n 1 "$tmp/out")
case $png in
"$tmp/tmp/"*.png) ;;
*) fail "\"$png\" is not a PNG path in TMPDIR" ;;
esac
if [ -f "$png" ]; then
    # Main window 320x200 at 0,0; the 400x150 dialog 10 pixels to its right.
    size=$(identify -format '%m %wx%h' "$png")
    [ "$size" = "PNG 730x200" ] || fail "screenshot is \"$size\", not \"PNG 730x200\""
    colours=$(identify -format '%k' "$png")
    [ "$colours" -ge 3 ] || fail "screenshot has $colours colours: nothing drawn"
else
    fail "no file at \"$png\""
fi
# Nothing but the screenshot stays in TMPDIR.
extra=$(find "$tmp/tmp" -mindepth 1 ! -path "$png")
[ -z "$extra" ] || fail "left in TMPDIR: $extra"

sleep 0.2
left=$(leftovers)
if [ -n "$left" ]; then
    fail "still running after scripts/run: $(ps -o pid=,args= -p "$(echo "$left" | paste -sd ,)")"
fi

if [ "$failures" -gt 0 ]; then
    echo "--- standard output"; cat "$tmp/out"
    echo "--- standard error"; tail -n 30 "$tmp/err"
    exit 1
fi
echo "ok: $png ($size)"

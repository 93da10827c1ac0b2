#!/usr/bin/env bash
# fresh_machine_test.sh TOP: the README's commands on a machine that has only
# what scripts/run installs, run as a new user runs them there.
#
# In new mount and network namespaces it hides the files of the packages
# that only the tests and benchmarks need, then, in a fresh clone of TOP:
#   - scripts/run, with no X display to be reached: one line on standard
#     output naming a PNG of the main window with the sample dialog beside
#     it, of the size that the arguments give the two windows; nothing else
#     left in TMPDIR, no tests configured or built, and no Xvfb or kestrin
#     still running afterwards;
#   - the README's install lines, in a second fresh copy: cmake -S . -B build
#     && cmake --build build, cmake --install build (into a DESTDIR), and
#     cpack -G DEB in build/;
#   - the plain configure and build once more with dpkg-dev hidden as well
#     (a compiler and CMake but no build-essential): it builds, without
#     Debian's hardening flags.
# First it checks that the hiding holds: the hidden names are gone, the
# files of the run's packages are all there, a runtime library whose
# development files are hidden still loads, and configuring with the tests
# on fails for want of GoogleTest, as it does on such a machine.
#
# What is hidden: every installed package in the dependency closure
# (Depends, Pre-Depends and Recommends, as apt-get installs them) of the test
# and benchmark packages of scripts/lib.sh and of the GoogleTest, GoogleMock
# and Google Benchmark packages that a developer's machine may have
# preinstalled, less the closure of the run packages and of the packages
# that every Debian system has (Essential, or of priority required or
# important).  Its files go, but for those that a kept package lists too;
# a directory goes when nothing in it is left.  Hiding is an overlay over
# each top directory concerned (/usr, /etc, ...) whose upper layer holds a
# whiteout (a character device 0/0) per hidden name: unlike a bind mount of
# /dev/null over a program, which find_program still finds, or over a
# library's development symlink, which masks the runtime library behind it,
# a whiteout makes the name absent.  "No display at all" is made real, and
# safe for the displays of others, by the network namespace (abstract
# sockets) and a tmpfs over /tmp/.X11-unix.
#
# The fresh clone is of TOP's HEAD with TOP's uncommitted work laid over it:
# tracked files as they are in the working tree (deleted ones deleted) and
# files not yet added unless .gitignore ignores them.  So a developer tests
# what they have, and ignored files (the build directories) never come
# along; in CI the tree is a clean clone, and the two are the same.
#
# It needs root (mount namespaces, overlays).  Where it cannot have them it
# exits 77 (skipped), except under CI (CI set), where that fails.
#
# KEEP_FRESH_MACHINE_TMP=1 keeps its temporary directory (the clones, the
# lists of what was hidden, the logs).  Internal modes: --hide WHITEOUTS
# LAYERS COMMAND... (mounts the overlays, then runs the command) and
# --inside TMP (the checks and commands).
set -euo pipefail

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# ---------------------------------------------------------------------------
# --hide WHITEOUTS LAYERS COMMAND...: an overlay over each top directory that
# a path in WHITEOUTS lies in, with a whiteout for each path; the layers in a
# tmpfs at LAYERS (upper and work directories must not be on an overlay).

if [ "${1:-}" = --hide ]; then
    whiteouts=$2 layers=$3
    shift 3
    mkdir -p "$layers"
    mount -t tmpfs tmpfs "$layers"
    roots=$(cut -d/ -f2 "$whiteouts" | sort -u)
    for root in $roots; do
        # An overlay would hide the mounts below its root.
        if awk -v r="/$root/" 'index($5, r) == 1 {found = 1} END {exit !found}' /proc/self/mountinfo; then
            echo "FAIL: /$root has mounts below it; an overlay over it would hide them" >&2
            exit 1
        fi
        mkdir -p "$layers/$root/upper" "$layers/$root/work"
    done
    # Parent directories first, in one call; then one mknod per name.
    sed 's|^/\([^/]*\)\(.*\)/[^/]*$|\1/upper\2|' "$whiteouts" | sort -u |
        (cd "$layers" && xargs -d '\n' mkdir -p)
    while IFS= read -r path; do
        root=${path#/}
        root=${root%%/*}
        mknod "$layers/$root/upper${path#/"$root"}" c 0 0
    done <"$whiteouts"
    for root in $roots; do
        mount -t overlay overlay \
            -o "lowerdir=/$root,upperdir=$layers/$root/upper,workdir=$layers/$root/work" "/$root"
    done
    exec "$@"
fi

# ---------------------------------------------------------------------------
# --inside TMP: under the overlays, in the namespaces.

if [ "${1:-}" = --inside ]; then
    tmp=$2
    mkdir -p /tmp/.X11-unix
    mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix

    # The hiding holds.
    shown=0 missing=0
    while IFS= read -r path; do
        if [ -e "$path" ] || [ -L "$path" ]; then shown=$((shown + 1)); fi
    done <"$tmp/hidden"
    [ "$shown" -eq 0 ] || fail "$shown hidden names are still there"
    while IFS= read -r path; do
        [ -e "$path" ] || [ -L "$path" ] || missing=$((missing + 1))
    done <"$tmp/kept"
    [ "$missing" -eq 0 ] || fail "$missing files of the run's packages are gone"
    multiarch=$(gcc -print-multiarch)
    for path in /usr/include/gtest /usr/include/gmock /usr/include/X11/extensions/XRes.h \
        "/usr/lib/$multiarch/libXRes.so" "/usr/lib/$multiarch/libXtst.so" \
        "/usr/lib/$multiarch/libgtest.a" "/usr/lib/$multiarch/cmake/GTest"; do
        [ ! -e "$path" ] || fail "$path is still there"
    done
    for tool in valgrind lintian mandoc desktop-file-validate gdb xset; do
        ! command -v "$tool" >/dev/null || fail "$tool is still found"
    done
    # xdotool's runtime libXtst.so.6 stays, with its development symlink gone.
    [ -e "/usr/lib/$multiarch/libXtst.so.6" ] || fail "libXtst.so.6 is gone"
    ! ldd "$(command -v xdotool)" | grep 'not found' || fail "xdotool misses libraries"
    xdotool --version >/dev/null || fail "xdotool does not start"

    cd "$tmp/clone"
    # As on a machine without the test packages, the tests cannot configure.
    if cmake -S . -B "$tmp/with-tests" -DBUILD_TESTING=ON >"$tmp/with-tests.log" 2>&1; then
        fail "configuring with the tests on succeeds: the test packages are not hidden"
    elif ! grep -q 'Could NOT find GTest' "$tmp/with-tests.log"; then
        fail "configuring with the tests on fails, but not for GoogleTest:"
        tail -n 20 "$tmp/with-tests.log"
    fi
    [ "$failures" -eq 0 ] || exit 1
    echo "hidden: $(wc -l <"$tmp/hidden") names of $(wc -l <"$tmp/hidden-packages") packages"

    # The run command, where no display can be opened.
    status=0
    env -u DISPLAY -u XENVIRONMENT -u XAPPLRESDIR -u XUSERFILESEARCHPATH -u KESTRIN_BUILD_DIR \
        HOME="$tmp/home" TMPDIR="$tmp/tmp" XFILESEARCHPATH="$tmp/%N%S" LANG=C \
        timeout 600 scripts/run \
        -geometry 320x240+0+0 -xrm '*fontbox.width: 400' -xrm '*fontbox.height: 150' \
        >"$tmp/run.out" 2>"$tmp/run.err" || status=$?
    [ "$status" -eq 0 ] || fail "scripts/run ended with status $status"
    [ "$(wc -l <"$tmp/run.out")" -eq 1 ] || fail "scripts/run's standard output is not one line"
    png=$(head -n 1 "$tmp/run.out")
    case $png in
    "$tmp/tmp/"*.png) ;;
    *) fail "\"$png\" is not a PNG path in TMPDIR" ;;
    esac
    if [ -f "$png" ]; then
        # Main window 320x240 at 0,0 (the installed defaults' three rows of
        # field lists leave its list a row of buttons); the 400x150 dialog 10
        # pixels to its right.
        size=$(identify -format '%m %wx%h' "$png")
        [ "$size" = "PNG 730x240" ] || fail "screenshot is \"$size\", not \"PNG 730x240\""
        colours=$(identify -format '%k' "$png")
        [ "$colours" -ge 3 ] || fail "screenshot has $colours colours: nothing drawn"
        echo "scripts/run: $png ($size, $colours colours)"
    else
        fail "no file at \"$png\""
    fi
    extra=$(find "$tmp/tmp" -mindepth 1 ! -path "$png")
    [ -z "$extra" ] || fail "left in TMPDIR: $extra"
    grep -qx 'BUILD_TESTING:BOOL=OFF' build/CMakeCache.txt || fail "scripts/run configured the tests"
    [ ! -e build/tests ] || fail "scripts/run built the tests"
    if [ "$failures" -gt 0 ]; then
        echo "--- scripts/run's standard output"; cat "$tmp/run.out"
        echo "--- scripts/run's standard error"; tail -n 30 "$tmp/run.err"
    fi

    # The README's install lines, in a copy that nothing has built in.
    log=$tmp/readme.log
    step() {
        echo "+ $*" >>"$log"
        "$@" >>"$log" 2>&1 || { fail "$* failed"; tail -n 30 "$log"; return 1; }
    }
    cd "$tmp/copy"
    if step cmake -S . -B build && step cmake --build build &&
        step env DESTDIR="$tmp/dest" cmake --install build &&
        (cd build && step cpack -G DEB); then
        for f in usr/local/bin/kestrin etc/X11/app-defaults/Quillane \
            usr/local/share/applications/kestrin.desktop \
            usr/local/share/icons/hicolor/48x48/apps/kestrin.png; do
            [ -f "$tmp/dest/$f" ] || fail "cmake --install put no $f in DESTDIR"
        done
        debs=(build/kestrin_*.deb)
        [ -f "${debs[0]}" ] || fail "cpack -G DEB made no kestrin_*.deb"
        grep -qx 'KESTRIN_DEBIAN_BUILDFLAGS:BOOL=ON' build/CMakeCache.txt ||
            fail "the README's build has no Debian hardening flags"
        echo "README install lines: $(ls build/kestrin_*.deb)"
    fi

    # The plain build again with dpkg-dev hidden too, over the overlays above.
    cd "$tmp/copy-without-dpkg-dev"
    if unshare --mount -- bash "$tmp/self" --hide "$tmp/dpkg-dev-whiteouts" "$tmp/layers-dpkg-dev" \
        bash -c '! command -v dpkg-buildflags || { echo "dpkg-buildflags is still found"; exit 1; }
                 cmake -S . -B build && cmake --build build' >"$tmp/without-dpkg-dev.log" 2>&1; then
        grep -q 'Debian hardening flags: off' "$tmp/without-dpkg-dev.log" ||
            fail "without dpkg-dev the configure does not say that the hardening flags are off"
        [ -x build/kestrin ] || fail "without dpkg-dev no kestrin was built"
        echo "without dpkg-dev: built, hardening flags off"
    else
        fail "the plain build without dpkg-dev failed:"
        tail -n 30 "$tmp/without-dpkg-dev.log"
    fi
    exit $((failures > 0))
fi

# ---------------------------------------------------------------------------
# The test: work out what to hide, make the clones, run the rest inside.

top=${1:?usage: fresh_machine_test.sh TOP}
top=$(cd "$top" && pwd)

cannot() {
    if [ -n "${CI:-}" ]; then
        echo "FAIL: $1 (under CI this test may not be skipped)"
        exit 1
    fi
    echo "SKIP: $1"
    exit 77
}
[ "$(id -u)" -eq 0 ] || cannot "not root: no mount namespace and overlays to hide packages with"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/kestrin-fresh-machine.XXXXXX")
mark=kestrin-fresh-machine-test-$$-$RANDOM
# Processes left behind: everything started under the test carries $mark.
leftovers() {
    local p
    for p in /proc/[0-9]*; do
        { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qx "KESTRIN_FRESH_MACHINE_MARK=$mark" &&
            echo "${p#/proc/}"
    done
    return 0
}
cleanup() {
    local pid
    for pid in $(leftovers); do kill -9 "$pid" 2>/dev/null || true; done
    [ -n "${KEEP_FRESH_MACHINE_TMP:-}" ] || rm -rf "$tmp"
}
trap cleanup EXIT
started=$SECONDS

mkdir "$tmp/probe"
# shellcheck disable=SC2016
unshare --net --mount -- sh -c 'mount -t tmpfs tmpfs "$1" && mkdir "$1/u" "$1/w" "$1/m" &&
    mount -t overlay overlay -o "lowerdir=/etc,upperdir=$1/u,workdir=$1/w" "$1/m"' sh "$tmp/probe" \
    2>/dev/null || cannot "unshare --net --mount with an overlay is not permitted here"

# The fresh clone (see above), and two copies of it before anything builds.
git clone -q "$top" "$tmp/clone"
(cd "$top" && git ls-files -z --deleted) | (cd "$tmp/clone" && xargs -0 -r rm -f --)
(cd "$top" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] || [ -L "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -xf - -C "$tmp/clone"
cp -a "$tmp/clone" "$tmp/copy"
cp -a "$tmp/clone" "$tmp/copy-without-dpkg-dev"
cp "$0" "$tmp/self"
# The package lists, as the clone has them.
# shellcheck source=scripts/lib.sh
. "$tmp/clone/scripts/lib.sh"

# closure PACKAGE...: the installed packages that the named ones (those of
# them installed) need, themselves included.
installed=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" {print $2}' | sort -u)
closure() {
    comm -12 <(apt-cache depends --recurse --installed --no-suggests --no-conflicts --no-breaks \
        --no-replaces --no-enhances "$@" 2>/dev/null | grep -v '^[ <]' | sort -u) <(echo "$installed")
}
only_installed() { comm -12 <(printf '%s\n' "$@" | sort -u) <(echo "$installed"); }
# The GoogleTest, GoogleMock and Google Benchmark packages that a developer's
# machine may come with; scripts/test installs only libgtest-dev.
preinstalled_test_packages=(googletest libgtest-dev libgmock-dev libbenchmark-dev)
mapfile -t hide_roots < <(only_installed "${kestrin_test_packages[@]}" "${kestrin_bench_packages[@]}" \
    "${preinstalled_test_packages[@]}")
mapfile -t run_roots < <(only_installed "${kestrin_run_packages[@]}")
[ "${#run_roots[@]}" -eq "${#kestrin_run_packages[@]}" ] ||
    cannot "not every run package is installed: $(comm -23 <(printf '%s\n' "${kestrin_run_packages[@]}" | sort) \
        <(printf '%s\n' "${run_roots[@]}") | paste -sd ' ')"
base=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Essential} ${Priority}\n' |
    awk '$1 == "ii" && ($3 == "yes" || $4 == "required" || $4 == "important") {print $2}')
run_closure=$(closure "${run_roots[@]}")
# shellcheck disable=SC2086
keep_closure=$(sort -u <(echo "$run_closure") <(closure $base))
comm -23 <(closure "${hide_roots[@]}") <(echo "$keep_closure") >"$tmp/hidden-packages"
grep -qx libgtest-dev "$tmp/hidden-packages" || fail "libgtest-dev is not among the hidden packages"

# Paths as the file system has them: the top directories that are symbolic
# links into /usr (merged /usr) resolved.
canonical() {
    local rules=(-e '') d
    for d in /*; do
        [ -L "$d" ] && [ "$(readlink "$d")" = "usr/${d#/}" ] && rules+=(-e "s|^$d/|/usr/${d#/}/|")
    done
    grep '^/' | sed "${rules[@]}" | sort -u
}
# hidden_names HIDE_PACKAGES_FILE: the names to hide, from the packages in
# the file, kept where another installed package lists them; a directory
# with nothing left in it is hidden whole.
hidden_names() {
    local hide=$1 path entry all
    # shellcheck disable=SC2046
    comm -23 <(dpkg-query -L $(cat "$hide") | canonical) \
        <(dpkg-query -L $(comm -23 <(echo "$installed") "$hide") | canonical) >"$tmp/candidates"
    declare -A gone=()
    local dirs=()
    while IFS= read -r path; do
        if [ -L "$path" ] || { [ -e "$path" ] && [ ! -d "$path" ]; }; then
            gone[$path]=1
        elif [ -d "$path" ]; then
            dirs+=("$path")
        fi
    done <"$tmp/candidates"
    # Deepest first, so that a directory is judged after its subdirectories.
    local sorted
    sorted=$(printf '%s\n' "${dirs[@]}" | awk -F/ '{print NF "\t" $0}' | sort -rn | cut -f2-)
    shopt -s nullglob dotglob
    while IFS= read -r path; do
        [ -n "$path" ] || continue
        all=1
        for entry in "$path"/*; do
            [ -n "${gone[$entry]:-}" ] || { all=0; break; }
        done
        [ "$all" -eq 1 ] && gone[$path]=1
    done <<<"$sorted"
    shopt -u nullglob dotglob
    printf '%s\n' "${!gone[@]}" | sort >"$tmp/names"
    # Whiteouts for the names whose directory stays.
    while IFS= read -r path; do
        [ -n "${gone[${path%/*}]:-}" ] || echo "$path"
    done <"$tmp/names" >"$tmp/names.whiteouts"
}
hidden_names "$tmp/hidden-packages"
mv "$tmp/names" "$tmp/hidden"
mv "$tmp/names.whiteouts" "$tmp/whiteouts"
# The files of the run's closure that are there now must stay.
# shellcheck disable=SC2086
dpkg-query -L $run_closure | canonical | while IFS= read -r path; do
    if [ -L "$path" ] || { [ -e "$path" ] && [ ! -d "$path" ]; }; then echo "$path"; fi
done >"$tmp/kept"
# For the build without dpkg-dev: its files, besides those hidden already.
echo dpkg-dev >"$tmp/dpkg-dev-package"
hidden_names "$tmp/dpkg-dev-package"
comm -23 "$tmp/names.whiteouts" "$tmp/hidden" >"$tmp/dpkg-dev-whiteouts"
grep -qx /usr/bin/dpkg-buildflags "$tmp/dpkg-dev-whiteouts" ||
    fail "dpkg-buildflags is not among dpkg-dev's files to hide"
[ "$failures" -eq 0 ] || exit 1
echo "to hide: $(wc -l <"$tmp/hidden-packages") packages, $(wc -l <"$tmp/hidden") names" \
    "($(wc -l <"$tmp/whiteouts") whiteouts) [$((SECONDS - started)) s]"

mkdir "$tmp/home" "$tmp/tmp"
status=0
env KESTRIN_FRESH_MACHINE_MARK="$mark" timeout 900 \
    unshare --net --mount -- bash "$tmp/self" --hide "$tmp/whiteouts" "$tmp/layers" \
    bash "$tmp/self" --inside "$tmp" || status=$?
[ "$status" -eq 0 ] || fail "the run on the fresh machine ended with status $status"

# What the run started ends with it; a loaded machine may take a moment to reap it.
for _ in $(seq 300); do
    [ -z "$(leftovers)" ] && break
    sleep 0.1
done
left=$(leftovers)
if [ -n "$left" ]; then
    fail "still running afterwards: $(ps -o pid=,args= -p "$(echo "$left" | paste -sd ,)")"
fi
echo "[$((SECONDS - started)) s]"
exit $((failures > 0))

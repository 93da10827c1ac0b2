# shellcheck shell=bash disable=SC2034  # the scripts that source it read the lists
# Shared by scripts/run, scripts/test, scripts/memcheck and the benchmarks:
# Debian packages and the build directories.  Source it; it sets variables
# and defines functions, nothing more.

kestrin_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The build directories: build/ holds kestrin alone (scripts/run, and the
# README's install lines), build-tests/ kestrin with its tests, fixture fonts
# and benchmarks (scripts/test, scripts/memcheck, bench/startup).
# KESTRIN_BUILD_DIR puts the one a script uses elsewhere.
kestrin_run_build=${KESTRIN_BUILD_DIR:-$kestrin_top/build}
kestrin_test_build=${KESTRIN_BUILD_DIR:-$kestrin_top/build-tests}
kestrin_build=$kestrin_run_build

# What building, running, installing and packaging kestrin needs (file:
# cpack's Debian generator finds the binaries to hand to dpkg-shlibdeps
# with it; build-essential brings dpkg-dev; libicu-dev: the glyph window's
# 8-bit charsets, character names and blocks; libfontenc-dev and
# xfonts-encodings: the X server's own tables of the other charsets, the
# library that reads them and the files it reads at run time; libfontconfig-dev:
# the client-side fonts; libxcb1-dev: the connection of its own that the
# server fonts' metrics are asked on).
kestrin_run_packages=(build-essential cmake libmotif-dev libxt-dev libx11-dev
    libicu-dev libfontenc-dev xfonts-encodings libfontconfig-dev libxft-dev libxcb1-dev x11-utils
    xfonts-base xvfb xdotool imagemagick file)
# What the test suite needs beyond that (mwm: a window manager whose frames
# the dialogs' placement is tested under).
kestrin_test_packages=(libgtest-dev xfonts-utils x11-xserver-utils
    mandoc man-db desktop-file-utils lintian dpkg-dev
    libxres-dev libxtst-dev valgrind mwm)
# The client-side fixture faces are built with fontTools (Debian's python3);
# a real set of client-side faces from Debian's font packages.
kestrin_test_packages+=(python3-fonttools fonts-dejavu-core fonts-liberation2 fonts-unifont)
# Debian's X font packages that the tests serve as real font sets
# (tests/fixtures/make-debian-font-sets.sh): the standard set, and a large
# one whose first 1,000 names hold no name of 10 bytes or less.
kestrin_standard_font_set=(xfonts-base xfonts-75dpi xfonts-100dpi xfonts-scalable)
kestrin_large_font_set=("${kestrin_standard_font_set[@]}"
    xfonts-terminus xfonts-terminus-dos xfonts-terminus-oblique)
kestrin_test_packages+=("${kestrin_large_font_set[@]}")
# What bench/startup needs beyond both.
kestrin_bench_packages=(gdb)

# ensure_packages PKG...: installs the packages that are missing (as root), or
# prints the apt-get line to run and fails.
ensure_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "installing: ${missing[*]}" >&2
        # Other apt runs may hold dpkg's lock: wait for it rather than fail.
        apt-get -o DPkg::Lock::Timeout=600 update -qq
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
            install -y -qq "${missing[@]}" >&2
    else
        echo "missing packages; run as root:" >&2
        echo "  apt-get install -y ${missing[*]}" >&2
        return 1
    fi
}

# build_kestrin [CMAKE ARGS...]: configures and builds into $kestrin_build
# (a script that builds the tests sets kestrin_build=$kestrin_test_build).
build_kestrin() {
    cmake -S "$kestrin_top" -B "$kestrin_build" "$@" >&2
    cmake --build "$kestrin_build" -j "$(nproc)" >&2
}

# The X Toolkit's compiled-in XFILESEARCHPATH on Debian (libxt6, read off
# the library with XtResolvePathname): where it looks for app-defaults files
# when the variable is unset.  Setting the variable replaces this path, so it
# is repeated after the repository's own directory.
kestrin_xt_file_search_path='/usr/lib/X11/%L/%T/%N%S:/usr/lib/X11/%l/%T/%N%S:/usr/lib/X11/%T/%N%S:/etc/X11/%L/%T/%N%C%S:/etc/X11/%l/%T/%N%C%S:/etc/X11/%T/%N%C%S:/etc/X11/%L/%T/%N%S:/etc/X11/%l/%T/%N%S:/etc/X11/%T/%N%S'

# use_repository_app_defaults: the toolkit takes the repository's
# app-defaults/Quillane as the class defaults, ahead of an installed copy in
# /etc/X11/app-defaults; the user's own resources still override it.
use_repository_app_defaults() {
    export XFILESEARCHPATH="$kestrin_top/%T/%N%S:${XFILESEARCHPATH:-$kestrin_xt_file_search_path}"
}

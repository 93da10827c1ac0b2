#!/bin/bash
# check-installed-tree.sh BUILD_DIR SOURCE_DIR APPDEFAULTS_DIR ROOT
#     with BINDIR, MANDIR, DATADIR and DOCDIR in the environment: the
#     relative install directories (GNUInstallDirs) of the build, and CMAKE
#     naming the cmake to run
#
# Installs the build with cmake --install into DESTDIR=ROOT/usr-prefix with
# the prefix /usr, and into ROOT/opt-prefix with the prefix /opt/kestrin, and
# checks each installed tree: exactly the expected files, the binary
# executable, the application-defaults file and the desktop entry as in the
# sources, the icon that the desktop entry names in the hicolor theme, the
# manual page and changelog compressed and filled in; with
# DESKTOP_FILE_VALIDATE in the environment, that desktop-file-validate finds
# nothing to say about the installed entry.  The /usr tree stays for the
# tests that run the installed program.
set -u
build=$1 source=$2 appdefaults=$3 root=$4
cmake=${CMAKE:-cmake}
validate=${DESKTOP_FILE_VALIDATE:-}
bindir=${BINDIR:-bin} mandir=${MANDIR:-share/man} datadir=${DATADIR:-share} docdir=${DOCDIR:-share/doc/kestrin}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

check_tree() {
    local destdir=$1 prefix=$2
    rm -rf "$destdir"
    if ! DESTDIR=$destdir "$cmake" --install "$build" --prefix "$prefix" >"$destdir.log" 2>&1; then
        cat "$destdir.log" >&2
        fail "cmake --install --prefix $prefix"
        return
    fi
    local expected actual
    expected=$(printf '%s\n' \
        "$appdefaults/Quillane" \
        "$prefix/$bindir/kestrin" \
        "$prefix/$datadir/applications/kestrin.desktop" \
        "$prefix/$datadir/icons/hicolor/48x48/apps/kestrin.png" \
        "$prefix/$docdir/changelog.gz" \
        "$prefix/$docdir/copyright" \
        "$prefix/$mandir/man1/kestrin.1.gz" | sort)
    actual=$(cd "$destdir" && find . -type f -o -type l | sed 's/^\.//' | sort)
    [ "$expected" = "$actual" ] ||
        fail "prefix $prefix: installed files differ:$(diff <(echo "$expected") <(echo "$actual") | sed 's/^/  /')"

    local d=$destdir$prefix
    [ -x "$d/$bindir/kestrin" ] || fail "prefix $prefix: $bindir/kestrin is not executable"
    cmp -s "$source/app-defaults/Quillane" "$destdir$appdefaults/Quillane" ||
        fail "prefix $prefix: installed Quillane differs from app-defaults/Quillane"
    cmp -s "$source/kestrin.desktop" "$d/$datadir/applications/kestrin.desktop" ||
        fail "prefix $prefix: installed desktop entry differs from kestrin.desktop"
    local entry=$d/$datadir/applications/kestrin.desktop icon
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -n "$icon" ] && [ -f "$d/$datadir/icons/hicolor/48x48/apps/$icon.png" ] ||
        fail "prefix $prefix: the desktop entry's Icon '$icon' is not installed in the hicolor theme"
    cmp -s "$source/icons/kestrin.png" "$d/$datadir/icons/hicolor/48x48/apps/kestrin.png" ||
        fail "prefix $prefix: installed icon differs from icons/kestrin.png"
    if [ -n "$validate" ]; then
        local messages
        messages=$("$validate" "$entry" 2>&1) && [ -z "$messages" ] ||
            fail "prefix $prefix: desktop-file-validate: $messages"
    fi
    local man
    if ! man=$(gzip -dc "$d/$mandir/man1/kestrin.1.gz"); then
        fail "prefix $prefix: the manual page is not gzip data"
    else
        grep -q '^\.TH KESTRIN 1 ' <<<"$man" || fail "prefix $prefix: manual page has no .TH KESTRIN 1"
        grep -qF "$appdefaults/Quillane" <<<"$man" ||
            fail "prefix $prefix: manual page does not name $appdefaults/Quillane"
        ! grep -q '@[A-Z_]*@' <<<"$man" || fail "prefix $prefix: manual page has unfilled @VARIABLES@"
    fi
    gzip -dc "$d/$docdir/changelog.gz" | grep -q '^kestrin (' ||
        fail "prefix $prefix: changelog.gz is no Debian changelog"
}

mkdir -p "$root"
check_tree "$root/usr-prefix" /usr
# Another prefix moves everything but the application-defaults file, which
# stays where libXt looks.
check_tree "$root/opt-prefix" /opt/kestrin
rm -rf "$root/opt-prefix" "$root/opt-prefix.log"

[ "$failures" -eq 0 ] && echo "installed trees as expected"
exit $((failures > 0))

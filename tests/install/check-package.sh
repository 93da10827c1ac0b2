#!/bin/bash
# check-package.sh BUILD_DIR OUTPUT_DIR APPDEFAULTS_DIR [LINTIAN]
#
# Builds the Debian package with cpack -G DEB into OUTPUT_DIR and checks it:
# its fields, dependencies worked out from the linked libraries (libXm,
# libXt, libX11, ICU's libicuuc, libfontenc, libc) and the X server's
# encoding files (xfonts-encodings), the application-defaults file as a
# conffile, the files it holds, the desktop entry and its 48x48 icon; with
# LINTIAN given, that lintian reports no error and, at any level
# (--display-info), no tag but those listed under "accepted" below (its
# findings are printed).
# CPACK in the environment names the cpack to run, DESKTOP_FILE_VALIDATE
# (when set) the desktop-file-validate that checks the packaged entry.
set -u
build=$1 out=$2 appdefaults=$3 lintian=${4:-}
validate=${DESKTOP_FILE_VALIDATE:-}
cpack=${CPACK:-cpack}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

rm -rf "$out"
mkdir -p "$out"
if ! (cd "$build" && "$cpack" -G DEB -B "$out") >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log" >&2
    echo "FAIL: cpack -G DEB" >&2
    exit 1
fi
debs=("$out"/kestrin_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single kestrin_*.deb in $out" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kestrin ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = x11 ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is no 'Name <address>'"
field Description | head -1 | grep -q "X server's fonts" || fail "Description: '$(field Description | head -1)'"
[ "$(field Description | wc -l)" -gt 2 ] || fail "Description has no long text"
depends=$(field Depends)
echo "Depends: $depends"
for lib in libxm4 libxt6 libx11-6 libc6; do
    grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
# The X server's encoding files, which libfontenc reads for the glyph window.
grep -Eq "(^|, )xfonts-encodings( |,|$)" <<<"$depends" || fail "Depends lacks xfonts-encodings: $depends"

conffiles=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles 2>/dev/null)
[ "$conffiles" = "$appdefaults/Quillane" ] || fail "conffiles is '$conffiles'"

icon=/usr/share/icons/hicolor/48x48/apps/kestrin.png
expected=$(printf '%s\n' "$appdefaults/Quillane" /usr/bin/kestrin \
    /usr/share/applications/kestrin.desktop "$icon" /usr/share/doc/kestrin/changelog.gz \
    /usr/share/doc/kestrin/copyright /usr/share/man/man1/kestrin.1.gz | sort)
actual=$(dpkg-deb --fsys-tarfile "$deb" | tar -tvf - | awk '$1 !~ /^d/ {print $NF}' | sed 's/^\.//' | sort)
[ "$expected" = "$actual" ] ||
    fail "package files differ:$(diff <(echo "$expected") <(echo "$actual") | sed 's/^/  /')"

# The desktop entry names the icon that the package installs.
tree=$out/tree
mkdir -p "$tree"
dpkg-deb -x "$deb" "$tree"
entry=$tree/usr/share/applications/kestrin.desktop
grep -qx 'Icon=kestrin' "$entry" || fail "the desktop entry has no Icon=kestrin"
if [ -n "$validate" ]; then
    messages=$("$validate" "$entry" 2>&1) && [ -z "$messages" ] ||
        fail "desktop-file-validate: $messages"
fi
kind=$(file -b "$tree$icon")
[[ "$kind" == "PNG image data, 48 x 48,"* ]] || fail "$icon is \"$kind\", not a 48x48 PNG"

# Every shared library that the packaged binary needs (its NEEDED entries)
# comes from a package it depends on: ICU's libicuuc.so.72 from libicu72
# once the program calls ICU (the linker leaves out a library of which
# nothing is called), as dpkg-shlibdeps works it out.
needed=$(objdump -p "$tree/usr/bin/kestrin" | awk '$1 == "NEEDED" {print $2}')
[ -n "$needed" ] || fail "objdump finds no NEEDED entry in the packaged binary"
depends_names=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')
for lib in $needed; do
    owners=$(dpkg-query -S "*/$lib" 2>/dev/null | sed 's/[:,].*//' | sort -u)
    [ -n "$owners" ] || { fail "no installed package has $lib"; continue; }
    found=""
    for owner in $owners; do
        grep -qxF "$owner" <<<"$depends_names" && found=$owner
    done
    [ -n "$found" ] || fail "the binary needs $lib (package $(echo $owners)), which Depends lacks: $depends"
    echo "needs $lib: ${found:-?}"
done

# Tags that lintian may report.  binary-has-unneeded-section: cpack strips
# with a plain strip, which keeps the compiler's .comment section.
accepted=(binary-has-unneeded-section)
if [ -n "$lintian" ]; then
    report=$("$lintian" --display-info "$deb" 2>/dev/null)
    [ -n "$report" ] && echo "lintian:" && sed 's/^/  /' <<<"$report"
    ! grep -q '^E:' <<<"$report" || fail "lintian reports errors"
    tags=$(awk '/^[EWIPX]: / {print $3}' <<<"$report" | sort -u)
    for tag in $tags; do
        case " ${accepted[*]} " in
        *" $tag "*) ;;
        *) fail "lintian reports $tag" ;;
        esac
    done
    case $tags in
    *hardening-*) grep -q '^KESTRIN_DEBIAN_BUILDFLAGS:BOOL=ON$' "$build/CMakeCache.txt" ||
        echo "note: $build was configured with KESTRIN_DEBIAN_BUILDFLAGS off" >&2 ;;
    esac
fi

[ "$failures" -eq 0 ] && echo "package as expected"
exit $((failures > 0))

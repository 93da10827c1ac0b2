#!/bin/sh
# make-samedir-fonts.sh FONTS - the benchmark's name set of aliases of a font
# in their own directory, FONTS/bench/samedir: the small fixture font of
# FONTS/main and, as aliases of it, the 70,000 names of FONTS/scale with
# -ksame- in place of -kscale-.  The server lists such aliases about 3 times
# faster than those of scale/, whose font lies in another directory.  It is
# not on the tests' font path (only FONTS/*/ are).
set -eu
fonts=${1:?usage: make-samedir-fonts.sh FONTS}
out=$fonts/bench/samedir
rm -rf "$out"
mkdir -p "$out"
cp "$fonts/main/fixture-small.pcf" "$out/"
mkfontdir "$out"
sed 's/^-kscale-/-ksame-/' "$fonts/scale/fonts.alias" >"$out/fonts.alias"

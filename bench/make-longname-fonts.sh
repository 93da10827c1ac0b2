#!/bin/sh
# make-longname-fonts.sh FONTS - the benchmark's set of long, varied names,
# FONTS/bench/longname: the small fixture font of FONTS/main and, as aliases
# of it in the same directory, 70,000 XLFD-shaped names of 50 to 70 bytes:
#
#   -klong-FAMILYNNN-WEIGHT-SLANT-normal--PX-PT-RES-RES-SPACING-AVGWIDTH-ENCODING
#
# 350 families (a word of 4 to 9 letters and a number) that vary at the
# front, 2 weights, 2 slants, 10 pixel sizes and 5 of 10 encodings per
# family at the back.  Sorted, the server lists them family by family; a
# grid of 65,535 of them has about 57 columns.  Aliases of a font in their
# own directory, as bench/samedir, so that ListFonts is as quick as for
# real files.  Not on the tests' font path.
set -eu
fonts=${1:?usage: make-longname-fonts.sh FONTS}
out=$fonts/bench/longname
rm -rf "$out"
mkdir -p "$out"
cp "$fonts/main/fixture-small.pcf" "$out/"
mkfontdir "$out"
target=-kestrin-fixture-medium-r-normal--13-120-75-75-c-80-iso8859-1
awk -v target="$target" 'BEGIN {
    split("sans serif mono grotesk antiqua fraktur script gothic humanist geometric slab rounded", word, " ")
    split("medium bold", weight, " ")
    split("r i", slant, " ")
    split("8 10 11 12 13 14 16 18 20 24", px, " ")
    split("iso8859-1 iso8859-2 iso8859-5 iso8859-7 iso8859-9 iso8859-15 iso10646-1 koi8-r koi8-u ascii-0", enc, " ")
    for (f = 0; f < 350; f++)
        for (w = 0; w < 2; w++)
            for (s = 0; s < 2; s++)
                for (p = 1; p <= 10; p++)
                    for (k = 0; k < 5; k++) {
                        res = (f + px[p]) % 2 ? 100 : 75
                        spacing = substr("cmp", int(f / 2) % 3 + 1, 1)
                        avg = int(px[p] * (f % 97 + 60) * (4 + w + s) / 40)
                        printf "-klong-%s%03d-%s-%s-normal--%d-%d-%d-%d-%s-%d-%s %s\n",
                            word[f % 12 + 1], f, weight[w + 1], slant[s + 1], px[p], px[p] * 10,
                            res, res, spacing, avg, enc[(f + 2 * k) % 10 + 1], target
                    }
}' >"$out/fonts.alias"

/*
 * dialog.h - the sample dialog of a font (dialog.cpp): opened from a font
 * button, it opens the font through the button's entry, draws its sample,
 * shows its name with Copy and, for a font that opens at any size, its
 * size; it reloads the sample at a new size and opens the glyph window.
 */
#ifndef KESTRIN_SAMPLE_DIALOG_H
#define KESTRIN_SAMPLE_DIALOG_H

#include <X11/Intrinsic.h>

#include <string>

/*
 * Builds the sample dialog of the font button `button`, named by its label,
 * and returns its message box, unmanaged (managing it pops it up).
 */
Widget createFontDialog(Widget button);

/*
 * The name that -print writes: the one Copy took last, else the full name
 * of the font whose sample dialog was opened last, as its name field shows
 * it (after a new size, the new font's): a dialog whose font did not load
 * ("Unable to load font") counts for neither; "" when neither was.
 */
std::string sampleNameTaken();

#endif

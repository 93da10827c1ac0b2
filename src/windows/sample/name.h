/*
 * name.h - the font's full name in its sample dialog, to take away:
 * a read-only text field "fontname" and a "Copy" button (showFontName
 * True), and the main shell's CLIPBOARD and PRIMARY selections.
 */
#ifndef KESTRIN_SAMPLE_NAME_H
#define KESTRIN_SAMPLE_NAME_H

#include <X11/Intrinsic.h>

/* Called with the name Copy took. */
typedef void (*NameCopiedProc)(const char *name);

/*
 * Adds `name`, the full name of the dialog's font (its FONT property, or
 * the name it was listed under), to the sample dialog `box`: the field in
 * `area` (the box itself when null), Copy in the box's row of buttons,
 * which tells `copied` (if any) what it took.
 */
void addFontName(Widget box, const char *name, Widget area = nullptr,
                 NameCopiedProc copied = nullptr);

/*
 * The name of the dialog `box`'s font is UTF-8 (a client-side face's), and
 * so are those setFontName gives it: the field shows it in ISO Latin-1
 * where every character of it is there, and Copy offers its UTF-8 bytes.
 */
void fontNameIsUtf8(Widget box);

/* Shows `name` in the font name field of `box`, if it has one, sized for it. */
void setFontName(Widget box, const char *name);

#endif

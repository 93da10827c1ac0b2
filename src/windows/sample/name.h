/*
 * name.h - the font's full name in its sample dialog, to take away:
 * a read-only text field "fontname" (a label for a name beyond ISO
 * Latin-1) and a "Copy" button (showFontName True), and the main shell's
 * CLIPBOARD and PRIMARY selections.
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
 * which tells `copied` (if any) what it took.  A `utf8` name (a client-side
 * face's; and so are those setFontName gives it then) the field shows in
 * ISO Latin-1 where every character of it is there, else a label shows it;
 * Copy offers its UTF-8 bytes.
 */
void addFontName(Widget box, const char *name, Widget area = nullptr,
                 NameCopiedProc copied = nullptr, bool utf8 = false);

/* Shows `name` in the font name field of `box`, if it has one, sized for it. */
void setFontName(Widget box, const char *name);

#endif

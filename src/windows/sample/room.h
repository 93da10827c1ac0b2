/*
 * room.h - a sample dialog that fits the screen (room.cpp): the naming
 * line's room, the font name field narrowed to the screen, and a sample too
 * large for the dialog, or whose ink leaves its label, in a scrolled view.
 */
#ifndef KESTRIN_SAMPLE_ROOM_H
#define KESTRIN_SAMPLE_ROOM_H

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

/* The widest a line of the message of the sample dialog `box` may be, in pixels. */
int sampleLineRoom(Widget box);

/*
 * The work area "sample_area" of the sample dialog `box`, managed: a
 * sample in a view above the font's name, for a dialog without name_area.
 */
Widget createSampleArea(Widget box);

/* The label "sample" in the view of the sample dialog `box`, or null where it has no view. */
Widget sampleInView(Widget box);

/*
 * Fits the sample dialog `box`, whose sample was just put in its message
 * label (or is in its view) in the core font `sampleFont` (null: no
 * sample, a message), to the screen: narrows the font name field to
 * it, and shows the sample in a view ("sample_view", at the top of the
 * work area) where the dialog with the sample in the label would be wider
 * or taller than the screen or the sample's ink leaves the label; a sample
 * that fits goes back to the label.  False when the sample needs the view
 * and the work area (name_area or sample_area) that holds one is missing.
 */
bool fitSample(Widget box, XFontStruct *sampleFont);

#endif

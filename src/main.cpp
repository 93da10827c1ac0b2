/*
 * kestrin - show which fonts an X server offers and what each looks like.
 *
 * At start the program asks the server for the names of the fonts that match
 * the fontPattern resource (at most maxFont of them), keeps the names that are
 * no longer than maxLen bytes, and puts one push button per name into the
 * scrolled work area of a Motif main window: the buttons its first screen
 * shows before the window maps, the others from a work procedure while the
 * program runs (startFontList).  Arming a button (pressing it)
 * loads that font and pops up a message dialog, titled with the font's name,
 * whose message is a sample drawn in the font, in characters it has.  Help, at the far end
 * of the menu bar, explains the program; Exit > Quit ends it.
 *
 * The windows see each font as an entry of a listing (fonts/fontentry.h):
 * its label (the button's text), its fields (the field lists' values) and
 * how it opens.  The server's names are today's only kind
 * (fonts/serverfont.h); the list, the finder and the field row take any.
 *
 * The widget tree, with the procedures that build it or run in it:
 *
 *   toplevel            ApplicationShell of class Quillane   (startUp, main)
 *     main_window       XmMainWindow                         (createApplication)
 *       menu_bar        menu bar
 *         menu_pane     pulldown menu, shown by the menu system
 *           Quit        push button                          (quitActivateCallback)
 *         Exit          cascade button onto menu_pane
 *         Help          cascade button at the help position  (helpActivateCallback)
 *       filter_bar      XmForm, the command area, with showFilter or showFields
 *         filter        XmTextField, with showFilter         (createFinder)
 *         filter_count  XmLabel, with showFilter
 *         has_label, has, has_note  "Has", XmTextField, XmLabel: with showFilter
 *         fields        XmRowColumn, with showFields         (createFieldRow)
 *           foundry_label ... charset_label  an XmLabelGadget before each box
 *           foundry ... charset  one XmComboBox per field of the XLFD names;
 *                       with clientFonts, kind first and language last
 *       frame           XmFrame, the main window's work region
 *         swindow       XmScrolledWindow, automatic scrolling
 *           row_column  XmRowColumn work area                (startFontList)
 *             <name>    one push button (or gadget) per font (fontButtonArmCallback)
 *       message         XmLabel, the message area, while the buttons are made
 *                       ("Listing fonts: n of N") and when the list needs a
 *                       word: none kept, perhaps cut, or none matches the filter
 *                                                            (overrideListMessage)
 *
 *   fontbox             message dialog per arming            (createFontDialog)
 *     fontname, Copy    with showFontName: the font's full name (addFontName)
 *     name_area         for a scalable name, in place of fontname: fontname
 *                       and size_bar, the pixel size             (addFontSize)
 *     sample_view       a sample too large for the screen, or whose ink
 *                       leaves its label: a scrolled view at the top of
 *                       name_area, or of sample_area in its place (fitSample)
 *     characters        with showCharacters: the glyph window    (addCharactersButton)
 *   helpbox             message dialog per Help              (createHelpDialog)
 *   glyphs              top-level shell per font, from Characters (showGlyphWindow),
 *                       beside its dialog: coverage, goto, glyph_info,
 *                       glyph_grid (a drawing area drawing the headings and
 *                       the rows in view), glyph_zoom (the selected glyph
 *                       magnified, its metrics as lines), Copy, Close
 *
 * Type-ahead among the buttons and the mouse wheel over the list need no
 * widget of their own (createFinder); nor does keeping a new sample dialog
 * off an open one (keepApartFromOpenDialogs).
 *
 * Where each part lives, by layer; a layer includes nothing of one above it
 * (scripts/check-layers, run by the build, says where one does):
 *
 *   main.cpp             this overview and main
 *
 *   fonts/               plain code, no toolkit (Xlib's types at most)
 *     fontentry.h        a font as the windows see it, whatever its kind: a
 *                        listing's entries, each with its label, its fields
 *                        and how it opens, and the font once opened
 *     serverfont.cpp     the X server's fonts as a kind: the one ListFonts,
 *                        the load (its X errors caught), the pixel size
 *     xlfd.cpp           XLFD names split into their fields
 *     fontfields.cpp     the field lists' values and their counts, the
 *                        languages' names (ICU)
 *     namematch.cpp      how the filter and type-ahead compare names
 *     namebreak.cpp      a naming line broken at the name's hyphens
 *     counts.cpp         counts with thousands separated
 *     layout.cpp         the grid arithmetic for lists too long for a column
 *     fontatoms.cpp      the names of a font's property atoms, in one request
 *     glyphmap.cpp       a font's codes for the glyph window: the grid, which
 *                        have a glyph, their characters and names (ICU,
 *                        libfontenc), the goto forms, the coverage by block
 *     infoline.cpp       how long the glyph window's info line can be for a
 *                        font: the longest name of its code points
 *     charinput.cpp      characters, U+XXXX, numbers and Unicode names as
 *                        the has and goto fields read them
 *     hasquery.cpp       the has field's question and each font's verdict
 *
 *   toolkit/             the fences around the libraries
 *     workarounds.cpp    what the program does around the limits of libXm
 *                        2.3.8 (measured in bench/README.md)
 *     interposed.cpp     library functions of its own: XGetKeyboardMapping
 *                        and XGetModifierMapping, which answer the libraries
 *                        from one fetch during start-up; XInternAtom(s),
 *                        XAllocColor and XQueryColor, answered without the
 *                        server where it can; a text field's drop site and
 *                        input method, made once it is shown and once it
 *                        takes the focus
 *     selection.cpp      the main shell's CLIPBOARD and PRIMARY, what Copy
 *                        offers, and a paste asked for as UTF-8
 *     renditions.cpp     the font a rendition draws with
 *
 *   windows/             the windows and their widgets
 *     application.cpp    start-up and resources, the main window and its
 *                        menus, help, the callbacks, the end (application.h:
 *                        for main and the tests; appdata.h: the resources'
 *                        values and the charset, for the other windows)
 *     fontlist.cpp       which fonts get a button, the buttons and how they
 *                        are made while the program runs, a listing appended
 *                        later, the message line
 *     clientlist.cpp     the client-side faces: fontconfig asked in a thread,
 *                        its answer appended to the list
 *     finder.cpp         finding a font: the filter bar, type-ahead, the wheel
 *     fieldrow.cpp       the field lists in the filter bar: boxes and items
 *     messagedialog.cpp  the Close dialogs, released when closed
 *     placement.cpp      sample dialogs that do not hide each other, and the
 *                        glyph window beside its dialog
 *     quitkey.cpp        Quit's accelerator in the dialogs and glyph windows
 *     sample/            the sample dialog, a room of its own:
 *       dialog.cpp       its font opened through the button's entry, the
 *                        sample drawn and redrawn at a new size, the name
 *                        -print writes, Characters
 *       message.cpp      the message: the kind of font, the characters it
 *                        can show, their compound string and renditions, the
 *                        sample text resources
 *       name.cpp         the font's full name in its dialog and its Copy
 *       size.cpp         the pixel size of a scalable font's sample
 *       room.cpp         the dialog inside the screen: the naming line's
 *                        room, the name field narrowed, the sample's view
 *       clientsample.cpp a client-side face's sample, in an Xft rendition
 *     glyphwindow.cpp    every glyph of a font: the window, its grid drawn
 *                        row by row, the zoom, goto, Copy, and the font it
 *                        shares with its dialog
 *     icon.cpp           the program's icon
 *
 * Everything is configured through X resources of the class Quillane; the
 * program's one option, -print (printOnExit), writes the font name taken
 * last to standard output at the end (endKestrin).  The toolkit owns every
 * widget: the builders keep widgets in locals and no widget handle lives
 * in a global.  Compound strings and font lists are freed as soon as the
 * widget that uses them has its own copy.  A dialog lives until it is
 * closed ("Close" or the window manager's close): then it is destroyed,
 * and the font and name text it was built with are freed with it; a new
 * pixel size frees the font of the size before once the sample is drawn
 * in the new one.
 *
 * A server may list 65,535 names.  Where Motif cannot cope with that many
 * buttons (the cost of making them, layout, keyboard traversal) the font list
 * works around it; a list that fits one column keeps the row-column's own
 * layout and whatever the resource database gives it.  Making every button
 * takes a second or two at that count, so the window does not wait for it:
 * the list fills in the background while presses, keys and the filter are
 * answered at once.
 */
#include "windows/application.h"

int main(int argc, char **argv)
{
    XtAppContext app;
    Widget toplevel = startUp(&app, &argc, argv);
    XtRealizeWidget(toplevel);
    XtAppMainLoop(app);
    return 0;
}

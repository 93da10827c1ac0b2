/*
 * floor - the least an X client that lists fonts and shows a window can do:
 * open the display, make the same ListFonts request as kestrin, map one
 * window, then wait to be killed.  bench/startup measures kestrin against it.
 *
 * usage: floor PATTERN MAXNAMES
 */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: floor PATTERN MAXNAMES\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy)
        return 1;
    int count = 0;
    char **names = XListFonts(dpy, argv[1], atoi(argv[2]), &count);
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 200, 200, 0, 0, 0);
    XMapWindow(dpy, w);
    XFlush(dpy);
    if (names)
        XFreeFontNames(names);
    for (;;) {
        XEvent e;
        XNextEvent(dpy, &e);
    }
}

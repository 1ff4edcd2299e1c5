#pragma once
// Widths for the layout parameters of dialogs and panels ("iWidth",
// "iFieldOffset"). The toolkit scales those by the screen's DPI, while
// text is measured on the screen itself: the texts' widths are given back
// in the units of a 96-DPI screen, so that a layout made for a text fits
// it at any scale.

// A text's width in the controls' font.
int ovControlTextWidth(const char *text);
// The column where parameter fields' values begin: at least minimum, and
// right of the widest of the titles (a NULL-ended list) with a gap.
int ovTitleColumnWidth(int minimum, const char *const *titles);
// A check box wide enough for its square and its whole title.
int ovCheckBoxWidth(const char *title);

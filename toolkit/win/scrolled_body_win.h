#pragma once
// A box that scrolls its contents: a dialog's body given less room than it
// needs (a small screen, a large scale) keeps every control at its full
// size and shows the part that fits under scroll bars of its own, while the
// dialog's buttons stay where the user sees them.

#include "toolkit/core/primitive.h"

// Marks BOX as one that scrolls its contents once it is given less room
// than they take.
void axSetScrollsContents(AxComponent *box, int flag);
int axScrollsContents(const AxComponent *box);
// Takes the box's present size as its contents' full size (the window's
// first layout gave it that much); from now on the contents keep it.
void axKeepContentSize(AxComponent *box);
// The extent the box's children are laid out in on one axis: its inside
// beside the bars it shows, or its contents' full size where that is larger.
int axContentExtent(AxComponent *box, bool vertical);
// How far the contents of the box that places COMPONENT's window are
// scrolled (0, 0 for any other box).
POINT axScrollOffsetOf(AxComponent *component);
// Shows the bars the box's present size needs, with their ranges, and keeps
// the scroll offsets within them.
void axUpdateContentScroll(AxComponent *box);
// WM_HSCROLL, WM_VSCROLL and the wheel for a box's own bars: 1 when taken.
int axScrollContentsMessage(AxComponent *box, UINT message, WPARAM wparam);
// The wheel that reaches a window with nothing under the focus to take it
// goes to the box that scrolls under the pointer, if any: 1 when taken.
int axScrollContentsUnderPointer(AxComponent *window, UINT message, WPARAM wparam, LPARAM lparam);
// Scrolls the box around the focused control so that the control shows
// whole; called after each message, it costs a GetFocus when nothing moved.
void axShowFocusedControl(void);
